// Program-side access to the kernel library: typed calls over the service
// table, and owners for the texts, buffers and lists it hands back.
#pragma once

#include "kcore_abi.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace rozorav {

// The program's service slots; the kernel library fills them before the start
// routine runs (tests fill them with a fake kernel).
extern kc_services services;

// Owns one block that the kernel handed out and releases it exactly once.
template <typename T> class Owned {
  public:
    Owned() = default;
    explicit Owned(const T *block) : block_(block) {}
    Owned(Owned &&other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
    Owned &operator=(Owned &&other) noexcept {
        if (this != &other) {
            reset();
            block_ = std::exchange(other.block_, nullptr);
        }
        return *this;
    }
    Owned(const Owned &) = delete;
    Owned &operator=(const Owned &) = delete;
    ~Owned() { reset(); }

    const T *get() const { return block_; }
    // Gives up ownership; the caller must release the block.
    const T *take() { return std::exchange(block_, nullptr); }
    void reset() {
        if (block_)
            services.release(block_);
        block_ = nullptr;
    }

  private:
    const T *block_ = nullptr;
};

// A GBK text; null reads as the empty text.
class Text : public Owned<char> {
  public:
    using Owned::Owned;
    std::string_view view() const { return get() ? std::string_view(get()) : std::string_view(); }
    const char *c_str() const { return get() ? get() : ""; }
    bool operator==(std::string_view other) const { return view() == other; }
};

// A byte buffer; null reads as the empty buffer.
class Buffer : public Owned<kc_buffer> {
  public:
    using Owned::Owned;
    uint64_t size() const { return get() ? get()->size : 0; }
    std::span<const uint8_t> bytes() const {
        return get() && get()->size ? std::span<const uint8_t>(get()->data, get()->size)
                                    : std::span<const uint8_t>();
    }
};

// A list of buffers; the list and its buffers are released together.
class BufferList : public Owned<kc_buffer_list> {
  public:
    using Owned::Owned;
    uint64_t count() const { return get() ? get()->count : 0; }
    const kc_buffer *at(uint64_t i) const { return get()->items[i]; }
};

// The outcome of a call that can fail: a failure carries the reason, GBK.
template <typename T> struct Outcome {
    T value{};
    bool ok = true;
    std::string reason;
};

// Every call below looks at the status it gets back. KC_FAILED of a call that
// returns an Outcome reaches the caller as a failed Outcome. Any other status
// but KC_OK - a refused call (KC_BAD_CALL, a fault in the program), or the
// failure of a call that has no Outcome to carry it (memory too short to cut
// a buffer) - is told on standard error and ends the program through the
// runtime-error service (code 2).
namespace kernel {

// Argument builders for commands.
kc_value integer(int64_t v);
kc_value text(const char *gbk);
kc_value buffer(const kc_buffer *b);
kc_value control(uint32_t id);
kc_value absent();

// Properties of the main window's units (the window's own unit or a control).
int64_t readInteger(uint32_t unit, kc_property property);
Outcome<Text> readText(uint32_t unit, kc_property property);
void writeInteger(uint32_t unit, kc_property property, int64_t value);
void writeText(uint32_t unit, kc_property property, const char *gbk);

Outcome<Buffer> readFile(const char *path);
Outcome<bool> writeFile(const char *path, const kc_buffer *content);
uint64_t bufferLength(const kc_buffer *b);
Buffer leftPart(const kc_buffer *b, int64_t n);
Buffer rightPart(const kc_buffer *b, int64_t n);
Buffer textToBuffer(const char *gbk);
BufferList split(const kc_buffer *b, const kc_buffer *separator);
// The paths (GB18030 bytes) of the drop being handled; empty outside a drop.
BufferList droppedFiles();
void messageBox(const char *gbk);
// Shows `gbk` and offers to open the file at `path` or its folder.
void offerToOpen(const char *gbk, const char *path);
// Shows `gbk` with OK and a second button reading `choiceGbk`; true when
// that button was chosen.
bool offerChoice(const char *gbk, const char *choiceGbk);
// Shows `items` (GBK, one a line) as a menu at the pointer: the number of the
// item chosen, from 1, or 0 when none was.
int64_t popupMenu(const char *items);
// Starts the viewer on the file at `path` (GB18030) without waiting for it;
// a failure carries the reason (GBK).
Outcome<bool> viewFile(const char *path);
uint32_t colour(int red, int green, int blue);
bool showDialog(uint32_t dialog);
void closeWindow(uint32_t window);
void seedRandom();
int64_t randomInteger(int64_t low, int64_t high);

// Runs `work` off the window's thread (the run_job service) and returns once
// it has ended; the window keeps painting and shows the progress that `work`
// reports through its argument (done, whole; 0 when unknown), which it may
// call from its own thread. `work` calls no kernel service.
using ProgressReport = std::function<void(uint64_t done, uint64_t total)>;
void runJob(const std::function<void(const ProgressReport &)> &work);

// The program's own joins: absent inputs count as empty.
Text joinTexts(std::initializer_list<std::string_view> parts);
// Fails only when the joined buffer cannot be held in memory.
Outcome<Buffer> joinBuffers(std::initializer_list<const kc_buffer *> parts);

} // namespace kernel
} // namespace rozorav
