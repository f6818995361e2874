// Plain stand-ins for the dialogs, message boxes, job and settings.
#include "stubs_until_windialogs.h"

#include "wide_text.h"

namespace kcore {
namespace {
// True only while runJob's synchronous call to the job is in progress.
bool running = false;
std::optional<POINT> place;
} // namespace

bool chooseFile(HWND, FileDialogState &) {
    return false;
}

int64_t rememberedTypeIndex(std::string_view) {
    return 0;
}

void showMessage(HWND parent, std::string_view gbk) {
    // Text that cannot be converted from GBK is shown as "?".
    const std::wstring text = rozorav::wide::toWide(gbk, rozorav::wide::kGbk).value_or(L"?");
    MessageBoxW(parent, text.c_str(), L"Rozorav", MB_OK);
}

void offerToOpen(HWND parent, std::string_view gbk, std::string_view) {
    showMessage(parent, gbk);
}

int32_t runJob(HWND, kc_job job, void *context) {
    running = true;
    // The job runs on the calling thread with a progress callback that discards every report, so
    // this returns only after the job has ended.
    job(
        context, [](void *, uint64_t, uint64_t) {}, nullptr);
    running = false;
    return KC_OK;
}

bool jobRunning() {
    return running;
}

void setMessageHandler(MessageHandler) {}

// Held only in memory, so each run starts with no remembered place.
std::optional<POINT> rememberedPlace() {
    return place;
}

void rememberPlace(POINT topLeft) {
    place = topLeft;
}

POINT onAScreen(POINT wanted, POINT fallback) {
    return MonitorFromPoint(POINT{wanted.x + 30, wanted.y + 12}, MONITOR_DEFAULTTONULL) ? wanted
                                                                                        : fallback;
}

} // namespace kcore
