#include "win_layer.h"

#include "wide_text.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>

namespace rozorav::win {

std::size_t moduleFileName(PathBuffer &path) {
    path.clear();
    // The call says nothing of the length it needed: grow until the path fits
    // with room to spare.
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return 0;
        if (length < buffer.size()) {
            buffer.resize(length);
            break;
        }
        if (buffer.size() >= 0x8000)
            return 0;
        buffer.resize(buffer.size() * 2);
    }
    std::optional<std::string> bytes = wide::pathFromWide(buffer);
    if (!bytes)
        return 0;
    path = std::move(*bytes);
    return path.size();
}

LibraryHandle loadLibrary(const char *path) {
    const std::optional<std::wstring> wide = wide::pathToWide(path);
    if (!wide || wide->empty())
        return nullptr;
    // A relative name is made whole against the current folder, so that the
    // system's search path never comes into it and the library's own folder
    // is searched first for what it needs.
    const DWORD needed = GetFullPathNameW(wide->c_str(), 0, nullptr, nullptr);
    if (needed == 0)
        return nullptr;
    std::wstring full(needed, L'\0');
    const DWORD length = GetFullPathNameW(wide->c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed)
        return nullptr;
    full.resize(length);
    // A library that cannot be loaded is reported by our own message, not by
    // a system dialog.
    DWORD previousMode = 0;
    const BOOL quiet =
        SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previousMode);
    HMODULE library = LoadLibraryExW(full.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (quiet)
        SetThreadErrorMode(previousMode, nullptr);
    return library;
}

void *findExport(LibraryHandle library, const char *name) {
    const FARPROC address = GetProcAddress(static_cast<HMODULE>(library), name);
    void *object = nullptr;
    static_assert(sizeof object == sizeof address);
    std::memcpy(&object, &address, sizeof object);
    return object;
}

void freeLibrary(LibraryHandle library) {
    FreeLibrary(static_cast<HMODULE>(library));
}

void exitProcess(int code) {
    // The C runtime's exit flushes the streams, then ends the process with
    // ExitProcess, which gives each library its clean-up.
    std::exit(code);
}

} // namespace rozorav::win
