// The viewer's password box on Windows: a hidden field, OK and Cancel, modal
// over its owner.
#pragma once

#include "language.h"

#include <windows.h>

#include <optional>
#include <string>

namespace rozorav::viewer {

// Asks for the password; UTF-8, or nullopt when cancelled. `again`: the last
// password did not fit, and the prompt says so. What was typed is wiped from
// the box's own buffers; the caller wipes what it gets.
std::optional<std::string> askPassword(HWND owner, Language language, bool again);

// The class name of the box's window, for tests that answer it.
inline constexpr wchar_t passwordBoxClass[] = L"RozoravViewPassword";
// The hidden field's control id.
inline constexpr int passwordFieldId = 100;

} // namespace rozorav::viewer
