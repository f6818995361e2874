/*
 * Builds one row per entry of the command list by expanding the list with a row macro. Each row
 * pairs a command number with its argument kinds and a pointer to the matching member of
 * CommandBodies. runCommand finds the row by linear search, checks the body and the arguments, and
 * calls the body through that member pointer on the caller's own bodies, so every caller shares
 * the table.
 */
#include "kernel/core/command_table.h"

#include <algorithm>
#include <iterator>

namespace kcore {
namespace {

struct Row {
    int32_t number;
    ArgKinds args;
    CommandBody CommandBodies::*body;
};

#define KCORE_KINDS(first, second, third)                                                          \
    ArgKinds {                                                                                     \
        Arg::first, Arg::second, Arg::third                                                        \
    }
#define KCORE_ROW(number, name, body, kinds, doing, contract)                                      \
    Row{KC_CMD_##name, KCORE_KINDS kinds, &CommandBodies::body},
const Row kRows[] = {KC_COMMAND_LIST(KCORE_ROW)};
#undef KCORE_ROW
#undef KCORE_KINDS

const Row *rowNumbered(int32_t number) {
    auto r = std::find_if(std::begin(kRows), std::end(kRows),
                          [number](const Row &row) { return row.number == number; });
    return r == std::end(kRows) ? nullptr : r;
}

} // namespace

int32_t runCommand(const CommandBodies &bodies, IsDialog isDialog, int32_t number,
                   const kc_value *args, uint32_t count, kc_value *result) {
    if (!result)
        return KC_BAD_CALL;
    *result = kc_value{};
    const Row *row = rowNumbered(number);
    // A null body slot in `bodies` is refused just like an unknown command number.
    if (!row || !(bodies.*row->body) || !argumentsFit(row->args, args, count, isDialog))
        return KC_BAD_CALL;
    return (bodies.*row->body)(Args(args, count), result);
}

const ArgKinds *argumentKinds(int32_t number) {
    const Row *row = rowNumbered(number);
    return row ? &row->args : nullptr;
}

} // namespace kcore
