// The job engine in the window: its runs go off the window's thread with the
// progress strip showing, paths cross between the kernel's GB18030 and the
// file system's UTF-8, and each failure becomes the window's own text.
#pragma once

#include "file_job.h"
#include "job_error.h"
#include "job_progress.h"

#include "strong/keyring.h"

#include <functional>
#include <optional>
#include <string>

namespace rozorav {

// The costs new files are sealed with. Only tests change them.
protect::strong::KdfParams sealingKdf();
void setSealingKdfForTests(protect::strong::KdfParams params);

// A path or name in GB18030 as the file system's bytes (UTF-8), and back.
std::string fileSystemPath(const std::string &gb18030);
std::string fromFileSystem(const std::string &utf8);

// The engine's settings for the window: Chinese texts, UTF-8 paths, the
// sealing costs; `replace` when the user has already agreed to replace.
jobs::RunSettings windowRunSettings(bool legacy, bool replace);

// Shows a job's progress in the window's strip while runInJob() runs it.
class StripProgress : public jobs::JobProgress {
  public:
    void startFile(std::string) override {}
    protect::strong::Progress callback() override;
    void clear() override {}

  private:
    friend std::optional<jobs::JobError> runInJob(StripProgress &,
                                                  const std::function<void()> &);
    const std::function<void(uint64_t, uint64_t)> *report_ = nullptr;
};

// Runs `work` off the window's thread and returns once it has ended; what it
// threw (a JobError, or running out of memory) comes back as the failure.
// `work` calls no kernel service.
std::optional<jobs::JobError> runInJob(StripProgress &progress, const std::function<void()> &work);

// The window's text (GBK) for `failure`: its own where it has one, else the
// engine's message.
std::string windowMessage(const jobs::JobError &failure);

// Shows windowMessage() in a message box.
void tell(const jobs::JobError &failure);

// The password box's password (GBK) as the strong format takes it: UTF-8.
std::string strongPassword(std::string_view passwordGbk);

// Why the file at `pathGb18030` cannot be read (GBK), nullopt when it can be
// opened: the path step checks this much and leaves the reading to the step
// that needs the bytes.
std::optional<std::string> whyUnreadable(const std::string &pathGb18030);

// Nullopt when a save to `targetGb18030` may go ahead; the failure when it
// is the file at `inputGb18030` itself (by identity, whatever its name), or
// something that is never replaced.
std::optional<jobs::JobError> refusedTarget(const std::string &inputGb18030,
                                            const std::string &targetGb18030);

} // namespace rozorav
