// The window definition writer and reader: the real window table round trip,
// the stored layout facts, and a small definition pinned byte for byte.
#include "image_bytes.h"
#include "unit_matchers.h"
#include "window_definition.h"
#include "window_table.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace rozorav::image {
namespace {

using test::fromHex;
using test::le32;
using test::sameUnits;

// Writes the window table once, on first use, and reuses the bytes in every test. The result is
// taken through value() unchecked.
const std::vector<uint8_t> &realForm() {
    static const std::vector<uint8_t> bytes = writeWindowDefinition(mainWindowUnits()).value();
    return bytes;
}

// The header word at 28 is the unit count.
size_t unitCount() {
    return le32(realForm(), 28);
}
// The record area starts after the header and two tables of one word per unit: identifiers, then
// record offsets. With two units it starts 16 bytes after the header.
size_t recordArea() {
    return kFormHeaderSize + 8 * unitCount();
}
// The offset table follows the identifier table, and its offsets count from the start of the
// record area.
uint32_t recordOffset(size_t i) {
    return le32(realForm(), kFormHeaderSize + 4 * unitCount() + 4 * i);
}
// Each record begins with a length word that does not count itself. That is why the tests below
// add 4, as in the small definition, where length 211 puts the next record at 215.
uint32_t recordLength(size_t i) {
    return le32(realForm(), recordArea() + recordOffset(i));
}

TEST(RealWindowDefinition, ReadsBackAsTheWindowTable) {
    auto read = readWindowDefinition(realForm());
    ASSERT_TRUE(read) << message(read.error());
    EXPECT_EQ(read->window, KC_MAIN_WINDOW);
    const std::vector<kc_unit> units = read->kcUnits();
    const auto table = mainWindowUnits();
    ASSERT_EQ(units.size(), table.size());
    for (size_t i = 0; i < units.size(); ++i)
        EXPECT_TRUE(sameUnits(units[i], table[i])) << "position " << i + 1;
}

// Reading and rewriting must reproduce the original bytes exactly, not just equal units.
TEST(RealWindowDefinition, RewritingWhatWasReadGivesTheSameBytes) {
    auto read = readWindowDefinition(realForm());
    ASSERT_TRUE(read);
    auto again = writeWindowDefinition(read->kcUnits(), read->window);
    ASSERT_TRUE(again);
    EXPECT_EQ(again.value(), realForm());
}

TEST(RealWindowDefinition, HeaderCountsUnitsAndMeasuresTheRest) {
    const auto &b = realForm();
    EXPECT_EQ(le32(b, 0), 8u);
    EXPECT_EQ(le32(b, 4), 0x52010001u);
    EXPECT_EQ(le32(b, 8), 0x0060C6A0u);
    EXPECT_EQ(le32(b, 12), 0x00E55F68u);
    EXPECT_EQ(le32(b, 16), 0x1901000Bu);
    EXPECT_EQ(le32(b, 20), 0u);
    EXPECT_EQ(le32(b, 24), 0u);
    // The real table has 19 units.
    EXPECT_EQ(le32(b, 28), 19u);
    // The word at 32 counts every byte after the 36-byte header. In the small definition, 16 bytes
    // of tables plus records of 4 + 211 and 4 + 104 give 339.
    EXPECT_EQ(le32(b, 32), b.size() - 36);
}

TEST(RealWindowDefinition, FirstRecordAtZeroAndEachNextRightAfterThePrevious) {
    // Records are packed with no gaps between them.
    EXPECT_EQ(recordOffset(0), 0u);
    for (size_t i = 1; i < unitCount(); ++i)
        EXPECT_EQ(recordOffset(i), recordOffset(i - 1) + recordLength(i - 1) + 4) << i;
    const size_t last = unitCount() - 1;
    // The last record ends exactly at the end of the file.
    EXPECT_EQ(recordArea() + recordOffset(last) + recordLength(last) + 4, realForm().size());
}

TEST(RealWindowDefinition, EmptyNameOfTheWindowsOwnUnitKeepsBothTerminators) {
    const auto &b = realForm();
    // The name follows the length word, the type word and 20 reserved bytes. An empty name and an
    // empty remark are each a lone zero byte, followed by a reserved word and then left, which is
    // 50 here.
    const size_t name = recordArea() + 4 + 4 + 20;
    EXPECT_EQ(b[name], 0);             // name
    EXPECT_EQ(b[name + 1], 0);         // remark
    EXPECT_EQ(le32(b, name + 2), 0u);  // reserved
    EXPECT_EQ(le32(b, name + 6), 50u); // left
}

TEST(RealWindowDefinition, NegativeGeometryStaysNegative) {
    // Index 10 is the 11th unit. Its name bytes confirm the right record before left is located
    // after the name's terminator, the empty remark's terminator and 4 reserved bytes.
    const size_t corner = 10; // 图片框7
    const std::string name = "\xCD\xBC\xC6\xAC\xBF\xF2\x37";
    const size_t at = recordArea() + recordOffset(corner) + 4 + 4 + 20;
    const auto &b = realForm();
    ASSERT_EQ(std::string(b.begin() + at, b.begin() + at + name.size()), name);
    const size_t left = at + name.size() + 1 + 1 + 4;
    // -1 is stored as the two's-complement word 0xFFFFFFFF and reads back as -1.
    EXPECT_EQ(static_cast<int32_t>(le32(b, left)), -1);
    EXPECT_EQ(readWindowDefinition(b)->units[corner].left, -1);
}

TEST(RealWindowDefinition, PictureLengthCountsOnlyTheStream) {
    // The record ends with two zero words. Before them come the picture bytes, preceded by a
    // length word that counts only the picture.
    const size_t banner = 18; // 图片框9, the record's last field is its picture block
    const kc_picture &picture = mainWindowUnits()[banner].picture;
    const auto &b = realForm();
    const size_t end = recordArea() + recordOffset(banner) + 4 + recordLength(banner);
    EXPECT_EQ(le32(b, end - 8), 0u);
    EXPECT_EQ(le32(b, end - 4), 0u);
    const size_t stream = end - 8 - picture.size;
    EXPECT_EQ(le32(b, stream - 4), picture.size);
    EXPECT_TRUE(std::equal(picture.data, picture.data + picture.size, b.begin() + stream));
}

// Record lengths: the stored lengths less what our own pictures and title
// change. `variable` is the part of the stored length that is picture bytes
// (or, for the title label, its text); 0 marks a record that must match the
// stored length exactly. `added` is what our own bindings add, 8 bytes each
// (event, handler entry): the window binds the dropped-files event and
// Escape, the two action labels the dropped-files event and the right
// button's release, the path box Enter.
struct StoredRecord {
    // A 1-based position in the window table.
    size_t position;
    // The record length as stored, without its own length word.
    uint32_t length;
    // Picture bytes or title text inside that stored length.
    uint32_t variable;
    // Bytes our bindings add, at 8 per binding.
    uint32_t added = 0;
};

// The title label varies by its text. Every other unit varies by the total of both pictures.
uint32_t ourVariableBytes(const kc_unit &u) {
    if (u.type == KC_TYPE_TRANSPARENT_LABEL)
        return static_cast<uint32_t>(std::string(u.text).size());
    return static_cast<uint32_t>(u.picture.size + u.lit_picture.size);
}

class RecordLength : public ::testing::TestWithParam<StoredRecord> {};

TEST_P(RecordLength, DiffersFromTheStoredOneOnlyByPictureAndTitleBytes) {
    const StoredRecord row = GetParam();
    const kc_unit &u = mainWindowUnits()[row.position - 1];
    // A row with no variable part requires our unit to have neither pictures nor text, so the
    // length must match exactly apart from bindings.
    if (row.variable == 0) {
        EXPECT_EQ(ourVariableBytes(u), 0u);
    }
    // For example, row 7 gives 157 - 13 + 7 + 0 = 151, the title label length checked below.
    EXPECT_EQ(recordLength(row.position - 1),
              row.length - row.variable + ourVariableBytes(u) + row.added);
}

INSTANTIATE_TEST_SUITE_P(EveryUnit, RecordLength,
                         ::testing::Values(StoredRecord{1, 1808, 1581, 16},
                                           StoredRecord{2, 220, 0, 16}, StoredRecord{3, 204, 0},
                                           StoredRecord{4, 114, 0}, StoredRecord{5, 220, 0, 16},
                                           StoredRecord{6, 192, 0, 8}, StoredRecord{7, 157, 13},
                                           StoredRecord{8, 990, 838}, StoredRecord{9, 1132, 980},
                                           StoredRecord{10, 1139, 987}, StoredRecord{11, 193, 51},
                                           StoredRecord{12, 193, 51}, StoredRecord{13, 191, 49},
                                           StoredRecord{14, 433, 291}, StoredRecord{15, 2672, 2518},
                                           StoredRecord{16, 316, 170}, StoredRecord{17, 191, 49},
                                           StoredRecord{18, 192, 50},
                                           StoredRecord{19, 11127, 10985}));

// Position 7 in the table is index 6.
TEST(RealWindowDefinition, TitleLabelIsSixBytesShorterThanTheStoredOne) {
    // Our title "Rozorav" has 7 bytes where the stored record's had 13.
    EXPECT_EQ(recordLength(6), 151u);
}

// Property blocks of the real table: the bytes before and after the pictures,
// which hold every numbered value as stored. Blocks without pictures are
// pinned whole.
struct StoredBlock {
    // Suffix for the test instance's name.
    const char *name;
    // A 1-based position in the window table.
    size_t position;
    // Hex of the bytes that open the property block.
    const char *head;
    // Hex of the bytes that close the record. It is empty for blocks without pictures, where the
    // head covers the whole block.
    const char *tail;
};

class PropertyBlock : public ::testing::TestWithParam<StoredBlock> {};

TEST_P(PropertyBlock, KeepsEveryStoredValue) {
    const StoredBlock row = GetParam();
    const kc_unit &u = mainWindowUnits()[row.position - 1];
    const auto &b = realForm();
    // Each unit whose parent is this one adds a 4-byte child entry to the record.
    size_t children = 0;
    for (const kc_unit &other : mainWindowUnits())
        children += other.parent == u.id;
    const size_t record = recordArea() + recordOffset(row.position - 1) + 4;
    // 83 is the fixed part with an empty name, as laid out in the small definition: type 4,
    // reserved 20, two terminators 2, reserved 4, geometry 16, reserved 4, parent 4, child count
    // 4, pointer block 12, tag 1, flags 4, reserved 4, binding count 4.
    const size_t start =
        record + 83 + std::string(u.name).size() + 4 * children + 8 * u.binding_count;
    const size_t end = record + recordLength(row.position - 1);
    const auto head = fromHex(row.head), tail = fromHex(row.tail);
    ASSERT_LE(start + head.size() + tail.size(), end);
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + start, b.begin() + start + head.size()), head);
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + end - tail.size(), b.begin() + end), tail);
    // Besides head, tail and picture bytes, the block holds one length word if there is only a
    // main picture and two if there is a lit picture.
    const size_t pictures = u.picture.size + u.lit_picture.size;
    EXPECT_EQ(end - start, head.size() + tail.size() + pictures +
                               (u.lit_picture.size ? 8
                                : pictures         ? 4
                                                   : 0));
}

