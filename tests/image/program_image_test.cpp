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
// The native routine table, declared with C linkage. Its routine offsets are the set that the
// stored handler table must equal.
extern "C" const kc_native_table kc_native;

namespace {

using test::le32;

// Writes the real program's image on the first call and keeps it for every later test. The result
// is taken through value() without a check, so a failed write shows up here.
const std::vector<uint8_t> &realImage() {
    static const std::vector<uint8_t> bytes = writeProgramImage(programDescription()).value();
    return bytes;
}

// Parses the cached image once and shares it between tests. ReadsBack is the test that reports a
// read error with its message.
const ProgramImage &readReal() {
    static const ProgramImage image = readProgramImage(realImage()).value();
    return image;
}

TEST(RealImage, ReadsBack) {
    auto read = readProgramImage(realImage());
    ASSERT_TRUE(read) << message(read.error());
    // The size the reader measures must equal the byte count, so no bytes trail the last section.
    EXPECT_EQ(read->size, realImage().size());
}

TEST(RealImage, HeaderHoldsTheStoredValues) {
    const auto &b = realImage();
    // The magic is "WJ" followed by two zero bytes, and bytes 4 to 35 must all be zero.
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), std::string("WJ\0\0", 4));
    EXPECT_TRUE(std::all_of(b.begin() + 4, b.begin() + 36, [](uint8_t c) { return c == 0; }));
    // Offset 36 holds the first section header's offset and offset 84 the end of the library
    // table. Both are 206 because the table starts at 88 and the first header follows it directly;
    // the small image has the same pair at 130.
    EXPECT_EQ(le32(b, 36), 206u);
    EXPECT_EQ(le32(b, 40), 1u);
    EXPECT_EQ(le32(b, 44), 3u);
    EXPECT_EQ(le32(b, 48), 0u);
    // Offsets 40 to 56 hold fixed words, the same five that the small image carries.
    EXPECT_EQ(le32(b, 52), 0x1009Fu);
    EXPECT_EQ(le32(b, 56), 0u);
    // Offset 60 holds the start routine's entry offset.
    EXPECT_EQ(le32(b, 60), kStartEntry);
    EXPECT_EQ(le32(b, 84), 206u);
}

TEST(RealImage, LibraryTableHoldsBothLibrariesInGbk) {
    // Each library entry holds a name, an identifier, two numbers and a display name, separated by
    // carriage returns and ended by a zero byte. The last zero is the empty entry that closes the
    // table.
    const std::string expected =
        std::string("kcore\r2de0f19b609660f5d5db3932b18c164e\r4\r6\r"
                    "\xCF\xB5\xCD\xB3\xBA\xCB\xD0\xC4\xD4\xCB\xD0\xD0\xBF\xE2") +
        '\0' +
        "uiex\rf14c07bb98356f78cddd2a0187911ca8\r1\r6\r"
        "\xC0\xA9\xD5\xB9\xBD\xE7\xC3\xE6\xD4\xCB\xD0\xD0\xBF\xE2\xD2\xBB" +
        '\0' + '\0';
    const auto &b = realImage();
    // The table occupies bytes 88 up to 206, the first section header's offset.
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
    // Chain order and per-section flags. The code section has flag value 5 and var has 0x13, while
    // the rest have 1.
    EXPECT_EQ(names, (std::vector<std::string>{"const", "form", "help", "code", "var", "@reloc1"}));
    EXPECT_EQ(flags, (std::vector<uint32_t>{1, 1, 1, 5, 0x13, 1}));
    // An all-ones next field marks the last header.
    EXPECT_EQ(img.sections.back().next, 0xFFFFFFFFu);
    // Offsets 64 to 80 list the header offsets of the first five sections only. @reloc1 is reached
    // only by following the chain.
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(le32(realImage(), 64 + 4 * i), img.sections[i].offset);
}

