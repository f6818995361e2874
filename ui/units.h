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
