/*
 * Keeps the window's position and the chosen file-type index per offered-types text as DWORD
 * values in the current user's registry. Every read and write builds its key from settingsKey()
 * plus a group name; reads return nullopt on any failure and writes ignore failure. Type choices
 * are keyed by a hash of the types text, so any characters map to a valid value name.
 */
#include "kernel/win32/settings.h"
#include "kernel/core/window_policy.h"

#include "kernel/win32/placement.h"

#include <sodium.h>

namespace kcore {
namespace {

// The policy's names are ASCII.
std::wstring widen(std::string_view ascii) {
    return std::wstring(ascii.begin(), ascii.end());
}

std::wstring defaultKey() {
    return L"Software\\" + widen(policy::kSettingsOwner) + L"\\" + widen(policy::kSettingsProgram);
}

// One shared root: setSettingsKey changes where every later read and write goes.
std::wstring &settingsKey() {
    static std::wstring key = defaultKey();
    return key;
}

std::wstring keyOf(std::string_view group) {
    return settingsKey() + L"\\" + widen(group);
}

std::optional<DWORD> readValue(std::string_view group, const std::wstring &name) {
    DWORD value = 0;
    DWORD size = sizeof value;
    // RRF_RT_REG_DWORD accepts only DWORD data, so a missing value or one of another type gives
    // nullopt.
    if (RegGetValueW(HKEY_CURRENT_USER, keyOf(group).c_str(), name.c_str(), RRF_RT_REG_DWORD,
                     nullptr, &value, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

void writeValue(std::string_view group, const std::wstring &name, DWORD value) {
    // Forgetting a choice is harmless: a failed write is not reported.
    RegSetKeyValueW(HKEY_CURRENT_USER, keyOf(group).c_str(), name.c_str(), REG_DWORD, &value,
                    sizeof value);
}

// One value name per offered-types text, whatever characters it holds.
std::wstring typeIndexName(std::string_view types) {
    // A 20-byte generic hash gives 40 hex digits after the prefix. If the library cannot
    // initialise, the empty name makes both callers skip the registry.
    unsigned char digest[20];
    if (sodium_init() < 0)
        return {};
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char *>(types.data()),
                       types.size(), nullptr, 0);
    char hex[sizeof digest * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    std::wstring name = widen(policy::kTypeIndexPrefix);
    for (const char *c = hex; *c; ++c)
        name += static_cast<wchar_t>(*c);
    return name;
}

} // namespace

std::optional<POINT> rememberedPlace() {
    const auto x = readValue(policy::kWindowGroup, L"x");
    const auto y = readValue(policy::kWindowGroup, L"y");
    if (!x || !y)
        return std::nullopt;
    // Reading through int32_t restores negative coordinates: a stored 0xFFFFFF38 comes back as
    // -200.
    const POINT stored{static_cast<LONG>(static_cast<int32_t>(*x)),
                       static_cast<LONG>(static_cast<int32_t>(*y))};
    if (!grippable(stored))
        return std::nullopt;
    return stored;
}

void rememberPlace(POINT topLeft) {
    writeValue(policy::kWindowGroup, L"x", static_cast<DWORD>(static_cast<int32_t>(topLeft.x)));
    writeValue(policy::kWindowGroup, L"y", static_cast<DWORD>(static_cast<int32_t>(topLeft.y)));
}

std::optional<int64_t> storedTypeIndex(std::string_view types) {
    const std::wstring name = typeIndexName(types);
    if (name.empty())
        return std::nullopt;
    const auto value = readValue(policy::kDialogsGroup, name);
    // Negative values are rejected, matching storeTypeIndex, which writes only 0..INT32_MAX.
    if (!value || static_cast<int32_t>(*value) < 0)
        return std::nullopt;
    return static_cast<int64_t>(*value);
}

void storeTypeIndex(std::string_view types, int64_t index) {
    const std::wstring name = typeIndexName(types);
    if (!name.empty() && index >= 0 && index <= INT32_MAX)
        writeValue(policy::kDialogsGroup, name, static_cast<DWORD>(index));
}

void setSettingsKey(std::wstring key) {
    // An empty key falls back to the default root.
    settingsKey() = key.empty() ? defaultKey() : std::move(key);
}

} // namespace kcore
