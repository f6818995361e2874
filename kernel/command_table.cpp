/*
 * Dispatches a numbered command to its body through one static table whose rows pair each number
 * with the kinds of its three argument positions. runCommand clears the result, finds the row, has
 * argumentsFit check the values and only then calls the body with an Args view. Bodies report
 * failure through commandFailed with a reason text.
 */
#include "command_table.h"

#include "blocks.h"
#include "command_bodies.h"
#include "gbk.h"
#include "kc_values.h"

#include <algorithm>
#include <iterator>

namespace kcore {
namespace {

using A = Arg;

// A new command is one row here and its body.
const Command kCommands[] = {
    {KC_CMD_READ_FILE, {A::Text, A::Nothing, A::Nothing}, &commands::readFile},
    {KC_CMD_WRITE_FILE, {A::Text, A::Buffer, A::Nothing}, &commands::writeFile},
    {KC_CMD_BUFFER_LENGTH, {A::Buffer, A::Nothing, A::Nothing}, &commands::bufferLength},
    {KC_CMD_LEFT_PART, {A::Buffer, A::Integer, A::Nothing}, &commands::leftPart},
    {KC_CMD_RIGHT_PART, {A::Buffer, A::Integer, A::Nothing}, &commands::rightPart},
    {KC_CMD_TEXT_TO_BUFFER, {A::Text, A::Nothing, A::Nothing}, &commands::textToBuffer},
    {KC_CMD_SPLIT_BUFFER, {A::Buffer, A::Buffer, A::Nothing}, &commands::splitBuffer},
    {KC_CMD_MESSAGE_BOX, {A::Text, A::OptionalInteger, A::Text}, &commands::messageBox},
    {KC_CMD_COLOUR, {A::ColourPart, A::ColourPart, A::ColourPart}, &commands::colour},
    {KC_CMD_SHOW_DIALOG, {A::Dialog, A::Nothing, A::Nothing}, &commands::showDialog},
    {KC_CMD_CLOSE_WINDOW, {A::Window, A::Nothing, A::Nothing}, &commands::closeWindow},
    {KC_CMD_SEED_RANDOM, {A::OptionalInteger, A::Nothing, A::Nothing}, &commands::seedRandom},
    {KC_CMD_RANDOM_INTEGER, {A::Integer, A::Integer, A::Nothing}, &commands::randomInteger},
    {KC_CMD_DROPPED_FILES, {A::Nothing, A::Nothing, A::Nothing}, &commands::droppedFiles},
};

// Linear scan of the table. With duplicate numbers the first row wins, and an unknown number gives
// null.
const Command *commandNumbered(int32_t number) {
    auto c = std::find_if(std::begin(kCommands), std::end(kCommands),
                          [number](const Command &entry) { return entry.number == number; });
    return c == std::end(kCommands) ? nullptr : c;
}

} // namespace

int32_t runCommand(int32_t number, const kc_value *args, uint32_t count, kc_value *result) {
    if (!result)
        return KC_BAD_CALL;
    *result = kc_value{};
    const Command *command = commandNumbered(number);
    // Unknown commands and arguments that do not fit share one refusal code, and the body never
    // runs for either.
    if (!command || !argumentsFit(command->args, args, count))
        return KC_BAD_CALL;
    return command->body(Args(args, count), result);
}

int32_t commandFailed(kc_value *result, std::string_view reasonUtf8) {
    // The reason is turned into GBK. A reason that cannot be converted becomes the empty text
    // rather than failing the report itself. The text is a newly allocated block.
    const std::string gbk = rozorav::gbk::fromUtf8(reasonUtf8).value_or("");
    *result = rozorav::values::text(newText(gbk));
    return KC_FAILED;
}

} // namespace kcore
