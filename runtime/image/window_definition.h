// The window definition: the form section of the program image, which holds
// the main window's own unit and its controls, byte for byte as the kernel
// library reads them. Each record is described once, in form_layout.h, and
// the writer and the reader both walk that description.
#pragma once

#include "image_error.h"
#include "kcore_abi.h"
#include "window_unit.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace rozorav::image {

// Values of the section header that the kernel library keeps as stored.
inline constexpr uint32_t kFormHeaderValue = 8;
inline constexpr uint32_t kFormOpaque[3] = {0x0060C6A0u, 0x00E55F68u, 0x1901000Bu};
// Bytes of the header before the unit identifiers.
inline constexpr uint32_t kFormHeaderSize = 36;

// Limits a reader applies on top of the bounds of its bytes.
struct Limits {
    uint32_t maxUnits = 1024;
    uint32_t maxSections = 64;
    uint32_t maxStateSlots = 1024; // program-wide slots, which the image does not store
};

// Writes the form section for `units`: the window's own unit first
// (KC_TYPE_WINDOW), then the controls in stacking order, with `window` as the
// window identifier. Each record's child list is derived from the other
// units' parent fields, in unit-list order. Settings whose roles are the
// kernel library's are written with their fixed stored values.
// Fails with NoUnits, FirstUnitNotWindow, UnknownKind, DuplicateUnit,
// UnknownParent, FieldNotStored (a unit carries a setting its kind cannot
// store, which would be lost) or TooLarge.
Result<std::vector<uint8_t>> writeWindowDefinition(std::span<const kc_unit> units,
                                                   uint32_t window = KC_MAIN_WINDOW);

// One unit as read back. Colours that a kind does not store read as
// KC_COLOUR_DEFAULT, like an unset colour of the design table.
struct Unit {
    uint32_t id = 0;
    uint32_t type = 0;
    std::string name;
    int32_t left = 0, top = 0, width = 0, height = 0;
    uint32_t parent = 0;
    std::vector<uint32_t> children;
    uint32_t flags = 0;
    std::vector<kc_binding> bindings;
    uint32_t displayMode = 0;
    uint32_t backColour = KC_COLOUR_DEFAULT;
    uint32_t textColour = KC_COLOUR_DEFAULT;
    bool hasText = false; // label, edit box, transparent label
    std::string text;
    // Views into the bytes that were read; empty when the unit has none.
    std::span<const uint8_t> picture;
    std::span<const uint8_t> litPicture;
    // Offset of the record's length field within the section.
    uint32_t recordOffset = 0;
    // The record length as stored (bytes after the length field).
    uint32_t recordLength = 0;
};

struct WindowDefinition {
    uint32_t window = 0; // the window identifier
    std::vector<Unit> units;

    // The units in the shape the kernel library builds a window from. Names
    // and texts point into this definition and pictures into the bytes it was
    // read from: valid while both live and this one is not modified.
    std::vector<kc_unit> kcUnits() const;
};

// Reads a form section. The result's pictures are views into `section`, which
// must outlive it. Checks every count and length against the bytes before it
// uses it, the records tiling the record area exactly, each property block
// against the layout of the kind its type identifier names, every non-empty
// picture for a GIF signature, the unit identifiers for duplicates, and the
// parents and child lists for agreement. Handler offsets are not checked here:
// the handler table lives in another section.
Result<WindowDefinition> readWindowDefinition(std::span<const uint8_t> section,
                                              const Limits &limits = {});

} // namespace rozorav::image
