// The program image: the data block the launcher hands to the kernel library.
// A header with the runtime library table, then a chain of sections:
//   const    the texts the program's routines use
//   form     the window definition (window_definition.h)
//   help     the service slots the kernel library fills
//   code     the handler table: one entry per routine, named by its offset,
//            and the reference fields each routine uses
//   var      the program-wide slots (nothing stored)
//   @reloc1  identifier lists: the reference fields that hold unit and type
//            identifiers
// No machine code and no address is stored; docs/program-image.md explains
// who reads what. Each fixed record is described once, in image_layout.h,
// and the writer and the reader both walk that description.
#pragma once

#include "image_error.h"
#include "kcore_abi.h"
#include "service_slots.h"
#include "window_definition.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rozorav::image {

inline constexpr uint8_t kImageMagic[4] = {'W', 'J', 0, 0};
// Header words at 40..56, read only by the kernel library, kept as stored.
inline constexpr std::array<uint32_t, 5> kHeaderValues = {1, 3, 0, 0x1009F, 0};
inline constexpr uint32_t kLibraryTableStart = 88;
inline constexpr uint32_t kSectionHeaderSize = 56;
inline constexpr uint32_t kNoOffset = 0xFFFFFFFFu;

// Section flags as stored.
inline constexpr uint32_t kPlainSectionFlags = 1;
inline constexpr uint32_t kCodeSectionFlags = 5;
inline constexpr uint32_t kStateSectionFlags = 0x13;

// The handler table inside the code section: a 16-byte header (entry count,
// entry size, offset of the reference area, reference count), the entries at
// 16 + 48 x slot, then the reference area of 32-bit fields.
inline constexpr uint32_t kCodeHeaderSize = 16;
inline constexpr uint32_t kEntrySize = 48;
// Offsets inside an entry.
inline constexpr uint32_t kEntryRole = 0;
inline constexpr uint32_t kEntryLink = 4;
inline constexpr uint32_t kEntryFirstReference = 8;
inline constexpr uint32_t kEntryReferenceCount = 12;

// The offset of the handler-table entry in `slot`: the name bindings use.
constexpr uint32_t entryOffset(uint32_t slot) {
    return kCodeHeaderSize + kEntrySize * slot;
}

enum class Role : uint32_t {
    EventHandler = 1, // bound to events by the window definition
    Start = 2,        // the start routine; its link names the shutdown entry
    Shutdown = 3,     // the clean-up the start routine registers
};

// Address fix-up kinds: the section whose address the kernel library adds to
// the field.
enum class FixupKind : uint32_t { ServiceSlot = 0, Constant = 1, State = 2, Code = 3 };

// Identifier lists of @reloc1.
inline constexpr uint32_t kUnitIdentifierList = 0;
inline constexpr uint32_t kTypeIdentifierList = 3;
inline constexpr uint32_t kIdentifierListCount = 4;

// A runtime library the program needs; its position (from 1) is the library
// number in type identifiers.
struct Library {
    std::string name;
    std::string identifier; // 32 lower-case hex digits
    uint32_t major = 0;
    uint32_t minor = 0;
    std::string title; // GBK

    bool operator==(const Library &) const = default;
};

// kcore 4.6 and uiex 1.6, in this order.
std::vector<Library> runtimeLibraries();

// A window or control a routine names, with the kind it expects it to be.
struct UnitUse {
    uint32_t id;
    uint32_t type;
};

// One routine of the program as the handler table describes it.
struct Routine {
    uint32_t offset = 0; // entryOffset(slot); slots 0..n-1 are each used once
    Role role = Role::EventHandler;
    std::vector<uint32_t> services;   // service slot numbers it calls, 1..13
    std::vector<std::string> texts;   // constant texts it uses, GBK, no zero byte
    std::vector<uint32_t> stateSlots; // program-wide slots it uses, from 0
    std::vector<UnitUse> units;       // the window and controls it names
};

