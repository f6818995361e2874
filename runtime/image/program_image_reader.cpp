// Reads the program image through the image records' descriptions
// (image_layout.h); the checks across sections are in image_references.cpp.
#include "byte_reader.h"
#include "image_layout.h"
#include "image_references.h"
#include "library_table.h"
#include "program_image.h"
#include "record_io.h"

#include <algorithm>
#include <cstring>

namespace rozorav::image {
namespace {

using namespace layout;

// Reads the fixed 56-byte header at `offset` and checks that the fix-up words after it and the
// stored data both lie inside `bytes`. A section that stores nothing keeps an empty `data`, and
// its dataOffset goes unchecked.
Error readSectionHeader(std::span<const uint8_t> bytes, uint32_t offset, SectionHeader &s) {
    ByteReader fixed = ByteReader::at(bytes, offset, kSectionHeaderSize, Error::ChainOutside);
    RecordReader io(fixed);
    s.offset = offset;
    sectionHeader(io, s);
    if (fixed.failed())
        return fixed.error();
    // The subtraction relies on the fixed header having been read inside `bytes` just above. The
    // count is widened so that a huge fixupCount cannot wrap when multiplied by four.
    if (uint64_t(s.fixupCount) * 4 > bytes.size() - offset - kSectionHeaderSize)
        return Error::CountTooLarge;
    // The fix-up words sit directly after the fixed header and count as part of it, so 3 fix-ups
    // give a headerSize of 56 + 12 = 68.
    if (s.headerSize != kSectionHeaderSize + uint64_t(s.fixupCount) * 4)
        return Error::BadSectionHeader;
    if (s.storedSize) {
        ByteReader data = ByteReader::at(bytes, s.dataOffset, s.storedSize, Error::SectionOutside);
        if (data.failed())
            return data.error();
        s.data = bytes.subspan(s.dataOffset, s.storedSize);
    }
    return Error::None;
}

// Follows `next` from `first` until kNoOffset, appending each header to img.sections in chain
// order. Any of a revisited offset, a count reaching limits.maxSections or a name seen before
// stops the walk with an error.
Error walkChain(std::span<const uint8_t> bytes, uint32_t first, const Limits &limits,
                ProgramImage &img) {
    std::vector<uint32_t> visited;
    for (uint32_t at = first; at != kNoOffset;) {
        if (std::find(visited.begin(), visited.end(), at) != visited.end())
            return Error::ChainLoops;
        // Checked before the push, so at most maxSections headers are ever read.
        if (visited.size() == limits.maxSections)
            return Error::TooManySections;
        visited.push_back(at);
        SectionHeader s;
        if (Error e = readSectionHeader(bytes, at, s); e != Error::None)
            return e;
        for (const SectionHeader &other : img.sections)
            if (other.name == s.name)
                return Error::DuplicateSection;
        at = s.next;
        img.sections.push_back(std::move(s));
    }
    return Error::None;
}

uint32_t fieldAt(std::span<const uint8_t> code, uint32_t offset) {
    return ByteReader::at(code, offset, 4).u32();
}

// Walks the handler table of the code section into img.entries (references
// still without their kinds) and returns the reference area's bounds.
Error readEntries(const SectionHeader &code, ProgramImage &img, uint32_t &referenceArea,
                  uint32_t &referenceCount) {
    ByteReader table(code.data);
    RecordReader io(table);
    HandlerTableHeader header;
    handlerTableHeader(io, header);
    if (table.failed())
        return table.error();
    referenceArea = header.referenceArea;
    referenceCount = header.referenceCount;
    // The layout is fixed: entries start at 16, each is 48 bytes, and the reference area follows
    // the last one. With 2 entries the area starts at 16 + 96 = 112, and 3 references make the
    // section exactly 124 bytes.
    if (header.entrySize != kEntrySize)
        return Error::BadHandlerTable;
    if (uint64_t(header.entryCount) * kEntrySize > table.remaining())
        return Error::CountTooLarge;
    if (referenceArea != kCodeHeaderSize + uint64_t(header.entryCount) * kEntrySize)
        return Error::BadHandlerTable;
    // The entries were just shown to fit after the 16-byte header, so referenceArea is at most the
    // data size and this subtraction cannot wrap.
    if (uint64_t(referenceCount) * 4 > code.data.size() - referenceArea)
        return Error::CountTooLarge;
    if (referenceArea + uint64_t(referenceCount) * 4 != code.data.size())
        return Error::LengthMismatch;

    img.entries.reserve(header.entryCount);
    for (uint32_t slot = 0; slot < header.entryCount; ++slot) {
        ByteReader bytes = table.sub(kEntrySize);
        RecordReader entryIo(bytes);
        Entry stored;
        entry(entryIo, stored);
        // Roles 1..3 are the Role values. Each entry's slice of references must lie within the
        // area's referenceCount fields, checked in 64 bits.
        if (stored.role < 1 || stored.role > 3 ||
            uint64_t(stored.firstReference) + stored.referenceCount > referenceCount)
            return Error::BadHandlerTable;
        CodeEntry e;
        e.offset = entryOffset(slot);
        e.role = static_cast<Role>(stored.role);
        e.link = stored.link;
        e.references.reserve(stored.referenceCount);
        for (uint32_t i = 0; i < stored.referenceCount; ++i) {
            // Fields are consecutive 32-bit words: with the area at 112 and firstReference 2,
            // reference 1 is at 112 + 4 × 3 = 124, always inside the code data given the checks
            // above.
            const uint32_t field = referenceArea + 4 * (stored.firstReference + i);
            e.references.push_back({field, ReferenceKind::ServiceSlot, fieldAt(code.data, field)});
        }
        img.entries.push_back(std::move(e));
    }
    return Error::None;
}

// Reads the code section's fix-up words from just after its fixed header, inside the headerSize
// that readSectionHeader matched to fixupCount. Each word keeps the field offset above its low
// three bits and the kind in the bits kFixupKindBits selects; kinds above Code are refused.
Error readFixups(const SectionHeader &code, std::span<const uint8_t> bytes, ProgramImage &img) {
    ByteReader words = ByteReader::at(bytes, uint64_t(code.offset) + kSectionHeaderSize,
                                      uint64_t(code.fixupCount) * 4);
    img.fixups.reserve(code.fixupCount);
    for (uint32_t i = 0; i < code.fixupCount; ++i) {
        const uint32_t word = words.u32();
        if ((word & kFixupKindBits) > static_cast<uint32_t>(FixupKind::Code))
            return Error::BadFixup;
        img.fixups.push_back({word >> 3, static_cast<FixupKind>(word & kFixupKindBits)});
    }
    return words.error();
}

Error readIdentifierLists(const SectionHeader &reloc, ProgramImage &img) {
    ByteReader r(reloc.data);
    RecordReader io(r);
    identifierLists(io, img.identifierLists);
    if (r.failed())
        return r.error();
    // Bytes left after the four lists are refused, so @reloc1 holds exactly the lists.
    if (!r.atEnd())
        return Error::LengthMismatch;
    return Error::None;
}

// The section sizes the header and chain promise, against what is stored.
Error checkSections(const ProgramImage &img, const ImageHeader &header, const Limits &limits) {
    // Each named section must be in the chain, and the image header must record that section's
    // header offset at the same index.
    for (size_t i = 0; i < kNamedSections.size(); ++i) {
        const SectionHeader *s = img.section(kNamedSections[i]);
        if (!s)
            return Error::MissingSection;
        if (s->offset != header.namedSections[i])
            return Error::SectionOffsetMismatch;
    }
    if (!img.section(kRelocName))
        return Error::MissingSection;
    const SectionHeader &code = *img.section(kCodeName);
    const SectionHeader &help = *img.section(kHelpName);
    const SectionHeader &var = *img.section(kVarName);
    // Only the state section has a size in memory that no stored bytes back;
    // the caller's limit bounds what it makes the kernel library allocate.
    for (const SectionHeader &s : img.sections) {
        // Only code may carry fix-up words, and every section but var must store exactly what it
        // occupies in memory.
        if (&s != &code && s.fixupCount != 0)
            return Error::BadSectionHeader;
        if (&s != &var && s.memorySize != s.storedSize)
            return Error::BadSectionHeader;
    }
    // help and var are counted in 4-byte slots, so their sizes must divide by four; a var of 24
    // bytes gives 6 state slots.
    if (help.memorySize % 4 || var.memorySize % 4 || var.storedSize != 0)
        return Error::BadSectionHeader;
    if (var.memorySize / 4 > limits.maxStateSlots)
        return Error::LimitExceeded;
    return Error::None;
}

// Checks run in dependency order: the fixed header, the library table, the chain and the section
// sizes come first. Only then are named sections dereferenced and the window read. The handler
// table, fix-ups and identifier lists are gathered before settleReferences and checkBindings
// compare them.
Error readImage(std::span<const uint8_t> bytes, const Limits &limits, ProgramImage &img) {
    if (bytes.size() < 4 || std::memcmp(bytes.data(), kImageMagic, 4) != 0)
        return Error::BadMagic;
    ByteReader headerBytes = ByteReader::at(bytes, 0, kLibraryTableStart);
    RecordReader io(headerBytes);
    ImageHeader header;
    imageHeader(io, header);
    if (headerBytes.failed())
        return headerBytes.error();
    img.headerValues = header.headerValues;
    img.startOffset = header.startOffset;
    if (Error e = readLibraryTable(bytes, header.libraryTableEnd, img); e != Error::None)
        return e;
    if (Error e = walkChain(bytes, header.firstSection, limits, img); e != Error::None)
        return e;
    if (Error e = checkSections(img, header, limits); e != Error::None)
        return e;

    const SectionHeader &code = *img.section(kCodeName);
    img.serviceSlotCount = img.section(kHelpName)->memorySize / 4;
    img.stateSlotCount = img.section(kVarName)->memorySize / 4;
    img.constants = img.section(kConstName)->data;
    img.code = code.data;
    // size begins at the end of the 88-byte fixed header and grows to the furthest header or
    // stored data. A last header at 500 with no fix-ups and 20 bytes of data at 556 gives 576; a
    // section storing nothing adds only its header.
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

    uint32_t referenceArea = 0, referenceCount = 0;
    if (Error e = readEntries(code, img, referenceArea, referenceCount); e != Error::None)
        return e;
    if (Error e = readFixups(code, bytes, img); e != Error::None)
        return e;
    if (Error e = readIdentifierLists(*img.section(kRelocName), img); e != Error::None)
        return e;
    if (Error e = settleReferences(img, referenceArea, referenceCount); e != Error::None)
        return e;
    return checkBindings(img);
}

} // namespace
Result<ProgramImage> readProgramImage(std::span<const uint8_t> bytes, const Limits &limits) {
    ProgramImage img;
    if (Error e = readImage(bytes, limits, img); e != Error::None)
        return e;
    return img;
}

Result<LocatedImage> locateProgramImage(std::span<const uint8_t> bytes, const Limits &limits) {
    Error first = Error::BadMagic;
    // Every byte offset is tried, not only aligned ones, and the first offset that reads fully
    // wins.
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
        // Candidates failing as Truncated, BadLibraryTable or BadMagic are treated as chance
        // matches. The first other error is kept and reported when no candidate succeeds.
        if (plausible && first == Error::BadMagic)
            first = img.error();
    }
    return first;
}

// Linear search in chain order; walkChain refuses duplicate names, so at most one header matches.
const SectionHeader *ProgramImage::section(std::string_view name) const {
    for (const SectionHeader &s : sections)
        if (s.name == name)
            return &s;
    return nullptr;
}

// Maps an entry offset back to its slot: 64 gives (64 − 16) / 48 = slot 1. An offset such as 40 or
// 8 is off the grid and gives null, as does a slot past the last entry.
const CodeEntry *ProgramImage::entryAt(uint32_t offset) const {
    if (offset < kCodeHeaderSize || (offset - kCodeHeaderSize) % kEntrySize)
        return nullptr;
    const uint32_t slot = (offset - kCodeHeaderSize) / kEntrySize;
    return slot < entries.size() ? &entries[slot] : nullptr;
}

// A text with no zero byte before the end of const runs to the section's end.
std::string_view ProgramImage::constantText(uint32_t offset) const {
    if (offset >= constants.size())
        return {};
    auto rest = constants.subspan(offset);
    auto nul = std::find(rest.begin(), rest.end(), uint8_t{0});
    return {reinterpret_cast<const char *>(rest.data()), static_cast<size_t>(nul - rest.begin())};
}

} // namespace rozorav::image
