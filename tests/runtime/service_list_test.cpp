// The service table generated from the one list keeps every slot where the
// kernel and the stored image expect it: a reordered, renumbered or renamed
// entry fails here.
#include "service_slots.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace {

struct Expected {
    uint32_t number;
    const char *name; // null: unused
};

// The fourteen slots in their fixed order, written out.
constexpr Expected kSlots[] = {
    {1, "runtime_error"},
    {2, nullptr},
    {3, nullptr},
    {4, "command"},
    {5, "read_property"},
    {6, "write_property"},
    {7, "allocate"},
    {8, nullptr},
    {9, "release"},
    {10, "exit"},
    {11, "message_loop"},
    {12, "show_startup_window"},
    {13, "register_shutdown"},
    {14, "run_job"},
};

TEST(ServiceList, GivesEachSlotItsNumberNameAndPlace) {
    namespace slots = rozorav::service_slots;
    ASSERT_EQ(slots::count, 14u);
    // The version and size come first (4 bytes each), then one pointer per slot.
    constexpr size_t first = 8;
    for (uint32_t i = 0; i < slots::count; ++i) {
        const Expected &want = kSlots[i];
        const slots::Slot &got = slots::all[i];
        SCOPED_TRACE("slot " + std::to_string(want.number));
        EXPECT_EQ(got.number, want.number);
        EXPECT_EQ(std::string(got.name ? got.name : "(unused)"),
                  std::string(want.name ? want.name : "(unused)"));
        EXPECT_EQ(got.offset, first + (want.number - 1) * sizeof(void *));
        EXPECT_EQ(got.contract != nullptr, want.name != nullptr);
    }
    EXPECT_EQ(sizeof(kc_services), first + 14 * sizeof(void *));
}

TEST(ServiceList, NamesSlotsAndMapsStoredReferences) {
    namespace slots = rozorav::service_slots;
    EXPECT_EQ(slots::command, 4u);
    EXPECT_EQ(slots::register_shutdown, 13u);
    EXPECT_STREQ(slots::nameOf(9), "release");
    EXPECT_EQ(slots::nameOf(8), nullptr);
    EXPECT_EQ(slots::nameOf(0), nullptr);
    EXPECT_EQ(slots::nameOf(15), nullptr);
    // The stored image keeps 4 bytes a slot: slot n at 4 (n - 1).
    EXPECT_EQ(slots::atStoredOffset(0), 1u);
    EXPECT_EQ(slots::atStoredOffset(12), 4u);
    EXPECT_EQ(slots::atStoredOffset(48), 13u);
}

} // namespace
