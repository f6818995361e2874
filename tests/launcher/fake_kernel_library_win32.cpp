// A stand-in for the kernel library on Windows, built three ways (FAKE_KIND):
//   1 valid   - GetStartUp hands out a start routine that reports and returns
//   2 bare    - no GetStartUp export at all
//   3 refuse  - GetStartUp answers 0
// Each step is told on standard error, unbuffered, so a test sees the order of
// loading, start-up, unloading and the launcher's own message.

#include "kcore_abi.h"

#include "wide_text.h"

#include <windows.h>

#include <cstring>
#include <string>

#if FAKE_KIND == 1
#define FAKE_NAME "valid"
#elif FAKE_KIND == 2
#define FAKE_NAME "bare"
#elif FAKE_KIND == 3
#define FAKE_NAME "refuse"
#else
#error "FAKE_KIND must be 1, 2 or 3"
#endif

namespace {

void tell(const std::string &what) {
    const std::string line = "[fake " FAKE_NAME "] " + what + "\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), line.data(), static_cast<DWORD>(line.size()),
              &written, nullptr);
}

// The path this library was loaded from, as the launcher's layer holds paths.
std::string ownPath(HINSTANCE self) {
    wchar_t path[4096];
    const DWORD length = GetModuleFileNameW(self, path, 4096);
    return rozorav::wide::pathFromWide(std::wstring_view(path, length)).value_or("?");
}

#if FAKE_KIND == 1
void startProgram(const void *program) {
    const bool image = program && std::memcmp(program, "WJ\0\0", 4) == 0;
    tell(std::string("started with ") + (image ? "the program image" : "something else"));
}
#endif

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH)
        tell("loaded from " + ownPath(self));
    else if (reason == DLL_PROCESS_DETACH)
        tell("unloaded");
    return TRUE;
}

#if FAKE_KIND != 2
extern "C" __declspec(dllexport) kc_start_routine GetStartUp(int32_t key) {
    tell("asked with " + std::to_string(key));
#if FAKE_KIND == 1
    return key == KC_STARTUP_KEY ? &startProgram : nullptr;
#else
    return nullptr;
#endif
}
#endif
