// What the window remembers between runs, kept in the user's registry under
// HKCU\Software\Rozorav\rozorav as DWORD values.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kcore {

// The top-left corner the window had when it last closed in its normal state;
// nullopt when none was stored or when that place is off every monitor now.
std::optional<POINT> rememberedPlace();

// Stores `topLeft` (screen pixels, negative ones included) for the next run.
void rememberPlace(POINT topLeft);

// The file type index last chosen with the offered types `types` (GBK, the
// dialog's ";;"-joined list); nullopt when none was stored.
std::optional<int64_t> storedTypeIndex(std::string_view types);

// Stores `index` (0 or more) as the one chosen with the offered types `types`.
void storeTypeIndex(std::string_view types, int64_t index);

// Moves the settings to another key under HKCU (tests use a private one); an
// empty key restores Software\Rozorav\rozorav.
void setSettingsKey(std::wstring key);

} // namespace kcore
