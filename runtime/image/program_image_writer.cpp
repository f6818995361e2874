// Writes the program image from the image records' descriptions (image_layout.h).
#include "byte_writer.h"
#include "image_layout.h"
#include "kc_service_list.h"
#include "library_table.h"
#include "program_image.h"
#include "record_io.h"

#include <algorithm>
#include <limits>
#include <map>

namespace rozorav::image {
namespace {

using namespace layout;

// The reader recovers a fix-up's field as word >> 3, so every field offset must stay below this
// bound to survive the shift left.
constexpr uint32_t kMaxFixupField = std::numeric_limits<uint32_t>::max() / 8;

struct SectionOut {
    std::string_view name;
    uint32_t flags;
    // Used only when stored is false; a stored section's size in memory is its data size.
    uint32_t memorySize; // of a section that stores nothing
    std::vector<uint8_t> data;
    bool stored = true;
    std::vector<uint32_t> fixups;
};

struct CodeOut {
    std::vector<uint8_t> bytes;
    std::vector<uint32_t> fixups; // fix-up words, ascending
    // Indexed by kUnitIdentifierList and kTypeIdentifierList; the other lists stay empty.
    std::array<std::vector<uint32_t>, kIdentifierListCount> lists;
};

// The constant texts, each once, in the order the routines first use them.
std::vector<uint8_t> constants(const std::vector<const Routine *> &bySlot,
                               std::map<std::string, uint32_t> &offsets) {
    // A text's offset is the output size just before it is written. A repeated text fails the
    // emplace and keeps its first offset, so each text is stored once.
    std::vector<uint8_t> out;
    ByteWriter w(out);
    for (const Routine *r : bySlot)
        for (const std::string &t : r->texts)
            if (offsets.emplace(t, static_cast<uint32_t>(w.size())).second)
                w.cstring(t);
    return out;
}

// bySlot has one place per routine, so offsets must fill slots 0..n-1 each exactly once. With 3
// routines, offsets 16, 64 and 112 give slots 0, 1 and 2, while 160 gives slot 3 and fails.
Error checkRoutines(const ProgramDescription &p, std::vector<const Routine *> &bySlot) {
    bySlot.assign(p.routines.size(), nullptr);
    int starts = 0, shutdowns = 0;
    for (const Routine &r : p.routines) {
        if (r.offset < kCodeHeaderSize || (r.offset - kCodeHeaderSize) % kEntrySize != 0)
            return Error::BadRoutine;
        const uint32_t slot = (r.offset - kCodeHeaderSize) / kEntrySize;
        if (slot >= bySlot.size() || bySlot[slot])
            return Error::BadRoutine;
        bySlot[slot] = &r;
        starts += r.role == Role::Start;
        shutdowns += r.role == Role::Shutdown;
        for (uint32_t s : r.services)
            if (s < 1 || s > p.serviceSlots)
                return Error::BadRoutine;
        for (uint32_t s : r.stateSlots)
            if (s >= p.stateSlots)
                return Error::BadRoutine;
        for (const std::string &t : r.texts)
            if (t.find('\0') != std::string::npos)
                return Error::BadRoutine;
        for (const UnitUse &u : r.units) {
            // The window may be named as a unit of type KC_TYPE_WINDOW without being in p.units;
            // any other name must match both the id and the type of a listed unit.
            const bool isWindow = u.id == p.window && u.type == KC_TYPE_WINDOW;
            const bool isUnit = std::any_of(p.units.begin(), p.units.end(), [&](const kc_unit &k) {
                return k.id == u.id && k.type == u.type;
            });
            if (!isWindow && !isUnit)
                return Error::UnknownIdentifier;
        }
    }
    if (starts != 1 || shutdowns != 1)
        return Error::BadRoutine;
    return Error::None;
}

// Each unit use takes two fields, one for its id and one for its type, so a routine with 2
// services, 1 text and 1 unit has 5 references.
uint32_t referenceCount(const Routine &r) {
    return static_cast<uint32_t>(r.services.size() + r.texts.size() + r.stateSlots.size() +
                                 2 * r.units.size());
}

Result<CodeOut> handlerTable(const std::vector<const Routine *> &bySlot,
                             const std::map<std::string, uint32_t> &textOffsets) {
    const auto entryCount = static_cast<uint32_t>(bySlot.size());
    const uint64_t referenceArea = entryOffset(0) + uint64_t(kEntrySize) * entryCount;
    uint64_t references = 0;
    for (const Routine *r : bySlot)
        references +=
            r->services.size() + r->texts.size() + r->stateSlots.size() + 2 * r->units.size();
    // Checked in 64 bits before any cast, so every field offset written below fits both in 32 bits
    // and in a fix-up word.
    if (referenceArea + 4 * references > kMaxFixupField)
        return Error::TooLarge;

    // checkRoutines has ensured exactly one Shutdown, so this is its offset for the Start entry's
    // link.
    uint32_t shutdown = 0;
    for (const Routine *r : bySlot)
        if (r->role == Role::Shutdown)
            shutdown = r->offset;

    CodeOut code;
    ByteWriter w(code.bytes);
    RecordWriter io(w);
    const HandlerTableHeader header{entryCount, kEntrySize, static_cast<uint32_t>(referenceArea),
                                    static_cast<uint32_t>(references)};
    handlerTableHeader(io, header);
    uint32_t next = 0; // index of the next reference field
    for (const Routine *r : bySlot) {
        const bool start = r->role == Role::Start;
        // Entries are written back to back after the table header, so w.size() is this entry's
        // offset and +4 is its link field, which gets a Code fix-up.
        if (start)
            code.fixups.push_back(
                fixupWord(static_cast<uint32_t>(w.size() + kEntryLink), FixupKind::Code));
        const Entry e{static_cast<uint32_t>(r->role), start ? shutdown : 0, next,
                      referenceCount(*r)};
        entry(io, e);
        // Ranges are consecutive, so the reader's check of firstReference + referenceCount against
        // the total holds.
        next += e.referenceCount;
    }
    auto field = [&](uint32_t value) {
        const auto at = static_cast<uint32_t>(w.size());
        w.u32(value);
        return at;
    };
    auto fixed = [&](FixupKind kind, uint32_t value) {
        code.fixups.push_back(fixupWord(field(value), kind));
    };
    // Fields are written in the same slot order and per-routine order (services, texts, state
    // slots, unit pairs) that `next` assigned, matching each entry's range.
    for (const Routine *r : bySlot) {
        for (uint32_t s : r->services)
            fixed(FixupKind::ServiceSlot, KC_STORED_OFFSET_OF_SERVICE_SLOT(s));
        for (const std::string &t : r->texts)
            fixed(FixupKind::Constant, textOffsets.at(t));
        for (uint32_t s : r->stateSlots)
            fixed(FixupKind::State, 4 * s);
        // Unit ids and types are not address fix-ups; their field offsets go to the identifier
        // lists instead.
        for (const UnitUse &u : r->units) {
            code.lists[kUnitIdentifierList].push_back(field(u.id));
            code.lists[kTypeIdentifierList].push_back(field(u.type));
        }
    }
    std::sort(code.fixups.begin(), code.fixups.end());
    return code;
}

std::vector<uint8_t> identifierListBytes(const CodeOut &code) {
    std::vector<uint8_t> out;
    ByteWriter w(out);
    RecordWriter io(w);
    identifierLists(io, code.lists);
    return out;
}

} // namespace

// Validation runs before any section is built: library numbers, the window definition, the
// routines, then the bindings.
Result<std::vector<uint8_t>> writeProgramImage(const ProgramDescription &p) {
    // A unit type's high 16 bits are its library number, counted from 1, so type 0x00020005 needs
    // at least two libraries.
    for (const kc_unit &u : p.units)
        if ((u.type >> 16) < 1 || (u.type >> 16) > p.libraries.size())
            return Error::UnknownLibrary;
    auto form = writeWindowDefinition(p.units, p.window);
    if (!form)
        return form.error();
    std::vector<const Routine *> bySlot;
    if (Error e = checkRoutines(p, bySlot); e != Error::None)
        return e;
    // Each binding must name a routine with the EventHandler role; an offset belonging to a Start
    // or Shutdown routine fails too.
    for (const kc_unit &u : p.units)
        for (uint32_t i = 0; i < u.binding_count; ++i) {
            const uint32_t at = u.bindings[i].handler_offset;
            const bool named = std::any_of(p.routines.begin(), p.routines.end(), [&](auto &r) {
                return r.offset == at && r.role == Role::EventHandler;
            });
            if (!named)
                return Error::UnknownHandler;
        }
    std::map<std::string, uint32_t> textOffsets;
    std::vector<uint8_t> constBytes = constants(bySlot, textOffsets);
    auto code = handlerTable(bySlot, textOffsets);
    if (!code)
        return code.error();
    // help stores 4 zero bytes per slot and var claims 4 bytes per slot, so both products must fit
    // in 32 bits before the uint32 arithmetic below.
    if (uint64_t(p.serviceSlots) * 4 > std::numeric_limits<uint32_t>::max() ||
        uint64_t(p.stateSlots) * 4 > std::numeric_limits<uint32_t>::max())
        return Error::TooLarge;

    // In chain order; the first five are kNamedSections.
    std::vector<SectionOut> sections;
    sections.push_back({kConstName, kPlainSectionFlags, 0, std::move(constBytes), true, {}});
    sections.push_back({kFormName, kPlainSectionFlags, 0, std::move(form).value(), true, {}});
    sections.push_back({kHelpName,
                        kPlainSectionFlags,
                        0,
                        std::vector<uint8_t>(4 * size_t(p.serviceSlots), 0),
                        true,
                        {}});
    sections.push_back({kCodeName, kCodeSectionFlags, 0, code->bytes, true, code->fixups});
    // var stores nothing: its memory size is 4 bytes per state slot, and its dataOffset becomes
    // kNoOffset.
    sections.push_back({kVarName, kStateSectionFlags, 4 * p.stateSlots, {}, false, {}});
    sections.push_back(
        {kRelocName, kPlainSectionFlags, 0, identifierListBytes(code.value()), true, {}});

    const std::vector<uint8_t> table = writeLibraryTable(p.libraries);
    // The sum of everything written; once it fits in 32 bits, every offset cast below fits too.
    uint64_t total = kLibraryTableStart + table.size();
    for (const SectionOut &s : sections)
        total += kSectionHeaderSize + 4 * s.fixups.size() + s.data.size();
    if (total > std::numeric_limits<uint32_t>::max())
        return Error::TooLarge;

    // Every offset is known before the first byte is written: each section's
    // data follows its header, and the next header follows the data.
    ImageHeader header;
    header.firstSection = static_cast<uint32_t>(kLibraryTableStart + table.size());
    header.headerValues = kHeaderValues;
    for (const Routine &r : p.routines)
        if (r.role == Role::Start)
            header.startOffset = r.offset;
    header.libraryTableEnd = header.firstSection;
    std::vector<SectionHeader> headers;
    uint32_t at = header.firstSection;
    for (size_t i = 0; i < sections.size(); ++i) {
        const SectionOut &s = sections[i];
        SectionHeader h;
        h.offset = at;
        h.headerSize = static_cast<uint32_t>(kSectionHeaderSize + 4 * s.fixups.size());
        h.storedSize = static_cast<uint32_t>(s.data.size());
        const uint32_t dataAt = at + h.headerSize;
        // The last header's next is kNoOffset, which ends the reader's chain walk.
        h.next = i + 1 < sections.size() ? dataAt + h.storedSize : kNoOffset;
        h.flags = s.flags;
        h.name = s.name;
        h.memorySize = s.stored ? h.storedSize : s.memorySize;
        h.dataOffset = s.stored ? dataAt : kNoOffset;
        h.fixupCount = static_cast<uint32_t>(s.fixups.size());
        // Only the first five sections' offsets go into the image header, matching the reader's
        // check against kNamedSections.
        if (i < header.namedSections.size())
            header.namedSections[i] = at;
        at = dataAt + h.storedSize;
        headers.push_back(std::move(h));
    }

    std::vector<uint8_t> out;
    out.reserve(static_cast<size_t>(total));
    ByteWriter w(out);
    RecordWriter io(w);
    // Bytes go out in the order the offsets were computed: the header, the library table, then
    // each section header, its fix-up words and its data.
    imageHeader(io, header);
    w.bytes(table);
    for (size_t i = 0; i < sections.size(); ++i) {
        sectionHeader(io, headers[i]);
        for (uint32_t f : sections[i].fixups)
            w.u32(f);
        w.bytes(sections[i].data);
    }
    return out;
}

} // namespace rozorav::image
