// The records of the form section, each described once for the writer and
// the reader (record_io.h), and the kinds of unit the section can hold.
#pragma once

#include "colour.h"
#include "image_error.h"
#include "kcore_abi.h"
#include "record_io.h"
#include "window_definition.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace rozorav::image::form {

// Length of the pointer block of every record: the standard pointer.
inline constexpr uint32_t kPointerBlockLength = 4;
// Every property block starts with this many zero bytes.
inline constexpr uint32_t kBlockReserved = 20;

// The numbered settings whose roles are the kernel library's, as stored.
inline constexpr std::array<uint32_t, 16> kWindowSettings = {0, 0, 1, 1, 1, 0, 0, 1,
                                                             0, 0, 1, 1, 0, 0, 0, 0};
// Label settings; two of them are taken from the unit (see below).
inline constexpr std::array<uint32_t, 18> kLabelSettings = {0,
                                                            8,
                                                            0,
                                                            rgb(187, 232, 234),
                                                            rgb(255, 255, 255),
                                                            rgb(128, 128, 128),
                                                            rgb(255, 80, 128),
                                                            rgb(187, 232, 234),
                                                            1,
                                                            0,
                                                            rgb(128, 128, 128),
                                                            rgb(255, 255, 255),
                                                            rgb(128, 128, 128),
                                                            1,
                                                            1,
                                                            0,
                                                            0,
                                                            0};
inline constexpr size_t kLabelBackSetting = 3;
inline constexpr size_t kLabelTextSetting = 6;
inline constexpr uint8_t kEditMask[2] = {'*', 0};

// Settings of a unit that a kind may store; any other must be unset.
enum Field : uint32_t {
    kText = 1,
    kBackColour = 2,
    kTextColour = 4,
    kPicture = 8,
    kLitPicture = 16,
    kDisplayMode = 32,
};

struct Kind {
    uint32_t type;
    uint32_t stored; // Field bits
};

// The kind of `type`; null for a type the section cannot hold.
const Kind *kindOf(uint32_t type);

// Checks the parent fields: 0 (the window) or another control of the list,
// never the window's own unit, and no unit its own ancestor. Fails with
// DuplicateUnit, UnknownParent or ParentCycle.
Error checkFamily(std::span<const uint32_t> ids, std::span<const uint32_t> parents);

// Children of `id` in unit-list order. The window's own unit has none: the
// controls directly in the window name parent 0.
std::vector<uint32_t> childrenOf(uint32_t id, std::span<const uint32_t> ids,
                                 std::span<const uint32_t> parents);

// The section header; unit identifiers and record offsets follow it.
struct Header {
    uint32_t window = 0;
    uint32_t unitCount = 0;
    uint32_t byteLength = 0; // bytes after the header
};

template <class IO, class H> constexpr void header(IO &io, H &h) {
    io.stored(kFormHeaderValue);
    io.u32(h.window);
    for (uint32_t v : kFormOpaque)
        io.stored(v);
    io.zeros(8);
    io.u32(h.unitCount);
    io.u32(h.byteLength);
}
static_assert(widthOf(header<FieldOffset, Header>) == kFormHeaderSize);

// A record after its length field: the type, then these fields, then the
// property block of the type's kind.
template <class IO, class U> constexpr void recordType(IO &io, U &u) {
    io.u32(u.type);
}

template <class IO, class U> constexpr void recordFields(IO &io, U &u) {
    io.zeros(20);
    io.cstring(u.name);
    io.storedText(""); // remark
    io.stored(0);
    io.i32(u.left);
    io.i32(u.top);
    io.i32(u.width);
    io.i32(u.height);
    io.stored(0);
    io.u32(u.parent);
    io.list(u.children, 4, [](auto &io, auto &child) { io.u32(child); });
    io.block(kPointerBlockLength);
    io.stored(0);
    io.storedText(""); // tag
    io.u32(u.flags);
    io.stored(0);
    io.list(u.bindings, 8, [](auto &io, auto &b) {
        io.i32(b.event);
        io.u32(b.handler_offset);
    });
}

// The property block of each kind; every value not taken from the unit is
// kept as stored. Texts and pictures are counted, with no terminator.
template <class IO, class U> constexpr void propertyBlock(IO &io, U &u) {
    io.zeros(kBlockReserved);
    switch (u.type) {
    case KC_TYPE_WINDOW:
        io.stored(6);
        io.stored(0);
        io.stored(1);
        io.u32(u.backColour);
        for (uint32_t v : kWindowSettings)
            io.stored(v);
        io.picture(u.picture);
        io.zeros(16);
        break;
    case KC_TYPE_LABEL:
        io.stored(2);
        for (size_t i = 0; i < kLabelSettings.size(); ++i) {
            if (i == kLabelBackSetting)
                io.u32(u.backColour);
            else if (i == kLabelTextSetting)
                io.u32(u.textColour);
            else
                io.stored(kLabelSettings[i]);
        }
        io.text(u.text);
        io.zeros(8);
        break;
    case KC_TYPE_EDIT:
        io.stored(2);
        io.stored(0);
        io.u32(u.textColour);
        io.u32(u.backColour);
        io.stored(1);
        io.zeros(12);
        io.stored(1);
        io.stored(0);
        io.bytes(kEditMask);
        io.zeros(12);
        io.stored(100);
        io.zeros(12);
        io.text(u.text);
        io.zeros(8);
        break;
    case KC_TYPE_DIALOG:
        break;
    case KC_TYPE_TRANSPARENT_LABEL:
        io.stored(1);
        io.stored(0);
        io.u32(u.textColour);
        io.stored(0);
        io.stored(1);
        io.zeros(8);
        io.text(u.text);
        break;
    case KC_TYPE_BUTTON:
        io.stored(1);
        io.zeros(8);
        io.u32(u.backColour);
        io.picture(u.picture);
        io.picture(u.litPicture);
        io.zeros(8);
        break;
    case KC_TYPE_PICTURE:
        io.stored(2);
        io.stored(0);
        io.u32(u.backColour);
        io.u32(u.displayMode);
        io.stored(1);
        io.picture(u.picture);
        io.zeros(8);
        break;
    default:
        break; // refused by kindOf before the block
    }
}

} // namespace rozorav::image::form
