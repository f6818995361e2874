// Standard input and output as the streams that "-" names: protect reads its
// input from the one, restore writes its output to the other, as it goes.
#pragma once

#include "file_job.h"
#include "job_messages.h"

#include "strong/byte_stream.h"

#include <cstdint>
#include <optional>
#include <span>

namespace rozorav::cli {

using namespace rozorav::jobs;

// Standard input, read as it comes. Its size is known when it is a regular
// file (redirected with <), for the progress line.
class StandardInput : public protect::strong::ByteSource {
  public:
    StandardInput();
    std::optional<size_t> read(std::span<uint8_t> into) override;
    std::optional<uint64_t> size() const override { return size_; }

  private:
    std::optional<uint64_t> size_;
};

// Standard output, written through at once; a failure names it and its cause.
class StandardOutput : public OutputStream {
  public:
    explicit StandardOutput(Language language) : language_(language) {}
    void write(std::span<const uint8_t> bytes) override;

  private:
    Language language_;
};

} // namespace rozorav::cli
