// How a job shows its progress: the command-line tool on its terminal, the
// window in its progress strip. The job calls it from its own thread.
#pragma once

#include "strong/byte_stream.h"

#include <string>

namespace rozorav::jobs {

class JobProgress {
  public:
    virtual ~JobProgress() = default;
    // Work on the file `name` (as the user gave it) starts.
    virtual void startFile(std::string name) = 0;
    // The callback for the strong format's reader and writer.
    virtual protect::strong::Progress callback() = 0;
    // The file is done: whatever shows its progress goes away.
    virtual void clear() = 0;
};

// Shows nothing.
class NoProgress : public JobProgress {
  public:
    void startFile(std::string) override {}
    protect::strong::Progress callback() override { return {}; }
    void clear() override {}
};

} // namespace rozorav::jobs