TEST(RealImage, EachSectionsDataFollowsItsHeaderAndTheNextHeaderFollowsTheData) {
    const auto &img = readReal();
    // The loop stops before the last section, because its next field is the end marker rather than
    // an offset.
    for (size_t i = 0; i + 1 < img.sections.size(); ++i) {
        const SectionHeader &s = img.sections[i];
        // For example, the small image's const header is at 130, its header is 56 bytes and it
        // stores 2, so its next is 188.
        const uint32_t end = s.offset + s.headerSize + s.storedSize;
        // dataOffset is checked only when something is stored, because var stores nothing and
        // keeps 0xFFFFFFFF there.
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
    // Six 4-byte slots take 24 bytes of memory but none on disk.
    EXPECT_EQ(var.memorySize, 24u);
    EXPECT_EQ(readReal().stateSlotCount, 6u);
}

TEST(RealImage, ServiceSectionHoldsFourteenZeroSlots) {
    const SectionHeader &help = *readReal().section("help");
    // 56 bytes are fourteen 4-byte slots, and they are stored as zeros.
    EXPECT_EQ(help.memorySize, 56u);
    EXPECT_EQ(help.storedSize, 56u);
    EXPECT_TRUE(std::all_of(help.data.begin(), help.data.end(), [](uint8_t c) { return c == 0; }));
}

TEST(RealImage, OnlyTheCodeSectionCarriesFixups) {
    for (const SectionHeader &s : readReal().sections) {
        // A header is 56 bytes plus one 4-byte word per fix-up. In the small image, code's 0x48 is
        // 56 plus four fix-ups.
        EXPECT_EQ(s.headerSize, 56 + 4 * s.fixupCount) << s.name;
        if (s.name != "code") {
            EXPECT_EQ(s.fixupCount, 0u) << s.name;
        }
    }
    // Every fix-up the reader collects comes from the code section's header.
    EXPECT_EQ(readReal().section("code")->fixupCount, readReal().fixups.size());
}

TEST(RealImage, FixupWordsAreFieldOffsetTimesEightPlusKind) {
    const auto &img = readReal();
    const SectionHeader &code = *img.section("code");
    for (size_t i = 0; i < img.fixups.size(); ++i) {
        const uint32_t word = le32(realImage(), code.offset + 56 + 4 * i);
        // For example, a field at 0x14 with kind 3 gives 0xA0 + 3 = 0xA3, the small image's first
        // fix-up word.
        EXPECT_EQ(word, img.fixups[i].field * 8 + static_cast<uint32_t>(img.fixups[i].kind));
    }
}

TEST(RealImage, TheOnlyCodeFixupIsTheCleanupTheStartRoutineRegisters) {
    const auto &img = readReal();
    std::vector<Fixup> code;
    std::copy_if(img.fixups.begin(), img.fixups.end(), std::back_inserter(code),
                 [](const Fixup &f) { return f.kind == FixupKind::Code; });
    ASSERT_EQ(code.size(), 1u);
    // The one Code fix-up sits in the start entry's link field, and the word stored there is the
    // shutdown entry's offset.
    EXPECT_EQ(code[0].field, kStartEntry + kEntryLink);
    // le32 takes a vector, so the code bytes are copied into one before the word at the fix-up's
    // field is read.
    EXPECT_EQ(le32(std::vector<uint8_t>(img.code.begin(), img.code.end()), code[0].field),
              kShutdownEntry);
    EXPECT_EQ(img.entryAt(kShutdownEntry)->role, Role::Shutdown);
}

TEST(RealImage, HandlerTableHasAnEntryForEveryNativeRoutine) {
    const auto &img = readReal();
    std::set<uint32_t> native, stored;
    // Sets are compared, so neither order nor repeated offsets affect the result.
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
            // Each binding's handler offset must resolve to an entry, and that entry must be an
            // event handler.
            const CodeEntry *e = readReal().entryAt(b.handler_offset);
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->role, Role::EventHandler);
        }
}

