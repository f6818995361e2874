/*
 * Builds a program image from a ProgramDescription and reads one back with checks that span its
 * sections. The writer validates routines, collects constant texts and lays out the code section's
 * handler table with fix-ups and unit and type identifier lists. It then emits the header, the
 * library table and a chain of six sections, patching the start routine and the five named section
 * offsets as it goes. The reader checks the magic and parses the header, library table and section
 * chain, and then the window definition, handler entries, fix-ups and identifier lists.
 * settleReferences gives every reference a kind and checkBindings ties the entries to the window's
 * bindings. locateProgramImage scans a buffer for the magic and tries each match.
 */
#include "program_image.h"

#include "byte_reader.h"
#include "byte_writer.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <unordered_map>

namespace rozorav::image {
namespace {

constexpr std::string_view kConstName = "const";
constexpr std::string_view kFormName = "form";
constexpr std::string_view kHelpName = "help";
constexpr std::string_view kCodeName = "code";
constexpr std::string_view kVarName = "var";
constexpr std::string_view kRelocName = "@reloc1";
// Names sit in a fixed 24-byte field padded with zeros, and the reader requires a NUL inside it.
constexpr uint32_t kSectionNameSize = 24;
// A fix-up word packs a field offset times 8 plus a kind in the low three bits. The offset must
// therefore stay at or below this bound: 536,870,911 × 8 + 7 is exactly 4,294,967,295.
constexpr uint32_t kMaxFixupField = std::numeric_limits<uint32_t>::max() / 8;

// ---- Writing -------------------------------------------------------------------

struct SectionOut {
    std::string_view name;
    uint32_t flags;
    // Read only when stored is false; stored sections take their memory size from data.
    uint32_t memorySize;
    std::vector<uint8_t> data;
    // When false, the header carries memorySize with no stored bytes, and kNoOffset as its data
    // offset.
    bool stored = true;
    std::vector<uint32_t> fixups;
};

struct CodeOut {
    std::vector<uint8_t> bytes;
    std::vector<uint32_t> fixups; // offset x 8 + kind, ascending
    // For the unit and type lists, the code-section offsets of fields holding unit ids or types.
    // The other lists stay empty, which settleReferences requires.
    std::array<std::vector<uint32_t>, kIdentifierListCount> lists;
};

// Uses the layout that parseLibrary reads back: four CR-separated fields, then the NUL-terminated
// title.
std::vector<uint8_t> libraryTable(const std::vector<Library> &libraries) {
    std::vector<uint8_t> out;
    ByteWriter w(out);
    for (const Library &l : libraries) {
        w.text(l.name);
        w.text("\r");
        w.text(l.identifier);
        w.text("\r");
        w.text(std::to_string(l.major));
        w.text("\r");
        w.text(std::to_string(l.minor));
        w.text("\r");
        w.cstring(l.title);
    }
    w.cstring(""); // an empty entry ends the table
    return out;
}

// The constant texts, each once, in the order the routines first use them.
std::vector<uint8_t> constants(const std::vector<const Routine *> &bySlot,
                               std::map<std::string, uint32_t> &offsets) {
    // The emplace call reports whether a text is new, so a repeated text reuses its first offset.
    // For texts "a", "b", "a", the offsets are 0, 2 and again 0.
    std::vector<uint8_t> out;
    ByteWriter w(out);
    for (const Routine *r : bySlot)
        for (const std::string &t : r->texts)
            if (offsets.emplace(t, static_cast<uint32_t>(w.size())).second)
                w.cstring(t);
    return out;
}

Error checkRoutines(const ProgramDescription &p, std::vector<const Routine *> &bySlot) {
    // Each routine's offset must name its own slot below the routine count. With n routines in n
    // distinct slots, every slot is filled and bySlot holds no null.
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
        // Service slots are numbered from 1 and state slots from 0, matching the byte offsets
        // 4*(s-1) and 4*s that handlerTable writes.
        for (uint32_t s : r.services)
            if (s < 1 || s > p.serviceSlots)
                return Error::BadRoutine;
        for (uint32_t s : r.stateSlots)
            if (s >= p.stateSlots)
                return Error::BadRoutine;
        // Constants are stored NUL-terminated, so an embedded NUL would cut the text short when
        // read back.
        for (const std::string &t : r.texts)
            if (t.find('\0') != std::string::npos)
                return Error::BadRoutine;
        for (const UnitUse &u : r.units) {
            // A unit use may name either the window itself, with KC_TYPE_WINDOW, or a declared
            // unit with the same id and type.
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

Result<CodeOut> handlerTable(const std::vector<const Routine *> &bySlot,
                             const std::map<std::string, uint32_t> &textOffsets) {
    CodeOut code;
    ByteWriter w(code.bytes);
    const auto entryCount = static_cast<uint32_t>(bySlot.size());
    // Reference fields follow the header and the entries. The sums are kept in 64 bits so the size
    // check below sees any overflow.
    const uint64_t referenceArea = entryOffset(0) + uint64_t(kEntrySize) * entryCount;
    uint64_t referenceCount = 0;
    for (const Routine *r : bySlot)
        referenceCount +=
            r->services.size() + r->texts.size() + r->stateSlots.size() + 2 * r->units.size();
    // Every field offset must fit the fix-up encoding described at kMaxFixupField.
    if (referenceArea + 4 * referenceCount > kMaxFixupField)
        return Error::TooLarge;

    // The Start entry's link holds the Shutdown routine's offset; checkRoutines has made sure
    // exactly one exists.
    uint32_t shutdown = 0;
    for (const Routine *r : bySlot)
        if (r->role == Role::Shutdown)
            shutdown = r->offset;

    // These four words are the code header that readEntries checks: entry count, entry size,
    // reference area offset and reference count.
    w.u32(entryCount);
    w.u32(kEntrySize);
    w.u32(static_cast<uint32_t>(referenceArea));
    w.u32(static_cast<uint32_t>(referenceCount));
    uint32_t next = 0; // index of the next reference field
    for (const Routine *r : bySlot) {
        // The entry's own offset in the code section, so the link fix-up can name at + kEntryLink.
        const size_t at = w.size();
        const auto count = static_cast<uint32_t>(r->services.size() + r->texts.size() +
                                                 r->stateSlots.size() + 2 * r->units.size());
        w.u32(static_cast<uint32_t>(r->role));
        if (r->role == Role::Start) {
            // Only the Start entry's link carries a Code fix-up; the reader demands one exactly on
            // Start entries.
            code.fixups.push_back(static_cast<uint32_t>(at + kEntryLink) * 8 +
                                  static_cast<uint32_t>(FixupKind::Code));
            w.u32(shutdown);
        } else {
            w.u32(0);
        }
        // The first reference index and the count give the entry's run of reference fields. The
        // runs are laid end to end because next advances by each count.
        w.u32(next);
        w.u32(count);
        // Four words, 16 bytes, have been written; the rest of the entry is zero padding.
        w.zeros(kEntrySize - 16);
        next += count;
    }
    // Writes one word and returns its offset, which fix-ups and list entries use to name the
    // field.
    auto field = [&](uint32_t value) {
        const auto at = static_cast<uint32_t>(w.size());
        w.u32(value);
        return at;
    };
    auto fixed = [&](FixupKind kind, uint32_t value) {
        code.fixups.push_back(field(value) * 8 + static_cast<uint32_t>(kind));
    };
    for (const Routine *r : bySlot) {
        for (uint32_t s : r->services)
            fixed(FixupKind::ServiceSlot, 4 * (s - 1));
        for (const std::string &t : r->texts)
            fixed(FixupKind::Constant, textOffsets.at(t));
        for (uint32_t s : r->stateSlots)
            fixed(FixupKind::State, 4 * s);
        // The id and the type fields lie next to each other; the reader requires each Unit
        // reference to be followed directly by a Type.
        for (const UnitUse &u : r->units) {
            code.lists[kUnitIdentifierList].push_back(field(u.id));
            code.lists[kTypeIdentifierList].push_back(field(u.type));
        }
    }
    // The field offset sits above the kind bits, so sorting the words orders the fix-ups by field
    // offset.
    std::sort(code.fixups.begin(), code.fixups.end());
    return code;
}

std::vector<uint8_t> identifierLists(const CodeOut &code) {
    std::vector<uint8_t> out;
    ByteWriter w(out);
    for (const auto &list : code.lists) {
        // Each list is written as its count and then its field offsets; readIdentifierLists reads
        // the same layout and requires it to fill the section exactly.
        w.u32(static_cast<uint32_t>(list.size()));
        for (uint32_t offset : list)
            w.u32(offset);
    }
    return out;
}

// ---- Reading -------------------------------------------------------------------

bool isDecimal(std::string_view s) {
    return !s.empty() && s.size() <= 9 &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}
bool isLowerHex(std::string_view s) {
    return s.size() == 32 && std::all_of(s.begin(), s.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}
uint32_t decimal(std::string_view s) {
    uint32_t v = 0;
    for (char c : s)
        v = v * 10 + static_cast<uint32_t>(c - '0');
    return v;
}

std::optional<Library> parseLibrary(std::string_view entry) {
    std::array<std::string_view, 5> fields;
    for (size_t i = 0; i < fields.size(); ++i) {
        const size_t cr = entry.find('\r');
        if ((cr == std::string_view::npos) != (i == fields.size() - 1))
            return std::nullopt;
        fields[i] = entry.substr(0, cr);
        entry = cr == std::string_view::npos ? std::string_view() : entry.substr(cr + 1);
    }
    if (fields[0].empty() || !isLowerHex(fields[1]) || !isDecimal(fields[2]) ||
        !isDecimal(fields[3]))
        return std::nullopt;
    return Library{std::string(fields[0]), std::string(fields[1]), decimal(fields[2]),
                   decimal(fields[3]), std::string(fields[4])};
}

// end is the table end recorded in the image header. The table must fill the bytes from
// kLibraryTableStart up to it exactly.
Error readLibraries(std::span<const uint8_t> bytes, uint32_t end, ProgramImage &img) {
    if (end < kLibraryTableStart || end > bytes.size())
        return Error::BadLibraryTable;
    ByteReader table(bytes.subspan(kLibraryTableStart, end - kLibraryTableStart));
    while (true) {
        std::string_view entry = table.cstring();
        if (table.failed())
            return Error::BadLibraryTable;
        if (entry.empty())
            break;
        auto lib = parseLibrary(entry);
        if (!lib)
            return Error::BadLibraryTable;
        img.libraries.push_back(std::move(*lib));
    }
    return table.atEnd() ? Error::None : Error::BadLibraryTable;
}

Error readSectionHeader(std::span<const uint8_t> bytes, uint32_t offset, SectionHeader &s) {
    // Fails with ChainOutside when the fixed header does not lie inside the image.
    ByteReader fixed = ByteReader::at(bytes, offset, kSectionHeaderSize, Error::ChainOutside);
    s.offset = offset;
    s.headerSize = fixed.u32();
    s.next = fixed.u32();
    s.flags = fixed.u32();
    auto name = fixed.bytes(kSectionNameSize);
    s.memorySize = fixed.u32();
    s.storedSize = fixed.u32();
    s.dataOffset = fixed.u32();
    s.fixupCount = fixed.u32();
    if (fixed.failed())
        return fixed.error();
    // A name field without a NUL is rejected rather than running into the next field.
    const auto nul = std::find(name.begin(), name.end(), uint8_t{0});
    if (nul == name.end())
        return Error::BadSectionHeader;
    s.name.assign(name.begin(), nul);
    // The fix-up words follow the fixed header. The read above succeeded, so the subtraction
    // cannot wrap, and an oversized count gives CountTooLarge before headerSize is compared.
    if (uint64_t(s.fixupCount) * 4 > bytes.size() - offset - kSectionHeaderSize)
        return Error::CountTooLarge;
    if (s.headerSize != kSectionHeaderSize + uint64_t(s.fixupCount) * 4)
        return Error::BadSectionHeader;
    // With no stored bytes, dataOffset is not examined; the state section is written with
    // kNoOffset there.
    if (s.storedSize) {
        ByteReader data = ByteReader::at(bytes, s.dataOffset, s.storedSize, Error::SectionOutside);
        if (data.failed())
            return data.error();
        s.data = bytes.subspan(s.dataOffset, s.storedSize);
    }
    return Error::None;
}

Error walkChain(std::span<const uint8_t> bytes, uint32_t first, const Limits &limits,
                ProgramImage &img) {
    std::vector<uint32_t> visited;
    // kNoOffset in a header's next field ends the chain.
    for (uint32_t at = first; at != kNoOffset;) {
        if (std::find(visited.begin(), visited.end(), at) != visited.end())
            return Error::ChainLoops;
        // The limit is checked before each header is read, so at most maxSections headers are
        // taken.
        if (visited.size() == limits.maxSections)
            return Error::TooManySections;
        visited.push_back(at);
        SectionHeader s;
        if (Error e = readSectionHeader(bytes, at, s); e != Error::None)
            return e;
        // Names must be unique, which lets section() return the first match.
        for (const SectionHeader &other : img.sections)
            if (other.name == s.name)
                return Error::DuplicateSection;
        at = s.next;
        img.sections.push_back(std::move(s));
    }
    return Error::None;
}

uint32_t fieldAt(std::span<const uint8_t> code, uint32_t offset) {
    // Callers pass only fields that readEntries has shown lie inside the code data.
    return ByteReader::at(code, offset, 4).u32();
}

// Walks the handler table of the code section into img.entries (references
// still without their kinds) and returns the reference area's bounds.
Error readEntries(const SectionHeader &code, ProgramImage &img, uint32_t &referenceArea,
                  uint32_t &referenceCount) {
    ByteReader header(code.data);
    const uint32_t entryCount = header.u32();
    const uint32_t entrySize = header.u32();
    referenceArea = header.u32();
    referenceCount = header.u32();
    if (header.failed())
        return header.error();
    if (entrySize != kEntrySize)
        return Error::BadHandlerTable;
    // The entries must fit in what follows the four header words before the offsets below are
    // trusted.
    if (uint64_t(entryCount) * kEntrySize > header.remaining())
        return Error::CountTooLarge;
    // The reference area must begin right after the last entry. The reference words must then fill
    // the rest of the section exactly.
    if (referenceArea != kCodeHeaderSize + uint64_t(entryCount) * kEntrySize)
        return Error::BadHandlerTable;
    if (uint64_t(referenceCount) * 4 > code.data.size() - referenceArea)
        return Error::CountTooLarge;
    if (referenceArea + uint64_t(referenceCount) * 4 != code.data.size())
        return Error::LengthMismatch;

    img.entries.reserve(entryCount);
    for (uint32_t slot = 0; slot < entryCount; ++slot) {
        ByteReader e = header.sub(kEntrySize);
        CodeEntry entry;
        entry.offset = entryOffset(slot);
        const uint32_t role = e.u32();
        entry.link = e.u32();
        const uint32_t first = e.u32();
        const uint32_t count = e.u32();
        // Roles run from 1 to 3. The sum is taken in 64 bits, so a large first plus count cannot
        // wrap past the check.
        if (role < 1 || role > 3 || uint64_t(first) + count > referenceCount)
            return Error::BadHandlerTable;
        entry.role = static_cast<Role>(role);
        entry.references.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            // The i-th word of this entry's run. Its kind stays ServiceSlot until settleReferences
            // replaces it.
            const uint32_t field = referenceArea + 4 * (first + i);
            entry.references.push_back(
                {field, ReferenceKind::ServiceSlot, fieldAt(code.data, field)});
        }
        img.entries.push_back(std::move(entry));
    }
    return Error::None;
}

// What names each field of the code section: at most one fix-up or list entry.
struct Naming {
    // Set by name() on first use, so a second naming of the same field is detected.
    bool named = false;
    ReferenceKind kind = ReferenceKind::ServiceSlot;
    bool link = false; // a kind-3 fix-up of an entry's link
};

Error readFixups(const SectionHeader &code, std::span<const uint8_t> bytes, ProgramImage &img) {
    // These are the fix-up words that readSectionHeader counted into the code section's header
    // size.
    ByteReader words = ByteReader::at(bytes, uint64_t(code.offset) + kSectionHeaderSize,
                                      uint64_t(code.fixupCount) * 4);
    img.fixups.reserve(code.fixupCount);
    for (uint32_t i = 0; i < code.fixupCount; ++i) {
        const uint32_t word = words.u32();
        // Kinds above 3 are rejected; the upper 29 bits give the field offset.
        if ((word & 7) > 3)
            return Error::BadFixup;
        img.fixups.push_back({word >> 3, static_cast<FixupKind>(word & 7)});
    }
    // Passes on any read failure once the loop ends.
    return words.error();
}

Error readIdentifierLists(const SectionHeader &reloc, ProgramImage &img) {
    ByteReader r(reloc.data);
    for (auto &list : img.identifierLists) {
        const uint32_t count = r.u32();
        if (r.failed())
            return r.error();
        // The count is checked against the bytes left before reserving, so a large count cannot
        // force a large allocation.
        if (uint64_t(count) * 4 > r.remaining())
            return Error::CountTooLarge;
        list.reserve(count);
        for (uint32_t i = 0; i < count; ++i)
            list.push_back(r.u32());
    }
    // The lists must fill the reloc section exactly.
    if (!r.atEnd())
        return Error::LengthMismatch;
    return Error::None;
}

bool textAt(std::span<const uint8_t> constants, uint32_t offset) {
    // The offset must fall inside the constants, with a NUL at or after it, so the text ends
    // within the section.
    return offset < constants.size() &&
           std::find(constants.begin() + offset, constants.end(), uint8_t{0}) != constants.end();
}

// Gives each reference its kind from the one fix-up or list entry naming its
// field, and checks the value against the section or window it names.
Error settleReferences(ProgramImage &img, uint32_t referenceArea, uint32_t referenceCount) {
    const uint64_t codeSize = img.code.size();
    std::unordered_map<uint32_t, Naming> names;
    // Records how a field is named and returns false if something already named it. Duplicate
    // fix-ups or list entries then become UncoveredReference.
    auto name = [&](uint32_t field, Naming n) {
        Naming &slot = names[field];
        if (slot.named)
            return false;
        slot = n;
        slot.named = true;
        return true;
    };
    // Accepts a 4-aligned offset among the referenceCount words from referenceArea. With area 80
    // and count 3, the fields 80, 84 and 88 pass and 92 fails.
    auto isReferenceField = [&](uint32_t field) {
        return field >= referenceArea && field % 4 == 0 &&
               (field - referenceArea) / 4 < referenceCount;
    };
    for (const Fixup &f : img.fixups) {
        // The named word must lie wholly inside the code section.
        if (uint64_t(f.field) + 4 > codeSize)
            return Error::BadFixup;
        if (f.kind == FixupKind::Code) {
            // Code fix-ups may name only an entry's link word, which lies in the entry area below
            // referenceArea.
            const bool isLink = f.field >= kCodeHeaderSize && f.field < referenceArea &&
                                (f.field - kCodeHeaderSize) % kEntrySize == kEntryLink;
            if (!isLink)
                return Error::BadFixup;
            if (!name(f.field, Naming{false, ReferenceKind::ServiceSlot, true}))
                return Error::UncoveredReference;
            continue;
        }
        if (!isReferenceField(f.field))
            return Error::BadFixup;
        // Code fix-ups have left the loop, so the kind indexes this three-entry table.
        const ReferenceKind kinds[] = {ReferenceKind::ServiceSlot, ReferenceKind::Constant,
                                       ReferenceKind::State};
        if (!name(f.field, Naming{false, kinds[static_cast<uint32_t>(f.kind)], false}))
            return Error::UncoveredReference;
    }
    // Only the unit and type lists may have entries.
    if (!img.identifierLists[1].empty() || !img.identifierLists[2].empty())
        return Error::BadIdentifierList;
    for (uint32_t list : {kUnitIdentifierList, kTypeIdentifierList})
        for (uint32_t field : img.identifierLists[list]) {
            if (!isReferenceField(field))
                return Error::BadIdentifierList;
            const auto kind =
                list == kUnitIdentifierList ? ReferenceKind::Unit : ReferenceKind::Type;
            if (!name(field, Naming{false, kind, false}))
                return Error::UncoveredReference;
        }

    for (CodeEntry &entry : img.entries) {
        const uint32_t linkField = entry.offset + kEntryLink;
        const bool linked = names.count(linkField) != 0;
        // A link must be named exactly when the entry has the Start role.
        if (linked != (entry.role == Role::Start))
            return Error::UncoveredReference;
        if (entry.role == Role::Start) {
            // The Start entry's link must land on the Shutdown entry; every other entry keeps a
            // zero link.
            const CodeEntry *target = img.entryAt(entry.link);
            if (!target || target->role != Role::Shutdown)
                return Error::UnknownHandler;
        } else if (entry.link != 0) {
            return Error::BadHandlerTable;
        }
        for (size_t i = 0; i < entry.references.size(); ++i) {
            Reference &ref = entry.references[i];
            auto n = names.find(ref.field);
            if (n == names.end())
                return Error::UncoveredReference;
            ref.kind = n->second.kind;
            // Kinds are filled in order, so a Type can look back at the kind just set before it.
            switch (ref.kind) {
            case ReferenceKind::ServiceSlot:
                // The value is a byte offset into the service slots. With 3 slots, 0, 4 and 8
                // pass, while 12 or 6 fail.
                if (ref.value % 4 || ref.value / 4 >= img.serviceSlotCount)
                    return Error::BadFixup;
                break;
            case ReferenceKind::Constant:
                if (!textAt(img.constants, ref.value))
                    return Error::BadFixup;
                break;
            case ReferenceKind::State:
                if (ref.value % 4 || ref.value / 4 >= img.stateSlotCount)
                    return Error::BadFixup;
                break;
            case ReferenceKind::Unit:
                break; // checked with its type below
            case ReferenceKind::Type:
                if (i == 0 || entry.references[i - 1].kind != ReferenceKind::Unit)
                    return Error::BadIdentifierList;
                break;
            }
        }
        // A second pass, because a Unit's Type follows it. Each pair must name the window or a
        // unit of the window definition with that id and type.
        for (size_t i = 0; i < entry.references.size(); ++i) {
            const Reference &ref = entry.references[i];
            if (ref.kind != ReferenceKind::Unit)
                continue;
            if (i + 1 == entry.references.size() ||
                entry.references[i + 1].kind != ReferenceKind::Type)
                return Error::BadIdentifierList;
            const uint32_t type = entry.references[i + 1].value;
            const bool isWindow = ref.value == img.window.window && type == KC_TYPE_WINDOW;
            const bool isUnit =
                std::any_of(img.window.units.begin(), img.window.units.end(),
                            [&](const Unit &u) { return u.id == ref.value && u.type == type; });
            if (!isWindow && !isUnit)
                return Error::UnknownIdentifier;
        }
    }
    // Every reference field belongs to an entry's range, so one outside every
    // range is named but read by no one.
    std::vector<bool> used(referenceCount, false);
    for (const CodeEntry &entry : img.entries)
        for (const Reference &ref : entry.references) {
            // Every reference field came from readEntries within referenceCount, so the index is
            // in range.
            const uint32_t index = (ref.field - referenceArea) / 4;
            // A field read by two entries means their reference ranges overlap.
            if (used[index])
                return Error::BadHandlerTable;
            used[index] = true;
        }
    if (std::find(used.begin(), used.end(), false) != used.end())
        return Error::UncoveredReference;
    return Error::None;
}

Error checkBindings(const ProgramImage &img) {
    const auto starts = std::count_if(img.entries.begin(), img.entries.end(),
                                      [](const CodeEntry &e) { return e.role == Role::Start; });
    const auto shutdowns = std::count_if(img.entries.begin(), img.entries.end(),
                                         [](auto &e) { return e.role == Role::Shutdown; });
    if (starts != 1 || shutdowns != 1)
        return Error::BadHandlerTable;
    // The header's start offset must land exactly on the Start entry.
    const CodeEntry *start = img.entryAt(img.startOffset);
    if (!start || start->role != Role::Start)
        return Error::UnknownHandler;
    for (const Unit &u : img.window.units) {
        // The upper 16 bits of a unit's type are a 1-based library index, so a type whose upper
        // bits are 2 needs at least two libraries.
        if ((u.type >> 16) < 1 || (u.type >> 16) > img.libraries.size())
            return Error::UnknownLibrary;
        for (const kc_binding &b : u.bindings) {
            const CodeEntry *e = img.entryAt(b.handler_offset);
            if (!e || e->role != Role::EventHandler)
                return Error::UnknownHandler;
        }
    }
    return Error::None;
}

Error readImage(std::span<const uint8_t> bytes, const Limits &limits, ProgramImage &img) {
    if (bytes.size() < 4 || std::memcmp(bytes.data(), kImageMagic, 4) != 0)
        return Error::BadMagic;
    // The header is the fixed span before the library table. The 36 skipped bytes are the magic
    // and the 32 zero bytes that the writer emits.
    ByteReader header = ByteReader::at(bytes, 0, kLibraryTableStart);
    header.skip(36);
    const uint32_t firstSection = header.u32();
    for (uint32_t &v : img.headerValues)
        v = header.u32();
    img.startOffset = header.u32();
    // The five named sections are recorded in the fixed order of the order array below.
    std::array<uint32_t, 5> named{}; // const, form, help, code, var
    for (uint32_t &v : named)
        v = header.u32();
    // The table end must equal the exact end of the library table.
    const uint32_t tableEnd = header.u32();
    if (header.failed())
        return header.error();
    if (Error e = readLibraries(bytes, tableEnd, img); e != Error::None)
        return e;
    if (Error e = walkChain(bytes, firstSection, limits, img); e != Error::None)
        return e;

    const std::string_view order[] = {kConstName, kFormName, kHelpName, kCodeName, kVarName};
    for (size_t i = 0; i < named.size(); ++i) {
        const SectionHeader *s = img.section(order[i]);
        if (!s)
            return Error::MissingSection;
        // Each named section must sit exactly at the offset the header records.
        if (s->offset != named[i])
            return Error::SectionOffsetMismatch;
    }
    // The reloc section must exist but has no header slot.
    const SectionHeader *reloc = img.section(kRelocName);
    if (!reloc)
        return Error::MissingSection;
    // The loop above already returned if any named section were absent, so these lookups each find
    // a section.
    const SectionHeader &code = *img.section(kCodeName);
    const SectionHeader &help = *img.section(kHelpName);
    const SectionHeader &var = *img.section(kVarName);
    // Only the state section has a size in memory that no stored bytes back;
    // the caller's limit bounds what it makes the kernel library allocate.
    for (const SectionHeader &s : img.sections) {
        // Only the code section may carry fix-ups.
        if (&s != &code && s.fixupCount != 0)
            return Error::BadSectionHeader;
        if (&s != &var && s.memorySize != s.storedSize)
            return Error::BadSectionHeader;
    }
    // The help and state sections are counted in 4-byte slots, and the state section stores no
    // bytes.
    if (help.memorySize % 4 || var.memorySize % 4 || var.storedSize != 0)
        return Error::BadSectionHeader;
    if (var.memorySize / 4 > limits.maxStateSlots)
        return Error::LimitExceeded;
    img.serviceSlotCount = help.memorySize / 4;
    img.stateSlotCount = var.memorySize / 4;
    img.constants = img.section(kConstName)->data;
    img.code = code.data;
    // The image size is the furthest byte reached by any section header or stored data, and at
    // least the start of the library table.
    img.size = kLibraryTableStart;
    for (const SectionHeader &s : img.sections) {
        img.size = std::max<uint64_t>(img.size, uint64_t(s.offset) + s.headerSize);
        if (s.storedSize)
            img.size = std::max<uint64_t>(img.size, uint64_t(s.dataOffset) + s.storedSize);
    }

    auto window = readWindowDefinition(img.section(kFormName)->data, limits);
    if (!window)
        return window.error();
    img.window = std::move(window).value();

    // Entries must be read before fix-ups and lists name their fields. settleReferences also needs
    // the window and the slot counts set above.
    uint32_t referenceArea = 0, referenceCount = 0;
    if (Error e = readEntries(code, img, referenceArea, referenceCount); e != Error::None)
        return e;
    if (Error e = readFixups(code, bytes, img); e != Error::None)
        return e;
    if (Error e = readIdentifierLists(*reloc, img); e != Error::None)
        return e;
    if (Error e = settleReferences(img, referenceArea, referenceCount); e != Error::None)
        return e;
    // checkBindings counts roles that readEntries has already limited to 1 to 3.
    return checkBindings(img);
}

} // namespace

std::vector<Library> runtimeLibraries() {
    return {
        {"kcore", "2de0f19b609660f5d5db3932b18c164e", 4, 6,
         "\xCF\xB5\xCD\xB3\xBA\xCB\xD0\xC4\xD4\xCB\xD0\xD0\xBF\xE2"}, // 系统核心运行库
        {"uiex", "f14c07bb98356f78cddd2a0187911ca8", 1, 6,
         "\xC0\xA9\xD5\xB9\xBD\xE7\xC3\xE6\xD4\xCB\xD0\xD0\xBF\xE2\xD2\xBB"}, // 扩展界面运行库一
    };
}

Result<std::vector<uint8_t>> writeProgramImage(const ProgramDescription &p) {
    // Library indexes come from the upper 16 bits of each unit type, as checkBindings reads them.
    for (const kc_unit &u : p.units)
        if ((u.type >> 16) < 1 || (u.type >> 16) > p.libraries.size())
            return Error::UnknownLibrary;
    auto form = writeWindowDefinition(p.units, p.window);
    if (!form)
        return form.error();
    std::vector<const Routine *> bySlot;
    if (Error e = checkRoutines(p, bySlot); e != Error::None)
        return e;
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
    // The slot byte sizes must fit 32 bits, since they become the section sizes written below.
    if (uint64_t(p.serviceSlots) * 4 > std::numeric_limits<uint32_t>::max() ||
        uint64_t(p.stateSlots) * 4 > std::numeric_limits<uint32_t>::max())
        return Error::TooLarge;

    // The first five sections follow the header's named-offset order, and reloc comes last without
    // a header slot.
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
    // The state section stores nothing and carries only its size in memory.
    sections.push_back({kVarName, kStateSectionFlags, 4 * p.stateSlots, {}, false, {}});
    sections.push_back(
        {kRelocName, kPlainSectionFlags, 0, identifierLists(code.value()), true, {}});

    const std::vector<uint8_t> table = libraryTable(p.libraries);
    // The total is computed in 64 bits so that any offset past 32 bits is rejected before writing.
    uint64_t total = kLibraryTableStart + table.size();
    for (const SectionOut &s : sections)
        total += kSectionHeaderSize + 4 * s.fixups.size() + s.data.size();
    if (total > std::numeric_limits<uint32_t>::max())
        return Error::TooLarge;

    std::vector<uint8_t> out;
    out.reserve(static_cast<size_t>(total));
    ByteWriter w(out);
    const auto firstSection = static_cast<uint32_t>(kLibraryTableStart + table.size());
    w.text(std::string_view("WJ\0\0", 4));
    w.zeros(32);
    w.u32(firstSection);
    for (uint32_t v : kHeaderValues)
        w.u32(v);
    const size_t startAt = w.size();
    w.u32(0); // start routine, below
    const size_t namedAt = w.size();
    w.zeros(20); // section header offsets, patched as the sections are written
    // The table end equals the first section's offset, because the sections follow the table
    // directly.
    w.u32(firstSection);
    w.bytes(table);
    // checkRoutines has allowed exactly one Start routine, so exactly one patch happens.
    for (const Routine &r : p.routines)
        if (r.role == Role::Start)
            w.patch(startAt, r.offset);

    for (size_t i = 0; i < sections.size(); ++i) {
        const SectionOut &s = sections[i];
        const auto headerAt = static_cast<uint32_t>(w.size());
        const auto headerSize = static_cast<uint32_t>(kSectionHeaderSize + 4 * s.fixups.size());
        const auto dataAt = headerAt + headerSize;
        const auto stored = static_cast<uint32_t>(s.data.size());
        if (i < 5)
            w.patch(namedAt + 4 * i, headerAt);
        w.u32(headerSize);
        // The next header follows this section's data. The last section gets kNoOffset, which ends
        // walkChain.
        w.u32(i + 1 < sections.size() ? dataAt + stored : kNoOffset);
        w.u32(s.flags);
        w.text(s.name);
        w.zeros(kSectionNameSize - s.name.size());
        // Stored sections report their data size as memory size, which the reader requires of
        // every section but the state one.
        w.u32(s.stored ? stored : s.memorySize);
        w.u32(stored);
        w.u32(s.stored ? dataAt : kNoOffset);
        w.u32(static_cast<uint32_t>(s.fixups.size()));
        w.u32(0);
        for (uint32_t f : s.fixups)
            w.u32(f);
        w.bytes(s.data);
    }
    return out;
}

Result<ProgramImage> readProgramImage(std::span<const uint8_t> bytes, const Limits &limits) {
    ProgramImage img;
    if (Error e = readImage(bytes, limits, img); e != Error::None)
        return e;
    return img;
}

Result<LocatedImage> locateProgramImage(std::span<const uint8_t> bytes, const Limits &limits) {
    Error first = Error::BadMagic;
    // Every byte offset is tried, so a magic match inside a damaged candidate does not hide a
    // later image.
    for (size_t at = 0; at + 4 <= bytes.size(); ++at) {
        if (std::memcmp(bytes.data() + at, kImageMagic, 4) != 0)
            continue;
        auto img = readProgramImage(bytes.subspan(at), limits);
        if (img)
            return LocatedImage{at, std::move(img).value()};
        // Errors past the library table mean a real image that is damaged.
        const bool plausible = img.error() != Error::Truncated &&
                               img.error() != Error::BadLibraryTable &&
                               img.error() != Error::BadMagic;
        // Keeps the first plausible failure; when there is none, the result stays BadMagic.
        if (plausible && first == Error::BadMagic)
            first = img.error();
    }
    return first;
}

const SectionHeader *ProgramImage::section(std::string_view name) const {
    // Section names are unique after walkChain, so the first match is the only one.
    for (const SectionHeader &s : sections)
        if (s.name == name)
            return &s;
    return nullptr;
}

const CodeEntry *ProgramImage::entryAt(uint32_t offset) const {
    // The offset must land exactly on an entry's start. kCodeHeaderSize + 2 × kEntrySize gives
    // slot 2, and any offset between entries gives null.
    if (offset < kCodeHeaderSize || (offset - kCodeHeaderSize) % kEntrySize)
        return nullptr;
    const uint32_t slot = (offset - kCodeHeaderSize) / kEntrySize;
    return slot < entries.size() ? &entries[slot] : nullptr;
}

std::string_view ProgramImage::constantText(uint32_t offset) const {
    // An out-of-range offset gives an empty view. Without a NUL, the text runs to the end of the
    // section.
    if (offset >= constants.size())
        return {};
    auto rest = constants.subspan(offset);
    auto nul = std::find(rest.begin(), rest.end(), uint8_t{0});
    return {reinterpret_cast<const char *>(rest.data()), static_cast<size_t>(nul - rest.begin())};
}

} // namespace rozorav::image
