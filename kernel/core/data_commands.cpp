// The file and byte-buffer commands.
#include "kc_values.h"
#include "kernel/core/blocks.h"
#include "kernel/core/buffer_commands.h"
#include "kernel/core/command_bodies.h"
#include "kernel/core/file_io.h"

namespace kcore::commands {
namespace {

using rozorav::values::integer;

// A failure whose reason is already GBK, as the file code gives it.
int32_t failedWithGbk(kc_value *result, std::string_view reasonGbk) {
    *result = rozorav::values::text(newText(reasonGbk));
    return KC_FAILED;
}

// A new buffer as the result; null means memory was short.
int32_t bufferOrShortOfMemory(kc_buffer *b, kc_value *result) {
    // Every null buffer handed in by the three commands below is reported as memory being short,
    // whatever made the helper return null.
    if (!b)
        return commandFailed(result, KernelText::OutOfMemory);
    *result = rozorav::values::buffer(b);
    return KC_OK;
}

} // namespace

int32_t readFile(const Args &args, kc_value *result) {
    // The reason from readWholeFile is already GBK, so it becomes the result text unconverted; on
    // success the buffer, null for an empty file, is the result.
    FileResult r = readWholeFile(args.text(0));
    if (!r.ok)
        return failedWithGbk(result, r.reason);
    *result = rozorav::values::buffer(r.buffer);
    return KC_OK;
}

int32_t writeFile(const Args &args, kc_value *result) {
    // The second argument's bytes become the whole file; success gives the integer 1 as the
    // result.
    FileResult r = writeWholeFile(args.text(0), args.buffer(1));
    if (!r.ok)
        return failedWithGbk(result, r.reason);
    *result = integer(1);
    return KC_OK;
}

int32_t bufferLength(const Args &args, kc_value *result) {
    // A null buffer argument counts as length zero.
    const kc_buffer *b = args.buffer(0);
    *result = integer(b ? static_cast<int64_t>(b->size) : 0);
    return KC_OK;
}

int32_t leftPart(const Args &args, kc_value *result) {
    return bufferOrShortOfMemory(kcore::leftPart(args.buffer(0), args.integer(1)), result);
}

int32_t rightPart(const Args &args, kc_value *result) {
    return bufferOrShortOfMemory(kcore::rightPart(args.buffer(0), args.integer(1)), result);
}

int32_t textToBuffer(const Args &args, kc_value *result) {
    return bufferOrShortOfMemory(kcore::textToBuffer(args.text(0)), result);
}

int32_t splitBuffer(const Args &args, kc_value *result) {
    // split gives a new list of buffers; a null list is reported as memory being short.
    kc_buffer_list *list = split(args.buffer(0), args.buffer(1));
    if (!list)
        return commandFailed(result, KernelText::OutOfMemory);
    *result = rozorav::values::list(list);
    return KC_OK;
}

} // namespace kcore::commands
