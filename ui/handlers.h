// The main window's handlers and the offsets under which the window
// definition binds them.
#pragma once

#include "kcore_abi.h"

#include <cstdint>

namespace rozorav {

// Handler offsets as stored in the bindings of the window definition.
namespace handler {
constexpr uint32_t sizeChanged = 0x0010;
constexpr uint32_t randomSize = 0x0040;
constexpr uint32_t restLabels = 0x0070;
constexpr uint32_t highlightLabel2 = 0x00A0;
constexpr uint32_t decrypt = 0x00D0;
constexpr uint32_t highlightLabel1 = 0x0100;
constexpr uint32_t encrypt = 0x0130;
constexpr uint32_t minimise = 0x0160;
constexpr uint32_t toggleMaximise = 0x0190;
constexpr uint32_t close = 0x01C0;
// Not bound to events: the start routine and the clean-up it registers.
constexpr uint32_t start = 0x01F0;
constexpr uint32_t shutdown = 0x0220;
// Files dropped on 标签1, on 标签2, and anywhere else.
constexpr uint32_t dropOnEncrypt = 0x0250;
constexpr uint32_t dropOnDecrypt = 0x0280;
constexpr uint32_t dropElsewhere = 0x02B0;
// Escape in the window, a right-click on 标签1 or on 标签2: back to the path
// step; Enter in the path box: the typed path loaded.
constexpr uint32_t backToPathSteps = 0x02E0;
constexpr uint32_t label1BackToPath = 0x0310;
constexpr uint32_t label2BackToPath = 0x0340;
constexpr uint32_t loadTypedPath = 0x0370;
} // namespace handler

// Gives the action labels their captions in the window's language (the
// stored window definition holds the Chinese ones).
void speakWindowLanguage();

// Places the frame pieces, the banner, the path box and the action row for
// the window's current size. Reads every input from the kernel when needed.
void layoutMainWindow();

extern "C" {
void onSizeChanged(int32_t, int32_t, int32_t);
void onMinimise(int32_t, int32_t, int32_t);
void onToggleMaximise(int32_t, int32_t, int32_t);
void onClose(int32_t, int32_t, int32_t);
void onRandomSize(int32_t, int32_t, int32_t);
void onRestLabels(int32_t, int32_t, int32_t);
void onHighlightLabel1(int32_t, int32_t, int32_t);
void onHighlightLabel2(int32_t, int32_t, int32_t);
}

} // namespace rozorav
