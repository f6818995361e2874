// Damaged images and window definitions: each is refused with its own error,
// and no cut of a good one is taken for whole.
#include "image_bytes.h"
#include "program_description.h"
#include "program_image.h"
#include "window_definition.h"
#include "window_table.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <stdexcept>
#include <string>

namespace rozorav::image {
namespace {

using test::le32;
using test::putLe32;

// Built once and cached; every damage case starts from a copy of these bytes, and value() fails
// the whole run if the good image cannot be written.
const std::vector<uint8_t> &goodImage() {
    static const std::vector<uint8_t> bytes = writeProgramImage(programDescription()).value();
    return bytes;
}
// The good image read back, used only to find where sections and references sit in goodImage().
const ProgramImage &good() {
    static const ProgramImage image = readProgramImage(goodImage()).value();
    return image;
}
// The good window definition's bytes, built once like goodImage.
const std::vector<uint8_t> &goodForm() {
    static const std::vector<uint8_t> bytes = writeWindowDefinition(mainWindowUnits()).value();
    return bytes;
}
// Read back once to find unit records and their fields in goodForm().
const WindowDefinition &goodWindow() {
    static const WindowDefinition def = readWindowDefinition(goodForm()).value();
    return def;
}

// Offsets inside the good image.
uint32_t header(const char *section) {
    // Where the section's header starts in the good image.
    return good().section(section)->offset;
}
uint32_t data(const char *section) {
    // Where the section's data starts in the good image.
    return good().section(section)->dataOffset;
}
// Fields of a section header.
constexpr uint32_t kNext = 4, kName = 12, kMemory = 36, kStored = 40, kData = 44, kFixups = 48;
// The code section's fix-up words follow its header.
uint32_t fixupWord(size_t i) {
    // Fix-up word i lies 4 * i bytes past the end of the code section's header, so word 0 starts
    // at header("code") + kSectionHeaderSize.
    return header("code") + kSectionHeaderSize + 4 * uint32_t(i);
}
// A reference field of the handler table, as an image offset.
uint32_t codeField(uint32_t field) {
    // Reference fields are relative to the code section's data, so this adds its start.
    return data("code") + field;
}
// Scans entries in order and returns the first reference of that kind; it throws when the good
// image has none, so a case never damages an arbitrary offset.
const Reference &firstReference(ReferenceKind kind) {
    for (const CodeEntry &e : good().entries)
        for (const Reference &r : e.references)
            if (r.kind == kind)
                return r;
    throw std::logic_error("no such reference");
}

// One case: its test name, the change made to a copy of the good bytes, and the error the reader
// must report.
struct Damage {
    const char *name;
    std::function<void(std::vector<uint8_t> &)> damage;
    Error error;
};

// Each case's name becomes its test name.
std::string nameOf(const ::testing::TestParamInfo<Damage> &info) {
    return info.param.name;
}

class DamagedImage : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedImage, IsRefusedWithItsError) {
    // A copy, so the cached good bytes stay whole for the other cases.
    std::vector<uint8_t> bytes = goodImage();
    GetParam().damage(bytes);
    auto read = readProgramImage(bytes);
    // Both messages are printed, so a mismatch shows which check fired instead of two bare
    // numbers.
    EXPECT_EQ(read.error(), GetParam().error)
        << "got: " << message(read.error()) << "\nwanted: " << message(GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DamagedImage,
    ::testing::Values(
        Damage{"BadMagic", [](auto &b) { b[1] = 'K'; }, Error::BadMagic},
        Damage{"CutInTheHeader", [](auto &b) { b.resize(50); }, Error::Truncated},
        Damage{"CutInTheChain", [](auto &b) { b.resize(header("help") + 20); },
               Error::ChainOutside},
        Damage{"CutInTheWindowDefinition", [](auto &b) { b.resize(data("form") + 100); },
               Error::SectionOutside},
        Damage{"LibraryTableEndsOutside", [](auto &b) { putLe32(b, 84, 0x7FFFFFFF); },
               Error::BadLibraryTable},
        Damage{"LibraryIdentifierNotHex", [](auto &b) { b[88 + 6] = 'G'; },
               Error::BadLibraryTable},
        Damage{"FirstHeaderOutside", [](auto &b) { putLe32(b, 36, uint32_t(b.size()) - 10); },
               Error::ChainOutside},
        Damage{"ChainPointsOutside",
               [](auto &b) { putLe32(b, header("form") + kNext, 0x10000000); },
               Error::ChainOutside},
        Damage{"ChainLoops", [](auto &b) { putLe32(b, header("help") + kNext, header("const")); },
               Error::ChainLoops},
        Damage{"HeaderOffsetDisagreesWithChain", [](auto &b) { putLe32(b, 68, header("form") + 1); },
               Error::SectionOffsetMismatch},
        Damage{"SectionMissing", [](auto &b) { b[header("var") + kName + 2] = 'x'; },
               Error::MissingSection},
        Damage{"SectionTwice",
               [](auto &b) { std::copy_n("const", 5, b.begin() + header("help") + kName); },
               Error::DuplicateSection},
        Damage{"SectionNameUnterminated",
               [](auto &b) { std::fill_n(b.begin() + header("help") + kName, 24, 'h'); },
               Error::BadSectionHeader},
        Damage{"SectionDataOutside",
               [](auto &b) {
                   // Both sizes get the same value, so they agree with each other and only their
                   // reach past the image's end is wrong.
                   putLe32(b, header("form") + kMemory, 0x7FFFFFF0);
                   putLe32(b, header("form") + kStored, 0x7FFFFFF0);
               },
               Error::SectionOutside},
        Damage{"MoreInMemoryThanStored",
               [](auto &b) { putLe32(b, header("help") + kMemory, 0xFFFFFFF0); },
               Error::BadSectionHeader},
        Damage{"TooManyStateSlots",
               [](auto &b) { putLe32(b, header("var") + kMemory, 0x40000000); },
               Error::LimitExceeded},
        Damage{"StoredLargerThanInMemory",
               [](auto &b) { putLe32(b, header("help") + kMemory, 48); },
               Error::BadSectionHeader},
        Damage{"StateSectionStoresBytes",
               [](auto &b) {
                   // A stored size of 4 with a data offset of zero: the state section carries
                   // bytes it must not have.
                   putLe32(b, header("var") + kStored, 4);
                   putLe32(b, header("var") + kData, 0);
               },
               Error::BadSectionHeader},
        Damage{"FixupCountLargerThanItsData",
               [](auto &b) { putLe32(b, header("code") + kFixups, 0x40000000); },
               Error::CountTooLarge},
        Damage{"FixupsOnAnotherSection",
               [](auto &b) { putLe32(b, header("const") + kFixups, 1); },
               Error::BadSectionHeader},
        Damage{"FixupOfUnknownKind", [](auto &b) { b[fixupWord(0)] |= 7; }, Error::BadFixup},
        Damage{"FixupFieldOutsideTheCode",
               [](auto &b) { putLe32(b, fixupWord(0), 0x00100000 * 8 + 1); }, Error::BadFixup},
        Damage{"FixupOnAnEntryInsteadOfAReference",
               [](auto &b) { putLe32(b, fixupWord(0), entryOffset(0) * 8 + 1); },
               Error::BadFixup},
        Damage{"FieldFixedUpTwice",
               [](auto &b) { putLe32(b, fixupWord(1), le32(b, fixupWord(0))); },
               Error::UncoveredReference},
        Damage{"ConstantOutsideConst",
               [](auto &b) {
                   // The field is found through the read-back image, so the changed word is
                   // exactly one a fix-up covers.
                   putLe32(b, codeField(firstReference(ReferenceKind::Constant).field), 0x1000);
               },
               Error::BadFixup},
        Damage{"StateSlotOutsideVar",
               [](auto &b) {
                   putLe32(b, codeField(firstReference(ReferenceKind::State).field), 24);
               },
               Error::BadFixup},
        Damage{"ServiceSlotOutsideHelp",
               [](auto &b) {
                   putLe32(b, codeField(firstReference(ReferenceKind::ServiceSlot).field), 56);
               },
               Error::BadFixup},
        Damage{"EntryCountLargerThanItsData",
               [](auto &b) { putLe32(b, data("code"), 0x01000000); }, Error::CountTooLarge},
        Damage{"EntryOfUnknownRole",
               [](auto &b) { putLe32(b, data("code") + entryOffset(0), 9); },
               Error::BadHandlerTable},
        Damage{"EntryReferencesBeyondTheArea",
               [](auto &b) {
                   // The reference count of the first entry, made far larger than the entry's area
                   // holds.
                   putLe32(b, data("code") + entryOffset(0) + kEntryReferenceCount, 0x10000);
               },
               Error::BadHandlerTable},
        Damage{"IdentifierListLongerThanItsData",
               [](auto &b) { putLe32(b, data("@reloc1"), 0x10000000); }, Error::CountTooLarge},
        Damage{"UnitTheWindowDoesNotHave",
               [](auto &b) {
                   putLe32(b, codeField(firstReference(ReferenceKind::Unit).field), 0x16019999);
               },
               Error::UnknownIdentifier},
        Damage{"UnitExpectedAsAnotherKind",
               [](auto &b) {
                   putLe32(b, codeField(firstReference(ReferenceKind::Type).field), KC_TYPE_EDIT);
               },
               Error::UnknownIdentifier},
        Damage{"StartOffsetNamesAnEventHandler", [](auto &b) { putLe32(b, 60, entryOffset(0)); },
               Error::UnknownHandler},
        Damage{"StartOffsetOffTheGrid", [](auto &b) { putLe32(b, 60, kStartEntry + 1); },
               Error::UnknownHandler},
        Damage{"BindingToNoEntry",
               [](auto &b) {
                   // The window's first binding: its handler offset.
                   const Unit &w = good().window.units[0];
                   // The record's length word, then 83 bytes, then 4 more reach the first
                   // binding's handler offset.
                   const uint32_t at = data("form") + w.recordOffset + 4 + 83 + 4;
                   // Guards the arithmetic above: if the layout moves, the case fails here instead
                   // of damaging some other field.
                   ASSERT_EQ(le32(b, at), w.bindings[0].handler_offset);
                   putLe32(b, at, 0x1000);
               },
               Error::UnknownHandler}),
    nameOf);

// ---- The window definition on its own --------------------------------------------

// Offset of a unit's record (its length field) and of its parent field.
uint32_t record(size_t unit) {
    return goodWindow().units[unit].recordOffset;
}
uint32_t parentField(size_t unit) {
    // Skips the length and type words, 20 bytes, the name with its terminating zero, then 1 + 4 +
    // 16 + 4 bytes; a 3-byte name puts the parent field at record + 57, so each unit's offset
    // depends on its name.
    return record(unit) + 4 + 4 + 20 + uint32_t(goodWindow().units[unit].name.size()) + 1 + 1 + 4 +
           16 + 4;
}
// Indexes into goodWindow().units of the units the cases damage.
constexpr size_t kLabel2 = 1, kDialog = 3, kTitle = 6, kButton1 = 7, kPanel = 14, kBanner = 18;
// Byte offsets of header fields in the window definition.
constexpr uint32_t kUnitCount = 28, kByteLength = 32, kIdentifiers = 36;
uint32_t recordOffsetField(size_t unit) {
    // The record offsets begin 19 words after kIdentifiers, one word per unit: unit 0 at 36 + 76 =
    // 112, unit 1 at 116.
    return kIdentifiers + 4 * 19 + 4 * uint32_t(unit);
}

class DamagedWindowDefinition : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedWindowDefinition, IsRefusedWithItsError) {
    // A copy, so the cached definition stays whole for the other cases.
    std::vector<uint8_t> bytes = goodForm();
    GetParam().damage(bytes);
    auto read = readWindowDefinition(bytes);
    EXPECT_EQ(read.error(), GetParam().error)
        << "got: " << message(read.error()) << "\nwanted: " << message(GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DamagedWindowDefinition,
    ::testing::Values(
        Damage{"CutInTheHeader", [](auto &b) { b.resize(20); }, Error::Truncated},
        Damage{"ByteLengthDisagrees", [](auto &b) { putLe32(b, kByteLength, le32(b, 32) + 1); },
               Error::LengthMismatch},
        Damage{"NoUnits", [](auto &b) { putLe32(b, kUnitCount, 0); }, Error::NoUnits},
        Damage{"UnitCountLargerThanItsData", [](auto &b) { putLe32(b, kUnitCount, 0x20000000); },
               Error::CountTooLarge},
        Damage{"RecordOffsetsOverlap",
               [](auto &b) { putLe32(b, recordOffsetField(1), le32(b, recordOffsetField(1)) - 4); },
               Error::RecordsNotContiguous},
        Damage{"RecordLongerThanTheSection",
               [](auto &b) { putLe32(b, record(kBanner), 0x00100000); }, Error::RecordOutside},
        Damage{"RecordOffsetOutside", [](auto &b) { putLe32(b, recordOffsetField(0), 0x7FFFFFF0); },
               Error::RecordsNotContiguous},
        Damage{"UnknownType", [](auto &b) { putLe32(b, record(kDialog) + 4, 0x00010099); },
               Error::UnknownKind},
        Damage{"ChildCountLargerThanItsData",
               [](auto &b) { putLe32(b, parentField(kPanel) + 4, 0x10000000); },
               Error::CountTooLarge},
        Damage{"BindingCountLargerThanItsData",
               [](auto &b) {
                   // 图形按钮1: no children, then the pointer block, reserved, tag, flags,
                   // reserved.
                   putLe32(b, parentField(kButton1) + 4 + 4 + 8 + 4 + 1 + 4 + 4, 0x10000000);
               },
               Error::CountTooLarge},
        Damage{"CaptionLongerThanItsBlock",
               [](auto &b) {
                   // 标签2's caption: 8 bytes, then two zero words end the record.
                   const uint32_t end =
                       record(kLabel2) + 4 + goodWindow().units[kLabel2].recordLength;
                   // Guards the layout the comment above gives, so a change in the record fails
                   // here rather than in the compared error.
                   ASSERT_EQ(le32(b, end - 8 - 8 - 4), 8u);
                   putLe32(b, end - 8 - 8 - 4, 0x100);
               },
               Error::CountTooLarge},
        Damage{"CaptionWithAZeroByte",
               [](auto &b) {
                   const uint32_t end =
                       record(kLabel2) + 4 + goodWindow().units[kLabel2].recordLength;
                   // end - 8 - 3 is the sixth of the caption's 8 bytes, which lie just before the
                   // two end words.
                   b[end - 8 - 3] = 0;
               },
               Error::TextHasZeroByte},
        Damage{"PictureNotAGif",
               [](auto &b) {
                   const uint32_t end =
                       record(kBanner) + 4 + goodWindow().units[kBanner].recordLength;
                   // The picture's bytes end just before the record's final 8 bytes, so its start
                   // is that end minus the picture's size.
                   const size_t stream = end - 8 - goodWindow().units[kBanner].picture.size();
                   // The picture must begin with 'G', as a GIF signature does, before it is turned
                   // into something else.
                   ASSERT_EQ(b[stream], 'G');
                   b[stream] = 'J';
               },
               Error::BadPicture},
        Damage{"PictureShorterThanItsBlock",
               [](auto &b) {
                   const uint32_t end =
                       record(kBanner) + 4 + goodWindow().units[kBanner].recordLength;
                   // The length word is the 4 bytes just before the picture; one less makes the
                   // block disagree with the picture it holds.
                   const size_t length = end - 8 - goodWindow().units[kBanner].picture.size() - 4;
                   putLe32(b, length, le32(b, length) - 1);
               },
               Error::PropertyBlockLength},
        Damage{"SameIdentifierTwice",
               [](auto &b) { putLe32(b, kIdentifiers + 4 * 2, le32(b, kIdentifiers + 4)); },
               Error::DuplicateUnit},
        Damage{"ParentNotAControl", [](auto &b) { putLe32(b, parentField(kTitle), 0x16019999); },
               Error::UnknownParent},
        Damage{"ParentsInACircle",
               [](auto &b) { putLe32(b, parentField(kPanel), goodWindow().units[kButton1].id); },
               Error::ParentCycle},
        Damage{"ChildListDisagreesWithParents",
               [](auto &b) { putLe32(b, parentField(kPanel) + 8, goodWindow().units[kTitle].id); },
               Error::ChildListMismatch}),
    nameOf);

TEST(DamagedWindowDefinition, MoreUnitsThanTheCallerAllowsAreRefused) {
    Limits limits;
    // A limit below the good window's unit count must be refused, though the bytes themselves are
    // whole.
    limits.maxUnits = 18;
    EXPECT_EQ(readWindowDefinition(goodForm(), limits).error(), Error::LimitExceeded);
}

TEST(CutImage, NoCutOfAGoodImageReadsAsWhole) {
    const auto &whole = goodImage();
    // Every prefix, from empty up to one byte short, must be refused; a failure prints the size of
    // the cut.
    for (size_t size = 0; size < whole.size(); ++size)
        ASSERT_FALSE(readProgramImage(std::span(whole).first(size))) << size;
}

TEST(CutWindowDefinition, NoCutOfAGoodDefinitionReadsAsWhole) {
    const auto &whole = goodForm();
    for (size_t size = 0; size < whole.size(); ++size)
        ASSERT_FALSE(readWindowDefinition(std::span(whole).first(size))) << size;
}

TEST(ReaderErrors, EveryErrorHasItsOwnMessage) {
    std::set<std::string_view> messages;
    // Covers every value from 0 to Error::TooLarge; a message shared by two values fails at the
    // second one and prints its number.
    for (int e = 0; e <= static_cast<int>(Error::TooLarge); ++e)
        EXPECT_TRUE(messages.insert(message(static_cast<Error>(e))).second) << e;
}

} // namespace
} // namespace rozorav::image
