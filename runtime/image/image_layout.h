// The fixed records of the program image, each described once for the
// writer and the reader (record_io.h): the image header, a section header,
// the handler table's header and entries, a fix-up word, the identifier lists.
#pragma once

#include "program_image.h"
#include "record_io.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace rozorav::image::layout {

inline constexpr std::string_view kConstName = "const";
inline constexpr std::string_view kFormName = "form";
inline constexpr std::string_view kHelpName = "help";
inline constexpr std::string_view kCodeName = "code";
inline constexpr std::string_view kVarName = "var";
inline constexpr std::string_view kRelocName = "@reloc1";
// The sections whose header offsets the image header holds, in its order.
inline constexpr std::array<std::string_view, 5> kNamedSections = {kConstName, kFormName, kHelpName,
                                                                   kCodeName, kVarName};
inline constexpr uint32_t kSectionNameSize = 24;

// The first kLibraryTableStart bytes.
struct ImageHeader {
    uint32_t firstSection = 0; // offset of the first section header
    std::array<uint32_t, 5> headerValues{};
    uint32_t startOffset = 0;                // handler-table entry of the start routine
    std::array<uint32_t, 5> namedSections{}; // header offsets, kNamedSections order
    uint32_t libraryTableEnd = 0;
};

template <class IO, class H> constexpr void imageHeader(IO &io, H &h) {
    io.bytes(kImageMagic);
    io.zeros(32);
    io.u32(h.firstSection);
    for (auto &v : h.headerValues)
        io.u32(v);
    io.u32(h.startOffset);
    for (auto &v : h.namedSections)
        io.u32(v);
    io.u32(h.libraryTableEnd);
}

// A section header without its fix-up words, which follow it.
template <class IO, class S> constexpr void sectionHeader(IO &io, S &s) {
    io.u32(s.headerSize);
    io.u32(s.next);
    io.u32(s.flags);
    io.name(s.name, kSectionNameSize);
    io.u32(s.memorySize);
    io.u32(s.storedSize);
    io.u32(s.dataOffset);
    io.u32(s.fixupCount);
    io.stored(0);
}

// The head of the code section; the entries follow it, then the reference area.
struct HandlerTableHeader {
    uint32_t entryCount = 0;
    uint32_t entrySize = 0;
    uint32_t referenceArea = 0; // offset in the code section
    uint32_t referenceCount = 0;
};

template <class IO, class H> constexpr void handlerTableHeader(IO &io, H &h) {
    io.u32(h.entryCount);
    io.u32(h.entrySize);
    io.u32(h.referenceArea);
    io.u32(h.referenceCount);
}

// One entry of the handler table.
struct Entry {
    uint32_t role = 0;           // Role
    uint32_t link = 0;           // Start: offset of the Shutdown entry; else 0
    uint32_t firstReference = 0; // index into the reference area
    uint32_t referenceCount = 0;
};

template <class IO, class E> constexpr void entry(IO &io, E &e) {
    io.u32(e.role);
    io.u32(e.link);
    io.u32(e.firstReference);
    io.u32(e.referenceCount);
    io.zeros(kEntrySize - 16);
}

// The constants of program_image.h agree with the descriptions.
static_assert(widthOf(imageHeader<FieldOffset, ImageHeader>) == kLibraryTableStart);
// Measured on the section header's fields without its owning name, which
// not every compiler builds at compile time.
struct SectionHeaderFields {
    uint32_t headerSize, next, flags;
    std::string_view name;
    uint32_t memorySize, storedSize, dataOffset, fixupCount;
};
static_assert(widthOf(sectionHeader<FieldOffset, SectionHeaderFields>) == kSectionHeaderSize);
static_assert(widthOf(handlerTableHeader<FieldOffset, HandlerTableHeader>) == kCodeHeaderSize);
static_assert(widthOf(entry<FieldOffset, Entry>) == kEntrySize);
static_assert(offsetOf(entry<FieldOffset, Entry>, &Entry::role) == kEntryRole);
static_assert(offsetOf(entry<FieldOffset, Entry>, &Entry::link) == kEntryLink);
static_assert(offsetOf(entry<FieldOffset, Entry>, &Entry::firstReference) == kEntryFirstReference);
static_assert(offsetOf(entry<FieldOffset, Entry>, &Entry::referenceCount) == kEntryReferenceCount);

// A fix-up word: the offset of its field in the code section x 8 + the kind.
constexpr uint32_t fixupWord(uint32_t field, FixupKind kind) {
    return field * 8 + static_cast<uint32_t>(kind);
}
inline constexpr uint32_t kFixupKindBits = 7;

// The @reloc1 section: each list a count, then the offsets of its fields in
// the code section.
template <class IO, class Lists> constexpr void identifierLists(IO &io, Lists &lists) {
    for (auto &list : lists)
        io.list(list, 4, [](auto &io, auto &field) { io.u32(field); });
}

} // namespace rozorav::image::layout
