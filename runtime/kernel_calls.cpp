/*
 * Wraps each kernel service in a typed call. Arguments are packed as kc_value, the command or
 * property service runs against the start-up window, and the returned status decides the path.
 * KC_OK hands the result to the caller, usually inside an owner that releases the block once.
 * KC_FAILED becomes a failed Outcome only in calls that return one. Any other status, and any
 * failure in a call without an Outcome, goes through cannotGoOn and ends the process. The two
 * joins take their blocks from the kernel's allocator, so the same release service can free them.
 */
#include "kernel_calls.h"

#include "kc_values.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace rozorav {

// Value-initialised, so every slot starts null until it is filled; each call in this file goes
// through these slots.
kc_services services{};

namespace kernel {
namespace {

// The window every handler works on: the start-up window.
constexpr uint32_t kWindow = KC_MAIN_WINDOW;

// The reason's block passes into a Text owner, so it is copied and then released here. A result of
// any other tag gives the empty string, which the callers print or store as no reason.
std::string takeReason(const kc_value &result) {
    if (result.tag != KC_TEXT)
        return {};
    Text reason(result.as.text);
    return std::string(reason.view());
}

// A status the program cannot go on from: KC_BAD_CALL is a fault in the
// program, and the failure of a call that has no way to report one leaves it
// without the result it needs. Told on standard error, then the runtime-error
// path ends the process.
[[noreturn]] void cannotGoOn(const char *call, int32_t status, const kc_value &result) {
    const std::string reason = takeReason(result); // GBK, as the kernel gave it
    // Example: a refused call with no text reason prints "refused <what it was doing> (status N)"
    // and nothing after the status.
    std::fprintf(stderr, "rozorav: the kernel library %s %s (status %d)%s%s\n",
                 status == KC_BAD_CALL ? "refused" : "failed", call, status,
                 reason.empty() ? "" : ": ", reason.c_str());
    // Exit code 2 is the code used for every status that ends the program.
    services.runtime_error(2);
    std::abort(); // runtime_error does not return
}

// For calls that have no Outcome: every status but KC_OK, KC_FAILED included, ends the program.
void requireOk(const char *call, int32_t status, const kc_value &result) {
    if (status != KC_OK)
        cannotGoOn(call, status, result);
}

// KC_FAILED reaches the caller as a failed outcome; any other status but
// KC_OK ends the program. True when the call failed.
template <typename T>
bool failed(const char *call, int32_t status, const kc_value &result, Outcome<T> *o) {
    if (status == KC_OK)
        return false;
    if (status != KC_FAILED)
        cannotGoOn(call, status, result);
    // The Outcome's value is left as it was, so each caller decides what a failure holds.
    o->ok = false;
    o->reason = takeReason(result);
    return true;
}

// What the program was doing when it ran `command`, from the command list.
const char *doing(kc_command command) {
    // The command list expands into one case per command, each returning its own text. The return
    // after the switch covers values outside the list.
    switch (command) {
#define ROZORAV_DOING(number, name, body, kinds, doing, contract)                                  \
    case KC_CMD_##name:                                                                            \
        return doing;
        KC_COMMAND_LIST(ROZORAV_DOING)
#undef ROZORAV_DOING
    }
    return "running a command";
}

struct Ran {
    int32_t status;
    kc_value result;
};

Ran run(kc_command command, std::initializer_list<kc_value> args) {
    // The result starts as a default kc_value, so a command that writes no result leaves a value
    // whose tag matches none of the checks below.
    Ran r{KC_OK, kc_value{}};
    r.status =
        services.command(command, args.begin(), static_cast<uint32_t>(args.size()), &r.result);
    return r;
}

// A command that succeeds in a correct program that has memory to spare.
kc_value runOrEnd(kc_command command, std::initializer_list<kc_value> args) {
    Ran r = run(command, args);
    requireOk(doing(command), r.status, r.result);
    return r.result;
}

// Takes ownership only when the tag says the result is a buffer. Any other tag gives the empty
// Buffer, whose size() is 0.
Buffer bufferResult(const kc_value &r) {
    return r.tag == KC_BUFFER ? Buffer(r.as.buffer) : Buffer();
}

} // namespace

kc_value integer(int64_t v) {
    return values::integer(v);
}
kc_value text(const char *gbk) {
    return values::text(gbk);
}
kc_value buffer(const kc_buffer *b) {
    return values::buffer(b);
}
kc_value control(uint32_t id) {
    return values::control(id);
}
kc_value absent() {
    return values::absent();
}

int64_t readInteger(uint32_t unit, kc_property property) {
    kc_value out = absent();
    requireOk("reading an integer property", services.read_property(kWindow, unit, property, &out),
              out);
    // A result of any other tag reads as 0.
    return out.tag == KC_INTEGER ? out.as.integer : 0;
}

Outcome<Text> readText(uint32_t unit, kc_property property) {
    kc_value out = absent();
    Outcome<Text> o;
    // Only KC_FAILED returns a failed Outcome. A KC_OK result that is not text leaves the value as
    // the empty Text with ok still true.
    if (failed("reading a text property", services.read_property(kWindow, unit, property, &out),
               out, &o))
        return o;
    if (out.tag == KC_TEXT)
        o.value = Text(out.as.text);
    return o;
}

void writeInteger(uint32_t unit, kc_property property, int64_t value) {
    kc_value v = integer(value);
    // absent() stands in the reason's place, so a failing write prints no reason.
    requireOk("writing an integer property", services.write_property(kWindow, unit, property, &v),
              absent());
}

void writeText(uint32_t unit, kc_property property, const char *gbk) {
    kc_value v = text(gbk);
    requireOk("writing a text property", services.write_property(kWindow, unit, property, &v),
              absent());
}

Outcome<Buffer> readFile(const char *path) {
    Ran r = run(KC_CMD_READ_FILE, {text(path)});
    Outcome<Buffer> o;
    // On failure the value stays the empty Buffer and the reason holds the kernel's text.
    if (!failed(doing(KC_CMD_READ_FILE), r.status, r.result, &o))
        o.value = bufferResult(r.result);
    return o;
}

Outcome<bool> writeFile(const char *path, const kc_buffer *content) {
    Ran r = run(KC_CMD_WRITE_FILE, {text(path), buffer(content)});
    Outcome<bool> o;
    // The value mirrors ok: true on success, false once failed has stored the reason.
    o.value = !failed(doing(KC_CMD_WRITE_FILE), r.status, r.result, &o);
    return o;
}

uint64_t bufferLength(const kc_buffer *b) {
    kc_value r = runOrEnd(KC_CMD_BUFFER_LENGTH, {buffer(b)});
    return r.tag == KC_INTEGER ? static_cast<uint64_t>(r.as.integer) : 0;
}

Buffer leftPart(const kc_buffer *b, int64_t n) {
    return bufferResult(runOrEnd(KC_CMD_LEFT_PART, {buffer(b), integer(n)}));
}

Buffer rightPart(const kc_buffer *b, int64_t n) {
    return bufferResult(runOrEnd(KC_CMD_RIGHT_PART, {buffer(b), integer(n)}));
}

Buffer textToBuffer(const char *gbk) {
    return bufferResult(runOrEnd(KC_CMD_TEXT_TO_BUFFER, {text(gbk)}));
}

BufferList split(const kc_buffer *b, const kc_buffer *separator) {
    kc_value r = runOrEnd(KC_CMD_SPLIT_BUFFER, {buffer(b), buffer(separator), absent()});
    return r.tag == KC_LIST ? BufferList(r.as.list) : BufferList();
}

BufferList droppedFiles() {
    kc_value r = runOrEnd(KC_CMD_DROPPED_FILES, {});
    return r.tag == KC_LIST ? BufferList(r.as.list) : BufferList();
}

void messageBox(const char *gbk) {
    runOrEnd(KC_CMD_MESSAGE_BOX, {text(gbk), integer(KC_BOX_PLAIN), absent()});
}

void offerToOpen(const char *gbk, const char *path) {
    runOrEnd(KC_CMD_MESSAGE_BOX, {text(gbk), integer(KC_BOX_OFFER_OPEN), text(path)});
}

bool offerChoice(const char *gbk, const char *choiceGbk) {
    kc_value r =
        runOrEnd(KC_CMD_MESSAGE_BOX, {text(gbk), integer(KC_BOX_OFFER_CHOICE), text(choiceGbk)});
    // True only for an integer result equal to 2. Any other tag or number reads as not chosen.
    return r.tag == KC_INTEGER && r.as.integer == 2;
}

int64_t popupMenu(const char *items) {
    kc_value r = runOrEnd(KC_CMD_POPUP_MENU, {text(items)});
    // A result of any other tag reads as 0, the same as no item chosen.
    return r.tag == KC_INTEGER ? r.as.integer : 0;
}

Outcome<bool> viewFile(const char *path) {
    Ran r = run(KC_CMD_VIEW_FILE, {text(path)});
    Outcome<bool> o;
    o.value = !failed(doing(KC_CMD_VIEW_FILE), r.status, r.result, &o);
    return o;
}

uint32_t colour(int red, int green, int blue) {
    kc_value r = runOrEnd(KC_CMD_COLOUR, {integer(red), integer(green), integer(blue)});
    return r.tag == KC_INTEGER ? static_cast<uint32_t>(r.as.integer) : 0;
}

bool showDialog(uint32_t dialog) {
    kc_value r = runOrEnd(KC_CMD_SHOW_DIALOG, {control(dialog)});
    return r.tag == KC_INTEGER && r.as.integer == 1;
}

void closeWindow(uint32_t window) {
    runOrEnd(KC_CMD_CLOSE_WINDOW, {control(window), absent()});
}

void seedRandom() {
    runOrEnd(KC_CMD_SEED_RANDOM, {absent()});
}

int64_t randomInteger(int64_t low, int64_t high) {
    kc_value r = runOrEnd(KC_CMD_RANDOM_INTEGER, {integer(low), integer(high)});
    // A non-integer result falls back to low.
    return r.tag == KC_INTEGER ? r.as.integer : low;
}

namespace {
using Work = std::function<void(const ProgressReport &)>;
// Receives the context that runJob passed and reads it back as the std::function. Each progress
// call is forwarded to the service's report callback together with its token.
void runWork(void *context, kc_report_progress report, void *token) {
    const Work &work = *static_cast<const Work *>(context);
    work([report, token](uint64_t done, uint64_t total) { report(token, done, total); });
}
} // namespace

void runJob(const std::function<void(const ProgressReport &)> &work) {
    // &work is valid only for the length of this call, so the service must be done with the
    // context before it returns. The const_cast only fits the void* slot, and runWork reads it
    // back as const.
    requireOk("running a job",
              services.run_job(&runWork, const_cast<void *>(static_cast<const void *>(&work))),
              absent());
}

Text joinTexts(std::initializer_list<std::string_view> parts) {
    uint64_t total = 0;
    for (auto p : parts)
        total += p.size();
    // One extra byte holds the terminator. The block comes from the kernel's allocator so that the
    // Text owner can hand it back through release.
    auto *block = static_cast<char *>(services.allocate(total + 1));
    // When memory runs out the result is the empty Text, which reads the same as an empty join.
    if (!block)
        return Text();
    char *at = block;
    for (auto p : parts) {
        // An empty view may carry a null data pointer, which memcpy must not receive.
        if (!p.empty())
            std::memcpy(at, p.data(), p.size());
        at += p.size();
    }
    *at = '\0';
    return Text(block);
}

Outcome<Buffer> joinBuffers(std::initializer_list<const kc_buffer *> parts) {
    uint64_t total = 0;
    for (auto *p : parts)
        total += p ? p->size : 0;
    Outcome<Buffer> o;
    // Nothing to join: ok stays true and the value is the empty Buffer, with no allocation.
    if (total == 0)
        return o;
    // Header and bytes in one block, so one release frees both.
    auto *block = static_cast<uint8_t *>(services.allocate(sizeof(kc_buffer) + total));
    if (!block) {
        o.ok = false;
        o.reason = "\xC4\xDA\xB4\xE6\xB2\xBB\xD7\xE3"; // 内存不足
        return o;
    }
    // The header sits at the start of the block and data points just past it. For parts of 5 and 3
    // bytes the block is sizeof(kc_buffer) + 8 and size reads 8.
    auto *header = reinterpret_cast<kc_buffer *>(block);
    uint8_t *bytes = block + sizeof(kc_buffer);
    header->size = total;
    header->data = bytes;
    for (auto *p : parts) {
        // Null parts and empty parts are skipped, so the copy position advances only by real
        // bytes.
        if (p && p->size) {
            std::memcpy(bytes, p->data, p->size);
            bytes += p->size;
        }
    }
    o.value = Buffer(header);
    return o;
}

} // namespace kernel
} // namespace rozorav