TEST(RealImage, IdentifierListsPairEveryUnitWithItsKind) {
    const auto &img = readReal();
    // Lists 1 and 2 are empty. Lists 0 and 3 are parallel, and each list-3 field lies 4 bytes past
    // its list-0 field: a unit word, then its type word, as at 124 and 128 in the small image.
    EXPECT_TRUE(img.identifierLists[1].empty());
    EXPECT_TRUE(img.identifierLists[2].empty());
    ASSERT_EQ(img.identifierLists[0].size(), img.identifierLists[3].size());
    for (size_t i = 0; i < img.identifierLists[0].size(); ++i)
        EXPECT_EQ(img.identifierLists[3][i], img.identifierLists[0][i] + 4);
    // One count word for each of the four lists plus one word per listed field. The small image
    // gives 4 × (4 + 1 + 1) = 24 bytes.
    const size_t listBytes =
        4 * (4 + img.identifierLists[0].size() + img.identifierLists[3].size());
    EXPECT_EQ(img.section("@reloc1")->storedSize, listBytes);
}

TEST(RealImage, ConstantsHoldEachTextOnceAndTheMarker) {
    const auto &img = readReal();
    std::multiset<std::string> texts;
    // Constants are zero-terminated texts packed back to back, so each step advances by the length
    // plus 1. A multiset lets a repeated text be counted.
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
    // The window definition embedded in the image must match the window table unit by unit, in
    // order.
    const auto units = readReal().window.kcUnits();
    const auto table = mainWindowUnits();
    ASSERT_EQ(units.size(), table.size());
    for (size_t i = 0; i < units.size(); ++i)
        EXPECT_TRUE(test::sameUnits(units[i], table[i]));
}

TEST(LocateImage, FindsTheImageBehindOtherBytesAndADecoySignature) {
    // The prefix holds "WJ\0\0" at index 3 as a decoy, and a second fake signature follows the
    // image. The locator must still pick the image that reads.
    std::vector<uint8_t> file = {'E', 'L', 'F', 'W', 'J', 0, 0, 1, 2, 3};
    const size_t at = file.size();
    file.insert(file.end(), realImage().begin(), realImage().end());
    file.insert(file.end(), {'W', 'J', 0, 0, 9, 9});
    auto found = locateProgramImage(file);
    ASSERT_TRUE(found) << message(found.error());
    // The image starts right after the 10 prefix bytes.
    EXPECT_EQ(found->at, at);
    EXPECT_EQ(found->image.size, realImage().size());
}

TEST(LocateImage, ReportsTheDamageOfAnImageItCannotRead) {
    std::vector<uint8_t> file = realImage();
    // Offset + 4 is the form header's next field. Pointing it past the file makes the chain leave
    // the image, and the locator reports that read error rather than a generic failure.
    test::putLe32(file, readReal().section("form")->offset + 4, 0x7FFFFFF0); // next: outside
    EXPECT_EQ(locateProgramImage(file).error(), Error::ChainOutside);
    // Three bytes with no signature give BadMagic.
    EXPECT_EQ(locateProgramImage(std::vector<uint8_t>{1, 2, 3}).error(), Error::BadMagic);
}

// ---- A small program, every byte written out ------------------------------------

// One library, the window alone, a start routine that uses one of everything a
// reference field can name, and its clean-up.
ProgramDescription smallProgram() {
    // The unit is static so that the one-element span in p.units stays valid after this function
    // returns.
    static const kc_unit window = [] {
        kc_unit u{};
        u.id = KC_WINDOW_UNIT;
        u.type = KC_TYPE_WINDOW;
        u.name = "";
        u.left = 1;
        u.top = 2;
        u.width = 3;
        u.height = 4;
        // 0x00030201 is stored little-endian, so the record shows 01 02 03 00.
        u.back_colour = 0x00030201;
        u.text_colour = KC_COLOUR_DEFAULT;
        return u;
    }();
    ProgramDescription p;
    // The fields appear in the library table in this order: name, identifier, 1, 2, "T".
    p.libraries = {{"k", "0123456789abcdef0123456789abcdef", 1, 2, "T"}};
    p.units = {&window, 1};
    // The start routine at 0x10 uses service slot 2, constant "A", state slot 0 and the main
    // window with its type. These become references 112 to 128, and its link field later holds the
    // shutdown routine at 0x40.
    p.routines = {{0x10, Role::Start, {2}, {"A"}, {0}, {{KC_MAIN_WINDOW, KC_TYPE_WINDOW}}},
                  {0x40, Role::Shutdown, {}, {}, {}, {}}};
    // Two service slots give help 8 bytes, and one state slot gives var 4 bytes of memory.
    p.serviceSlots = 2;
    p.stateSlots = 1;
    return p;
}

