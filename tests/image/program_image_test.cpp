// The program image writer and reader with the real program: header, library
// table, section chain, handler table, fix-ups and identifier lists.
#include "handlers.h"
#include "image_bytes.h"
#include "program_description.h"
#include "program_image.h"
#include "unit_matchers.h"
#include "window_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace rozorav::image {
extern "C" const kc_native_table kc_native;

namespace {

using test::le32;

const std::vector<uint8_t> &realImage() {
    static const std::vector<uint8_t> bytes = writeProgramImage(programDescription()).value();
    return bytes;
}

const ProgramImage &readReal() {
    static const ProgramImage image = readProgramImage(realImage()).value();
    return image;
}

TEST(RealImage, ReadsBack) {
    auto read = readProgramImage(realImage());
    ASSERT_TRUE(read) << message(read.error());
    EXPECT_EQ(read->size, realImage().size());
}

TEST(RealImage, HeaderHoldsTheStoredValues) {
    const auto &b = realImage();
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), std::string("WJ\0\0", 4));
    EXPECT_TRUE(std::all_of(b.begin() + 4, b.begin() + 36, [](uint8_t c) { return c == 0; }));
    EXPECT_EQ(le32(b, 36), 206u);
    EXPECT_EQ(le32(b, 40), 1u);
    EXPECT_EQ(le32(b, 44), 3u);
    EXPECT_EQ(le32(b, 48), 0u);
    EXPECT_EQ(le32(b, 52), 0x1009Fu);
    EXPECT_EQ(le32(b, 56), 0u);
    EXPECT_EQ(le32(b, 60), kStartEntry);
    EXPECT_EQ(le32(b, 84), 206u);
}

TEST(RealImage, LibraryTableHoldsBothLibrariesInGbk) {
    const std::string expected =
        std::string("kcore\r2de0f19b609660f5d5db3932b18c164e\r4\r6\r"
                    "\xCF\xB5\xCD\xB3\xBA\xCB\xD0\xC4\xD4\xCB\xD0\xD0\xBF\xE2") +
        '\0' +
        "uiex\rf14c07bb98356f78cddd2a0187911ca8\r1\r6\r"
        "\xC0\xA9\xD5\xB9\xBD\xE7\xC3\xE6\xD4\xCB\xD0\xD0\xBF\xE2\xD2\xBB" +
        '\0' + '\0';
    const auto &b = realImage();
    EXPECT_EQ(std::string(b.begin() + 88, b.begin() + 206), expected);
    EXPECT_EQ(readReal().libraries, runtimeLibraries());
}

TEST(RealImage, ChainRunsFromConstToReloc1AndEndsThere) {
    const auto &img = readReal();
    std::vector<std::string> names;
    std::vector<uint32_t> flags;
    for (const SectionHeader &s : img.sections) {
        names.push_back(s.name);
        flags.push_back(s.flags);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"const", "form", "help", "code", "var", "@reloc1"}));
    EXPECT_EQ(flags, (std::vector<uint32_t>{1, 1, 1, 5, 0x13, 1}));
    EXPECT_EQ(img.sections.back().next, 0xFFFFFFFFu);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(le32(realImage(), 64 + 4 * i), img.sections[i].offset);
}

TEST(RealImage, EachSectionsDataFollowsItsHeaderAndTheNextHeaderFollowsTheData) {
    const auto &img = readReal();
    for (size_t i = 0; i + 1 < img.sections.size(); ++i) {
        const SectionHeader &s = img.sections[i];
        const uint32_t end = s.offset + s.headerSize + s.storedSize;
        if (s.storedSize) {
            EXPECT_EQ(s.dataOffset, s.offset + s.headerSize) << s.name;
        }
        EXPECT_EQ(s.next, end) << s.name;
    }
}

TEST(RealImage, StateSectionStoresNothingAndTakesSixSlots) {
    const SectionHeader &var = *readReal().section("var");
    EXPECT_EQ(var.dataOffset, 0xFFFFFFFFu);
    EXPECT_EQ(var.storedSize, 0u);
    EXPECT_EQ(var.memorySize, 24u);
    EXPECT_EQ(readReal().stateSlotCount, 6u);
}

TEST(RealImage, ServiceSectionHoldsThirteenZeroSlots) {
    const SectionHeader &help = *readReal().section("help");
    EXPECT_EQ(help.memorySize, 52u);
    EXPECT_EQ(help.storedSize, 52u);
    EXPECT_TRUE(std::all_of(help.data.begin(), help.data.end(), [](uint8_t c) { return c == 0; }));
}

TEST(RealImage, OnlyTheCodeSectionCarriesFixups) {
    for (const SectionHeader &s : readReal().sections) {
        EXPECT_EQ(s.headerSize, 56 + 4 * s.fixupCount) << s.name;
        if (s.name != "code") {
            EXPECT_EQ(s.fixupCount, 0u) << s.name;
        }
    }
    EXPECT_EQ(readReal().section("code")->fixupCount, readReal().fixups.size());
}

TEST(RealImage, FixupWordsAreFieldOffsetTimesEightPlusKind) {
    const auto &img = readReal();
    const SectionHeader &code = *img.section("code");
    for (size_t i = 0; i < img.fixups.size(); ++i) {
        const uint32_t word = le32(realImage(), code.offset + 56 + 4 * i);
        EXPECT_EQ(word, img.fixups[i].field * 8 + static_cast<uint32_t>(img.fixups[i].kind));
    }
}

