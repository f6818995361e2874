/*
 * Checks that loading the stored program image against the native table gives the same window
 * units, bindings, handlers, entry routines and service slots as the design table. It also checks
 * that a table or image that does not match is refused with a reason. loadProgram fills a
 * ProgramParts from the image and the table. The first test compares those parts field by field
 * with mainWindowUnits(); the second changes one field of a copy of kc_native at a time.
 */
#include "kernel/core/image_loader.h"
#include "program_image_address.h"
#include "window_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string_view>

extern "C" const kc_native_table kc_native;

namespace {

// A null text compares as empty, so a unit with no name matches a design entry whose name is
// empty.
std::string_view textOf(const char *s) { return s ? s : ""; }
// Pictures compare by their bytes, so two pictures match when their bytes do, wherever each is
// stored.
std::string_view bytesOf(const kc_picture &p) {
    return {reinterpret_cast<const char *>(p.data), static_cast<size_t>(p.size)};
}

// The window the kernel builds comes from the stored image, and the stored
// image says exactly what the design table says.
TEST(ImageLoading, TheStoredWindowEqualsTheDesignTable) {
    kcore::ProgramParts parts;
    std::string why;
    ASSERT_TRUE(kcore::loadProgram(static_cast<const uint8_t *>(rozorav_program_image()), &kc_native,
                                   &parts, &why))
        << why;
    auto design = rozorav::mainWindowUnits();
    ASSERT_EQ(parts.units.size(), design.size());
    for (size_t i = 0; i < design.size(); ++i) {
        const kc_unit &got = parts.units[i], &want = design[i];
        // Each failure is labelled with the unit's index.
        SCOPED_TRACE(std::to_string(i));
        EXPECT_EQ(got.id, want.id);
        EXPECT_EQ(got.type, want.type);
        EXPECT_EQ(textOf(got.name), textOf(want.name));
        EXPECT_EQ(got.left, want.left);
        EXPECT_EQ(got.top, want.top);
        EXPECT_EQ(got.width, want.width);
        EXPECT_EQ(got.height, want.height);
        EXPECT_EQ(got.parent, want.parent);
        EXPECT_EQ(got.flags, want.flags);
        EXPECT_EQ(got.display_mode, want.display_mode);
        EXPECT_EQ(got.back_colour, want.back_colour);
        EXPECT_EQ(got.text_colour, want.text_colour);
        EXPECT_EQ(textOf(got.text), textOf(want.text));
        EXPECT_EQ(bytesOf(got.picture), bytesOf(want.picture));
        EXPECT_EQ(bytesOf(got.lit_picture), bytesOf(want.lit_picture));
        // A count mismatch stops the test here, so the loop below never reads past the shorter
        // bindings array.
        ASSERT_EQ(got.binding_count, want.binding_count);
        for (uint32_t b = 0; b < want.binding_count; ++b) {
            EXPECT_EQ(got.bindings[b].event, want.bindings[b].event);
            EXPECT_EQ(got.bindings[b].handler_offset, want.bindings[b].handler_offset);
        }
    }
    // Every binding names a routine of the program.
    for (const kc_unit &u : parts.units)
        for (uint32_t b = 0; b < u.binding_count; ++b)
            EXPECT_TRUE(parts.handlers.count(u.bindings[b].handler_offset));
    EXPECT_NE(parts.start, nullptr);
    EXPECT_NE(parts.shutdown, nullptr);
    // The slots the routines name are the ones the program calls.
    EXPECT_EQ(parts.serviceSlots, (std::set<uint32_t>{4, 5, 6, 7, 9, 10, 11, 12, 13, 14}));
}

TEST(ImageLoading, RefusesAProgramThatDoesNotMatchItsImage) {
    std::string why;
    kcore::ProgramParts parts;
    // Each case starts from a fresh copy of kc_native with one field changed, so each refusal
    // comes from that field alone.
    kc_native_table other = kc_native;
    other.routine_count -= 1; // the clean-up routine missing
    EXPECT_FALSE(kcore::loadProgram(other.image, &other, &parts, &why));
    // A routine count one short is refused with a reason that mentions "routine".
    EXPECT_NE(why.find("routine"), std::string::npos);
    other = kc_native;
    other.abi_version += 1;
    EXPECT_FALSE(kcore::loadProgram(other.image, &other, &parts, &why));
    other = kc_native;
    other.state_size = 8;
    EXPECT_FALSE(kcore::loadProgram(other.image, &other, &parts, &why));
    // An image pointer one byte off, given with the unchanged table, must also be refused.
    EXPECT_FALSE(kcore::loadProgram(other.image + 1, &kc_native, &parts, &why));
}

} // namespace