// Offsets in the '#' notes are decimal byte positions, and fromHex drops the notes.
const char *const kSmallImage = R"(
574a0000 00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000
82000000                             # 36: first section header at 130
01000000 03000000 00000000 9f000100 00000000  # 40: kept as stored
10000000                             # 60: start routine: entry 0x10
82000000 bc000000 ef010000 2f020000 fb020000  # 64: const, form, help, code, var
82000000                             # 84: end of the library table
6b 0d 3031323334353637383961626364656630313233343536373839616263646566 0d
31 0d 32 0d 54 00 00                 # 88: "k", identifier, 1, 2, "T"; empty entry

38000000 bc000000 01000000           # 130 const: header size, next, flags
636f6e7374000000 0000000000000000 0000000000000000  # name
02000000 02000000 ba000000 00000000 00000000  # memory, stored, data at 186, no fix-ups
4100                                 # "A"

38000000 ef010000 01000000           # 188 form
666f726d00000000 0000000000000000 0000000000000000
fb000000 fb000000 f4000000 00000000 00000000
08000000 01000152 a0c66000 685fe500 0b000119 00000000 00000000
01000000 d7000000                    # one unit, 215 bytes follow
00000106 00000000                    # its identifier, its record at 0
cb000000 01000100                    # length 203, the window's type
00000000 00000000 00000000 00000000 00000000
00 00 00000000                       # empty name and remark, reserved
01000000 02000000 03000000 04000000 00000000  # geometry, reserved
00000000 00000000                    # parent, no children
04000000 00000000 00000000           # pointer block, reserved
00 00000000 00000000 00000000        # empty tag, flags, reserved, no bindings
00000000 00000000 00000000 00000000 00000000
06000000 00000000 01000000 01020300  # 6, 0, 1, background
00000000 00000000 01000000 01000000 01000000 00000000 00000000 01000000
00000000 00000000 01000000 01000000 00000000 00000000 00000000 00000000
00000000                             # no background picture
00000000 00000000 00000000 00000000

38000000 2f020000 01000000           # 495 help
68656c7000000000 0000000000000000 0000000000000000
08000000 08000000 27020000 00000000 00000000
00000000 00000000                    # two service slots

48000000 fb020000 05000000           # 559 code: 56 + 4 fix-ups
636f646500000000 0000000000000000 0000000000000000
84000000 84000000 77020000 04000000 00000000
a3000000                             # 0x14 x 8 + 3: the start entry's link
80030000 a1030000 c2030000           # 0x70 x 8 + 0, 0x74 x 8 + 1, 0x78 x 8 + 2
02000000 30000000 70000000 05000000  # 2 entries of 48, references at 112, 5 of them
02000000 40000000 00000000 05000000  # start: link 0x40, references 0..4
00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000
03000000 00000000 05000000 00000000  # shutdown: no link, no references
00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000
04000000                             # 112: service slot 2, at 4 in help
00000000                             # 116: "A", at 0 in const
00000000                             # 120: program-wide slot 0, at 0 in var
01000152 01000100                    # 124: the window, 128: of the window's type

38000000 33030000 13000000           # 763 var
7661720000000000 0000000000000000 0000000000000000
04000000 00000000 ffffffff 00000000 00000000  # one slot in memory, nothing stored

38000000 ffffffff 01000000           # 819 @reloc1, the last
4072656c6f633100 0000000000000000 0000000000000000
18000000 18000000 6b030000 00000000 00000000
01000000 7c000000                    # list 0: the field at 124
00000000 00000000                    # lists 1 and 2: empty
01000000 80000000                    # list 3: the field at 128
)";