TEST(RealImage, TheOnlyCodeFixupIsTheCleanupTheStartRoutineRegisters) {
    const auto &img = readReal();
    std::vector<Fixup> code;
    std::copy_if(img.fixups.begin(), img.fixups.end(), std::back_inserter(code),
                 [](const Fixup &f) { return f.kind == FixupKind::Code; });
    ASSERT_EQ(code.size(), 1u);
    EXPECT_EQ(code[0].field, kStartEntry + kEntryLink);
    EXPECT_EQ(le32(std::vector<uint8_t>(img.code.begin(), img.code.end()), code[0].field),
              kShutdownEntry);
    EXPECT_EQ(img.entryAt(kShutdownEntry)->role, Role::Shutdown);
}

TEST(RealImage, HandlerTableHasAnEntryForEveryNativeRoutine) {
    const auto &img = readReal();
    std::set<uint32_t> native, stored;
    for (uint32_t i = 0; i < kc_native.routine_count; ++i)
        native.insert(kc_native.routines[i].offset);
    for (const CodeEntry &e : img.entries)
        stored.insert(e.offset);
    EXPECT_EQ(stored, native);
    EXPECT_EQ(img.startOffset, kStartEntry);
    EXPECT_EQ(img.entryAt(kStartEntry)->role, Role::Start);
}

TEST(RealImage, EveryBindingNamesAnEventHandlerEntry) {
    for (const Unit &u : readReal().window.units)
        for (const kc_binding &b : u.bindings) {
            const CodeEntry *e = readReal().entryAt(b.handler_offset);
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->role, Role::EventHandler);
        }
}

TEST(RealImage, IdentifierListsPairEveryUnitWithItsKind) {
    const auto &img = readReal();
    EXPECT_TRUE(img.identifierLists[1].empty());
    EXPECT_TRUE(img.identifierLists[2].empty());
    ASSERT_EQ(img.identifierLists[0].size(), img.identifierLists[3].size());
    for (size_t i = 0; i < img.identifierLists[0].size(); ++i)
        EXPECT_EQ(img.identifierLists[3][i], img.identifierLists[0][i] + 4);
    const size_t listBytes =
        4 * (4 + img.identifierLists[0].size() + img.identifierLists[3].size());
    EXPECT_EQ(img.section("@reloc1")->storedSize, listBytes);
}

TEST(RealImage, ConstantsHoldEachTextOnceAndTheMarker) {
    const auto &img = readReal();
    std::multiset<std::string> texts;
    for (uint32_t at = 0; at < img.constants.size();) {
        std::string_view t = img.constantText(at);
        texts.insert(std::string(t));
        at += static_cast<uint32_t>(t.size()) + 1;
    }
    for (const std::string &t : texts)
        EXPECT_EQ(texts.count(t), 1u) << t;
    EXPECT_EQ(texts.count("@#$---@#$"), 1u);
}

TEST(RealImage, WindowDefinitionInsideIsTheWindowTable) {
    const auto units = readReal().window.kcUnits();
    const auto table = mainWindowUnits();
    ASSERT_EQ(units.size(), table.size());
    for (size_t i = 0; i < units.size(); ++i)
        EXPECT_TRUE(test::sameUnits(units[i], table[i]));
}

TEST(LocateImage, FindsTheImageBehindOtherBytesAndADecoySignature) {
    std::vector<uint8_t> file = {'E', 'L', 'F', 'W', 'J', 0, 0, 1, 2, 3};
    const size_t at = file.size();
    file.insert(file.end(), realImage().begin(), realImage().end());
    file.insert(file.end(), {'W', 'J', 0, 0, 9, 9});
    auto found = locateProgramImage(file);
    ASSERT_TRUE(found) << message(found.error());
    EXPECT_EQ(found->at, at);
    EXPECT_EQ(found->image.size, realImage().size());
}

TEST(LocateImage, ReportsTheDamageOfAnImageItCannotRead) {
    std::vector<uint8_t> file = realImage();
    test::putLe32(file, readReal().section("form")->offset + 4, 0x7FFFFFF0); // next: outside
    EXPECT_EQ(locateProgramImage(file).error(), Error::ChainOutside);
    EXPECT_EQ(locateProgramImage(std::vector<uint8_t>{1, 2, 3}).error(), Error::BadMagic);
}

// ---- What the writer refuses ----------------------------------------------------

TEST(ImageWriter, RefusesRoutinesOffTheSlotGridOrTwiceInOneSlot) {
    ProgramDescription p = programDescription();
    p.routines[0].offset += 4;
    EXPECT_EQ(writeProgramImage(p).error(), Error::BadRoutine);
    p = programDescription();
    p.routines[1].offset = p.routines[0].offset;
    EXPECT_EQ(writeProgramImage(p).error(), Error::BadRoutine);
}

TEST(ImageWriter, RefusesAProgramWithoutItsStartRoutine) {
    ProgramDescription p = programDescription();
    for (Routine &r : p.routines)
        if (r.role == Role::Start)
            r.role = Role::EventHandler;
    EXPECT_EQ(writeProgramImage(p).error(), Error::BadRoutine);
}

TEST(ImageWriter, RefusesARoutineNamingAUnitWithAnotherKind) {
    ProgramDescription p = programDescription();
    p.routines[0].units.push_back({0x16010077, KC_TYPE_EDIT}); // 标签2 is a label
    EXPECT_EQ(writeProgramImage(p).error(), Error::UnknownIdentifier);
}

TEST(ImageWriter, RefusesATypeOfAnUnlistedLibrary) {
    ProgramDescription p = programDescription();
    p.libraries.pop_back(); // the transparent label's library
    EXPECT_EQ(writeProgramImage(p).error(), Error::UnknownLibrary);
}

} // namespace
} // namespace rozorav::image