// Instances are named after each row's name field.
INSTANTIATE_TEST_SUITE_P(
    EveryKind, PropertyBlock,
    ::testing::Values(
        StoredBlock{"Window", 1,
                    "00000000 00000000 00000000 00000000 00000000 06000000 00000000 01000000 "
                    "ddffff00 00000000 00000000 01000000 01000000 01000000 00000000 00000000 "
                    "01000000 00000000 00000000 01000000 01000000 00000000 00000000 00000000 "
                    "00000000",
                    "00000000 00000000 00000000 00000000"},
        StoredBlock{"Label", 2,
                    "00000000 00000000 00000000 00000000 00000000 02000000 00000000 08000000 "
                    "00000000 bbe8ea00 ffffff00 80808000 ff508000 bbe8ea00 01000000 00000000 "
                    "80808000 ffffff00 80808000 01000000 01000000 00000000 00000000 00000000 "
                    "08000000 bde2c3dcc2b7beb6 00000000 00000000",
                    ""},
        StoredBlock{"PasswordBox", 3,
                    "00000000 00000000 00000000 00000000 00000000 02000000 00000000 ff000000 "
                    "bbe8ea00 01000000 00000000 00000000 00000000 01000000 00000000 2a00 "
                    "00000000 00000000 00000000 64000000 00000000 00000000 00000000 "
                    "0c000000 c7e0e1b0d6f1d3b0cbc9b7e7 00000000 00000000",
                    ""},
        StoredBlock{"Dialog", 4, "00000000 00000000 00000000 00000000 00000000", ""},
        StoredBlock{"PathBox", 6,
                    "00000000 00000000 00000000 00000000 00000000 02000000 00000000 ffffff00 "
                    "bbe8ea00 01000000 00000000 00000000 00000000 01000000 00000000 2a00 "
                    "00000000 00000000 00000000 64000000 00000000 00000000 00000000 "
                    "00000000 00000000 00000000",
                    ""},
        StoredBlock{"TitleLabel", 7,
                    "00000000 00000000 00000000 00000000 00000000 01000000 00000000 ffffff00 "
                    "00000000 01000000 00000000 00000000 07000000 526f7a6f726176",
                    ""},
        StoredBlock{"GraphicButton", 8,
                    "00000000 00000000 00000000 00000000 00000000 01000000 00000000 00000000 "
                    "000000ff",
                    "00000000 00000000"},
        StoredBlock{"PictureBox", 11,
                    "00000000 00000000 00000000 00000000 00000000 02000000 00000000 000000ff "
                    "02000000 01000000",
                    "00000000 00000000"}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- A small definition, every byte written out ---------------------------------

constexpr kc_binding kSizeChanged[] = {{KC_EVENT_SIZE_CHANGED, 0x10}};

// A visible window bound to size changed at 0x10, plus a hidden dialog whose left is -1. The two
// records are 211 and 104 bytes long.
std::vector<kc_unit> smallUnits() {
    kc_unit window{};
    window.id = KC_WINDOW_UNIT;
    window.type = KC_TYPE_WINDOW;
    window.name = "";
    window.left = 1;
    window.top = 2;
    window.width = 3;
    window.height = 4;
    window.flags = KC_UNIT_VISIBLE;
    window.bindings = kSizeChanged;
    window.binding_count = 1;
    window.back_colour = 0x00030201;
    window.text_colour = KC_COLOUR_DEFAULT;

    kc_unit dialog{};
    dialog.id = 0x16010045;
    dialog.type = KC_TYPE_DIALOG;
    dialog.name = "D";
    dialog.left = -1;
    dialog.width = 5;
    dialog.height = 6;
    dialog.back_colour = KC_COLOUR_DEFAULT;
    dialog.text_colour = KC_COLOUR_DEFAULT;
    return {window, dialog};
}

const char *const kSmallDefinition = R"(
08000000 01000152 a0c66000 685fe500 0b000119 00000000 00000000  # header
02000000 53010000                    # 2 units, 339 bytes follow
00000106 45000116                    # unit identifiers
00000000 d7000000                    # record offsets: 0, 211 + 4
d3000000 01000100                    # window: length 211, type
00000000 00000000 00000000 00000000 00000000
00 00 00000000                       # empty name, empty remark, reserved
01000000 02000000 03000000 04000000 00000000  # geometry, reserved
00000000 00000000                    # parent, no children
04000000 00000000 00000000           # pointer block, reserved
00 01000000 00000000                 # empty tag, visible, reserved
01000000 04000000 10000000           # one binding: size changed -> 0x10
00000000 00000000 00000000 00000000 00000000
06000000 00000000 01000000 01020300  # 6, 0, 1, background (1, 2, 3)
00000000 00000000 01000000 01000000 01000000 00000000 00000000 01000000
00000000 00000000 01000000 01000000 00000000 00000000 00000000 00000000
00000000                             # no background picture
00000000 00000000 00000000 00000000
68000000 1f000100                    # dialog: length 104, type
00000000 00000000 00000000 00000000 00000000
4400 00 00000000                     # "D", empty remark, reserved
ffffffff 00000000 05000000 06000000 00000000
00000000 00000000
04000000 00000000 00000000
00 00000000 00000000                 # empty tag, not visible
00000000                             # no bindings
00000000 00000000 00000000 00000000 00000000
)";

TEST(SmallWindowDefinition, IsWrittenByteForByte) {
    // The same units must produce every listed byte of kSmallDefinition.
    auto written = writeWindowDefinition(smallUnits());
    ASSERT_TRUE(written);
    EXPECT_EQ(written.value(), fromHex(kSmallDefinition));
}

TEST(SmallWindowDefinition, ReadsBackAsItsUnits) {
    const auto bytes = fromHex(kSmallDefinition);
    auto read = readWindowDefinition(bytes);
    ASSERT_TRUE(read) << message(read.error());
    const auto units = read->kcUnits();
    const auto expected = smallUnits();
    ASSERT_EQ(units.size(), expected.size());
    for (size_t i = 0; i < units.size(); ++i)
        EXPECT_TRUE(sameUnits(units[i], expected[i]));
}

// ---- What the writer refuses ----------------------------------------------------

struct Refusal {
    const char *name;
    std::function<void(std::vector<kc_unit> &)> change;
    Error error;
};

class WriterRefuses : public ::testing::TestWithParam<Refusal> {};

TEST_P(WriterRefuses, WithItsError) {
    // The base list gains a picture unit at index 2, so that some refusals can target a picture
    // box.
    std::vector<kc_unit> units = smallUnits();
    kc_unit picture{};
    picture.id = 0x16010003;
    picture.type = KC_TYPE_PICTURE;
    picture.name = "P";
    picture.back_colour = KC_COLOUR_DEFAULT;
    picture.text_colour = KC_COLOUR_DEFAULT;
    units.push_back(picture);
    // Each row changes the three-unit list before the write is attempted.
    GetParam().change(units);
    EXPECT_EQ(writeWindowDefinition(units).error(), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Table, WriterRefuses,
    ::testing::Values(
        Refusal{"NoUnits", [](auto &u) { u.clear(); }, Error::NoUnits},
        Refusal{"WindowNotFirst", [](auto &u) { std::swap(u[0], u[1]); },
                Error::FirstUnitNotWindow},
        Refusal{"SecondWindow", [](auto &u) { u[1].type = KC_TYPE_WINDOW; },
                Error::FirstUnitNotWindow},
        Refusal{"UnknownType", [](auto &u) { u[1].type = 0x00010099; }, Error::UnknownKind},
        Refusal{"TextOnAPictureBox", [](auto &u) { u[2].text = "x"; }, Error::FieldNotStored},
        Refusal{"ModeOnADialog", [](auto &u) { u[1].display_mode = 1; }, Error::FieldNotStored},
        Refusal{"SameIdentifierTwice", [](auto &u) { u[2].id = u[1].id; }, Error::DuplicateUnit},
        Refusal{"ParentNotInTheList", [](auto &u) { u[1].parent = 0x16019999; },
                Error::UnknownParent},
        Refusal{"ParentIsTheWindowsOwnUnit", [](auto &u) { u[1].parent = KC_WINDOW_UNIT; },
                Error::UnknownParent},
        Refusal{"ParentsInACircle",
                [](auto &u) {
                    // Two units that parent each other have no root, so the writer reports a
                    // cycle.
                    u[1].parent = u[2].id;
                    u[2].parent = u[1].id;
                },
                Error::ParentCycle}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace rozorav::image
