// The modal parts and settings the window uses: the common file dialog,
// message boxes, the background job and the remembered place.
#pragma once

#include "kcore_abi.h"

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kcore {

// A common dialog unit's state: texts GBK, paths GB18030.
struct FileDialogState {
    int64_t mode = 0;
    std::string fileName;
    std::string fileTypes;
    int64_t typeIndex = 0;
    std::string proposedName;
};

// False when cancelled; on confirmation sets fileName and typeIndex.
bool chooseFile(HWND parent, FileDialogState &dialog);
// The type index chosen last time with these offered types; 0 when never.
int64_t rememberedTypeIndex(std::string_view types);

void showMessage(HWND parent, std::string_view gbk);
void offerToOpen(HWND parent, std::string_view gbk, std::string_view pathGb18030);

// Runs the job on a worker thread while the window's messages keep running.
int32_t runJob(HWND window, kc_job job, void *context);
bool jobRunning();
// What the job's wait does with each message: the window loop's own step.
using MessageHandler = void (*)(const MSG &);
void setMessageHandler(MessageHandler handler);

// Where the window was last closed, if stored.
std::optional<POINT> rememberedPlace();
void rememberPlace(POINT topLeft);
// `wanted` when a monitor shows its title bar (30 right, 12 down), else `fallback`.
POINT onAScreen(POINT wanted, POINT fallback);

} // namespace kcore
