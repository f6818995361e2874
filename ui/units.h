// Identifiers of the main window's units, as the window definition stores them.
#pragma once

#include "kcore_abi.h"

#include <cstdint>

namespace rozorav::unit {

constexpr uint32_t window = KC_WINDOW_UNIT;  // the window's own unit: size and state
constexpr uint32_t label2 = 0x16010077;      // 标签2, decrypt action
constexpr uint32_t edit3 = 0x16010070;       // 编辑框3, password box
constexpr uint32_t dialog1 = 0x16010045;     // 通用对话框1, file dialog
constexpr uint32_t label1 = 0x16010037;      // 标签1, encrypt action
constexpr uint32_t edit1 = 0x16010035;       // 编辑框1, path box
constexpr uint32_t titleLabel1 = 0x1601001B; // 透明标签1
constexpr uint32_t button1 = 0x16010019;     // 图形按钮1, minimise
constexpr uint32_t button2 = 0x16010018;     // 图形按钮2, maximise / restore
constexpr uint32_t button3 = 0x16010017;     // 图形按钮3, close
constexpr uint32_t picture7 = 0x16010009;    // 图片框7, bottom-right corner
constexpr uint32_t picture6 = 0x16010008;    // 图片框6, bottom-left corner
constexpr uint32_t picture4 = 0x16010006;    // 图片框4, left edge
constexpr uint32_t picture3 = 0x16010005;    // 图片框3, title bar left end
constexpr uint32_t picture1 = 0x16010003;    // 图片框1, caption-button panel
constexpr uint32_t picture2 = 0x16010004;    // 图片框2, title bar
constexpr uint32_t picture8 = 0x1601000A;    // 图片框8, bottom edge
constexpr uint32_t picture5 = 0x16010007;    // 图片框5, right edge
constexpr uint32_t picture9 = 0x16010029;    // 图片框9, banner

} // namespace rozorav::unit

namespace rozorav {
// The units' names as the window definition stores them: GBK bytes, each
// with its text beside it.
namespace unit_name {
// clang-format off
inline constexpr char window[] = ""; // the window's own unit has none
inline constexpr char label2[] = "\xB1\xEA\xC7\xA9\x32"; // 标签2
inline constexpr char edit3[] = "\xB1\xE0\xBC\xAD\xBF\xF2\x33"; // 编辑框3
inline constexpr char dialog1[] = "\xCD\xA8\xD3\xC3\xB6\xD4\xBB\xB0\xBF\xF2\x31"; // 通用对话框1
inline constexpr char label1[] = "\xB1\xEA\xC7\xA9\x31"; // 标签1
inline constexpr char edit1[] = "\xB1\xE0\xBC\xAD\xBF\xF2\x31"; // 编辑框1
inline constexpr char titleLabel1[] = "\xCD\xB8\xC3\xF7\xB1\xEA\xC7\xA9\x31"; // 透明标签1
inline constexpr char button1[] = "\xCD\xBC\xD0\xCE\xB0\xB4\xC5\xA5\x31"; // 图形按钮1
inline constexpr char button2[] = "\xCD\xBC\xD0\xCE\xB0\xB4\xC5\xA5\x32"; // 图形按钮2
inline constexpr char button3[] = "\xCD\xBC\xD0\xCE\xB0\xB4\xC5\xA5\x33"; // 图形按钮3
inline constexpr char picture7[] = "\xCD\xBC\xC6\xAC\xBF\xF2\x37"; // 图片框7
inline constexpr char picture6[] = "\xCD\xBC\xC6\xAC\xBF\xF2\x36"; // 图片框6
inline constexpr char picture4[] = "\xCD\xBC\xC6\xAC\xBF\xF2\x34"; // 图片框4
inline constexpr char picture3[] = "\xCD\xBC\xC6\xAC\xBF\xF2\x33"; // 图片框3
inline constexpr char picture1[] = "\xCD\xBC\xC6\xAC\xBF\xF2\x31"; // 图片框1
inline constexpr char picture2[] = "\xCD\xBC\xC6\xAC\xBF\xF2\x32"; // 图片框2
inline constexpr char picture8[] = "\xCD\xBC\xC6\xAC\xBF\xF2\x38"; // 图片框8
inline constexpr char picture5[] = "\xCD\xBC\xC6\xAC\xBF\xF2\x35"; // 图片框5
inline constexpr char picture9[] = "\xCD\xBC\xC6\xAC\xBF\xF2\x39"; // 图片框9
// clang-format on
} // namespace unit_name
} // namespace rozorav