TEST(SmallImage, IsWrittenByteForByte) {
    auto written = writeProgramImage(smallProgram());
    ASSERT_TRUE(written) << message(written.error());
    EXPECT_EQ(written.value(), test::fromHex(kSmallImage));
}

TEST(SmallImage, ReadsBackEveryReferenceWithItsKind) {
    const auto bytes = test::fromHex(kSmallImage);
    auto read = readProgramImage(bytes);
    ASSERT_TRUE(read) << message(read.error());
    // 899 is @reloc1 at 819 plus its 56-byte header plus 24 stored bytes.
    EXPECT_EQ(read->size, 899u);
    EXPECT_EQ(read->startOffset, 0x10u);
    EXPECT_EQ(read->serviceSlotCount, 2u);
    EXPECT_EQ(read->stateSlotCount, 1u);
    ASSERT_EQ(read->entries.size(), 2u);
    const CodeEntry &start = read->entries[0];
    EXPECT_EQ(start.role, Role::Start);
    EXPECT_EQ(start.link, 0x40u);
    // In the code section, the first three references carry fix-up words of kind 0, 1 and 2. The
    // unit and type fields at 124 and 128 are listed in identifier lists 0 and 3 instead, which is
    // why the header counts four fix-ups.
    const std::vector<std::pair<ReferenceKind, uint32_t>> expected = {
        {ReferenceKind::ServiceSlot, 4},
        {ReferenceKind::Constant, 0},
        {ReferenceKind::State, 0},
        {ReferenceKind::Unit, KC_MAIN_WINDOW},
        {ReferenceKind::Type, KC_TYPE_WINDOW}};
    ASSERT_EQ(start.references.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        // The references occupy consecutive 4-byte words from 112: 112, 116, 120, 124 and 128.
        EXPECT_EQ(start.references[i].field, 112 + 4 * i);
        EXPECT_EQ(start.references[i].kind, expected[i].first) << i;
        EXPECT_EQ(start.references[i].value, expected[i].second) << i;
    }
    EXPECT_EQ(read->constantText(0), "A");
    EXPECT_EQ(read->entries[1].role, Role::Shutdown);
    EXPECT_TRUE(read->entries[1].references.empty());
}

// ---- What the writer refuses ----------------------------------------------------

TEST(ImageWriter, RefusesRoutinesOffTheSlotGridOrTwiceInOneSlot) {
    ProgramDescription p = programDescription();
    // Moving a routine by 4 takes it off the grid. Copying another routine's offset puts two
    // routines in one slot. Both give BadRoutine.
    p.routines[0].offset += 4;
    EXPECT_EQ(writeProgramImage(p).error(), Error::BadRoutine);
    p = programDescription();
    p.routines[1].offset = p.routines[0].offset;
    EXPECT_EQ(writeProgramImage(p).error(), Error::BadRoutine);
}

TEST(ImageWriter, RefusesAProgramWithoutItsStartRoutine) {
    ProgramDescription p = programDescription();
    // Demoting every Start routine leaves the program with no start routine.
    for (Routine &r : p.routines)
        if (r.role == Role::Start)
            r.role = Role::EventHandler;
    EXPECT_EQ(writeProgramImage(p).error(), Error::BadRoutine);
}

TEST(ImageWriter, RefusesARoutineNamingAUnitWithAnotherKind) {
    ProgramDescription p = programDescription();
    // The identifier exists, but paired with a kind it does not have, so the pair is unknown.
    p.routines[0].units.push_back({0x16010077, KC_TYPE_EDIT}); // 标签2 is a label
    EXPECT_EQ(writeProgramImage(p).error(), Error::UnknownIdentifier);
}

TEST(ImageWriter, RefusesATypeOfAnUnlistedLibrary) {
    ProgramDescription p = programDescription();
    // Dropping the last library leaves a unit whose type comes from that library.
    p.libraries.pop_back(); // the transparent label's library
    EXPECT_EQ(writeProgramImage(p).error(), Error::UnknownLibrary);
}

} // namespace
} // namespace rozorav::image