struct ProgramDescription {
    std::vector<Library> libraries = runtimeLibraries();
    uint32_t window = KC_MAIN_WINDOW;
    std::span<const kc_unit> units;               // the window's own unit first
    std::vector<Routine> routines;                // one Start and one Shutdown among them
    uint32_t serviceSlots = service_slots::count; // every slot of the one list
    uint32_t stateSlots = 6;
};

// Writes the whole image. Fails with the window definition writer's errors,
// BadRoutine (an offset off the slot grid or used twice, a missing or second
// Start or Shutdown, a service or state slot out of range, a text holding a
// zero byte), UnknownIdentifier (a routine names a unit the window does not
// have, or with another kind), UnknownHandler (a binding names no event
// handler routine), UnknownLibrary (a type of a library not listed) or TooLarge.
Result<std::vector<uint8_t>> writeProgramImage(const ProgramDescription &program);

struct SectionHeader {
    uint32_t offset = 0; // of the header itself
    uint32_t headerSize = 0;
    uint32_t next = 0;
    uint32_t flags = 0;
    std::string name;
    uint32_t memorySize = 0;
    uint32_t storedSize = 0;
    uint32_t dataOffset = 0;
    uint32_t fixupCount = 0;
    std::span<const uint8_t> data; // the stored bytes
};

struct Fixup {
    uint32_t field; // offset of a 32-bit field in the code section
    FixupKind kind;
};

enum class ReferenceKind : uint8_t { ServiceSlot, Constant, State, Unit, Type };

// One reference field of an entry, as stored (before any fix-up).
struct Reference {
    uint32_t field; // offset in the code section
    ReferenceKind kind;
    uint32_t value; // offset into help, const or var; or a unit or type identifier
};

struct CodeEntry {
    uint32_t offset = 0;
    Role role = Role::EventHandler;
    uint32_t link = 0; // Start: offset of the Shutdown entry; else 0
    std::vector<Reference> references;
};

struct ProgramImage {
    uint64_t size = 0; // bytes from the first byte to the end of the last thing stored
    std::array<uint32_t, 5> headerValues{};
    uint32_t startOffset = 0;
    std::vector<Library> libraries;
    std::vector<SectionHeader> sections; // in chain order
    std::span<const uint8_t> constants;  // the const section's bytes
    std::span<const uint8_t> code;       // the code section's bytes
    uint32_t serviceSlotCount = 0;       // help's memory size / 4
    uint32_t stateSlotCount = 0;         // var's memory size / 4
    std::vector<Fixup> fixups;           // as stored
    std::array<std::vector<uint32_t>, kIdentifierListCount> identifierLists;
    std::vector<CodeEntry> entries; // in slot order
    WindowDefinition window;

    const SectionHeader *section(std::string_view name) const;
    const CodeEntry *entryAt(uint32_t offset) const;
    // The text at `offset` of const, up to its zero byte; empty when out of range.
    std::string_view constantText(uint32_t offset) const;
};

// Reads and checks an image: the magic, the library table, the section chain
// (walked from the offset at 36, refusing a header outside the image or met
// twice), each section's data inside the image and as large as its size in
// memory (var alone stores nothing, and its slots count against
// Limits::maxStateSlots), the header's section offsets
// against the chain, the window definition, the handler table, every fix-up
// and identifier list entry naming one reference field whose value lies in
// the section or names a unit of the kind it expects, every binding and the
// start routine naming an entry, and every type's library. Bytes after the
// image are ignored. The result's spans view `bytes`, which must outlive it.
Result<ProgramImage> readProgramImage(std::span<const uint8_t> bytes, const Limits &limits = {});

struct LocatedImage {
    uint64_t at; // offset of the image in the searched bytes
    ProgramImage image;
};

// Finds the first "WJ\0\0" in `bytes` that begins a readable image, as in a
// built executable. When none does, fails with the error of the first
// candidate (BadMagic when there is none).
Result<LocatedImage> locateProgramImage(std::span<const uint8_t> bytes, const Limits &limits = {});

} // namespace rozorav::image
