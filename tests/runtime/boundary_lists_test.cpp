// The property and command numbers generated from their lists are the ones
// published to programs: a renumbered or reordered entry fails here.
#include "kcore_abi.h"

#include <gtest/gtest.h>

#include <iterator>
#include <span>

namespace {

// Pairs the number generated from a list with the number programs rely on, under a name for the
// trace.
struct Numbered {
    const char *name;
    int32_t generated;
    int32_t published;
};

// Property numbers expected to run from 1 to 13 in this order.
constexpr Numbered kProperties[] = {
    {"LEFT", KC_PROP_LEFT, 1},
    {"TOP", KC_PROP_TOP, 2},
    {"WIDTH", KC_PROP_WIDTH, 3},
    {"HEIGHT", KC_PROP_HEIGHT, 4},
    {"TEXT", KC_PROP_TEXT, 5},
    {"BACK_COLOUR", KC_PROP_BACK_COLOUR, 6},
    {"WINDOW_STATE", KC_PROP_WINDOW_STATE, 7},
    {"DIALOG_MODE", KC_PROP_DIALOG_MODE, 8},
    {"FILE_NAME", KC_PROP_FILE_NAME, 9},
    {"FILE_TYPES", KC_PROP_FILE_TYPES, 10},
    {"FILE_TYPE_INDEX", KC_PROP_FILE_TYPE_INDEX, 11},
    {"PROPOSED_NAME", KC_PROP_PROPOSED_NAME, 12},
    {"SECRET", KC_PROP_SECRET, 13},
};

constexpr Numbered kCommands[] = {
    {"READ_FILE", KC_CMD_READ_FILE, 1},
    {"WRITE_FILE", KC_CMD_WRITE_FILE, 2},
    {"BUFFER_LENGTH", KC_CMD_BUFFER_LENGTH, 3},
    {"LEFT_PART", KC_CMD_LEFT_PART, 4},
    {"RIGHT_PART", KC_CMD_RIGHT_PART, 5},
    {"TEXT_TO_BUFFER", KC_CMD_TEXT_TO_BUFFER, 6},
    {"SPLIT_BUFFER", KC_CMD_SPLIT_BUFFER, 7},
    {"MESSAGE_BOX", KC_CMD_MESSAGE_BOX, 8},
    {"COLOUR", KC_CMD_COLOUR, 9},
    {"SHOW_DIALOG", KC_CMD_SHOW_DIALOG, 10},
    {"CLOSE_WINDOW", KC_CMD_CLOSE_WINDOW, 11},
    {"SEED_RANDOM", KC_CMD_SEED_RANDOM, 12},
    {"RANDOM_INTEGER", KC_CMD_RANDOM_INTEGER, 13},
    {"DROPPED_FILES", KC_CMD_DROPPED_FILES, 14},
    {"POPUP_MENU", KC_CMD_POPUP_MENU, 15},
    {"VIEW_FILE", KC_CMD_VIEW_FILE, 16},
};

// SCOPED_TRACE puts the entry's name on any failure, so a renumbered entry is named.
TEST(BoundaryLists, KeepThePublishedNumbers) {
    for (const auto &list :
         {std::span<const Numbered>(kProperties), std::span<const Numbered>(kCommands)})
        for (const Numbered &n : list) {
            SCOPED_TRACE(n.name);
            EXPECT_EQ(n.generated, n.published);
        }
}

// Each list entry expands to "+1" after a leading 0, so the sum is the entry count; comparing it
// with the tables above fails when an entry is added to a list but not here, or dropped.
TEST(BoundaryLists, HoldEveryEntryOnce) {
// The parameter counts must match the list entries, seven for properties and six for commands, or
// the expansion does not compile.
#define COUNT_PROPERTY(number, name, kind, low, high, kept, contract) +1
#define COUNT_COMMAND(number, name, body, kinds, doing, contract) +1
    EXPECT_EQ(0 KC_PROPERTY_LIST(COUNT_PROPERTY), int(std::size(kProperties)));
    EXPECT_EQ(0 KC_COMMAND_LIST(COUNT_COMMAND), int(std::size(kCommands)));
#undef COUNT_PROPERTY
#undef COUNT_COMMAND
}

} // namespace
