// The launcher's registry layer on Windows against a key of its own under
// HKEY_CURRENT_USER\Software, removed after each test: what a value reads as,
// and the size it reports whether or not it fits.

#include "win_layer.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

using namespace rozorav::win;

// The key every test here writes under HKEY_CURRENT_USER; the fixture's destructor and the
// missing-key test delete its whole tree, so each row starts with only the value it writes itself.
const wchar_t *const testKey = L"Software\\RozoravLayerTest";

// One read of the value Path through queryTextValue: what is written first (the REG_SZ `value`, or
// a DWORD when `text` is false), the room handed in, and the status, buffer and size expected
// back.
struct Row {
    const char *name;
    std::wstring value; // REG_SZ data written, when `text`
    bool text;
    // Bytes of room passed in `size`, terminating zero included: the 7 bytes of "C:\运行" fit in 8
    // but not in 7.
    std::uint32_t room;
    RegStatus status;
    std::string data; // what the buffer holds afterwards
    // What queryTextValue leaves in its size argument: the bytes needed with the zero after
    // success or moreData (8 when 7 was offered), and the room unchanged (259) when the value is
    // not text.
    std::uint32_t size;
};

void PrintTo(const Row &row, std::ostream *out) {
    *out << row.name;
}

// "C:\运行" is 2 + 1 + 4 bytes in GB18030, 8 with its zero.
const Row rows[] = {
    {"TextFitsAndReadsAsGb18030", L"C:\\\u8fd0\u884c", true, 259, RegStatus::success,
     "C:\\\xd4\xcb\xd0\xd0", 8},
    {"TextFitsExactly", L"C:\\\u8fd0\u884c", true, 8, RegStatus::success, "C:\\\xd4\xcb\xd0\xd0",
     8},
    {"TextOneByteTooLongLeavesTheBuffer", L"C:\\\u8fd0\u884c", true, 7, RegStatus::moreData,
     "untouched", 8},
    {"EmptyText", L"", true, 259, RegStatus::success, "", 1},
    {"NumberIsNoText", L"", false, 259, RegStatus::failed, "untouched", 259},
};

class RegistryLayer : public testing::TestWithParam<Row> {
  protected:
    // Removing the tree after each row keeps one row's value from being read by the next.
    ~RegistryLayer() override { RegDeleteTreeW(HKEY_CURRENT_USER, testKey); }
};

TEST_P(RegistryLayer, ReadsAValue) {
    const Row &row = GetParam();
    if (row.text)
        RegSetKeyValueW(HKEY_CURRENT_USER, testKey, L"Path", REG_SZ, row.value.c_str(),
                        static_cast<DWORD>((row.value.size() + 1) * sizeof(wchar_t)));
    else {
        const DWORD number = 7;
        RegSetKeyValueW(HKEY_CURRENT_USER, testKey, L"Path", REG_DWORD, &number, sizeof number);
    }
    // -1 shows whether openUserKey set the handle; the ASSERT stops the row before a failed open
    // reaches the query.
    KeyHandle key = -1;
    ASSERT_EQ(openUserKey("Software\\RozoravLayerTest", keyRead, key), RegStatus::success);
    // A sentinel, so rows can show that moreData and failure leave the buffer as it was.
    PathBuffer data = "untouched";
    std::uint32_t size = row.room;
    EXPECT_EQ(queryTextValue(key, "Path", data, size), row.status);
    EXPECT_EQ(data, row.data);
    EXPECT_EQ(size, row.size);
    closeKey(key);
}

INSTANTIATE_TEST_SUITE_P(Launcher, RegistryLayer, testing::ValuesIn(rows),
                         [](const testing::TestParamInfo<Row> &info) { return info.param.name; });

// The key starts at 0 so the test can see openUserKey replace it with -1 when the subkey does not
// exist.
TEST(RegistryLayerMissing, KeyAndValueAreNotFound) {
    KeyHandle key = 0;
    EXPECT_EQ(openUserKey("Software\\RozoravLayerTest\\Nowhere", keyRead, key),
              RegStatus::notFound);
    EXPECT_EQ(key, -1);
    // A value named "Other" makes the key exist while Path does not, separating a missing value
    // from a missing key.
    RegSetKeyValueW(HKEY_CURRENT_USER, testKey, L"Other", REG_SZ, L"x", 2 * sizeof(wchar_t));
    ASSERT_EQ(openUserKey("Software\\RozoravLayerTest", keyRead, key), RegStatus::success);
    PathBuffer data;
    std::uint32_t size = 259;
    EXPECT_EQ(queryTextValue(key, "Path", data, size), RegStatus::notFound);
    closeKey(key);
    // A plain TEST has no fixture destructor, so the key is removed here.
    RegDeleteTreeW(HKEY_CURRENT_USER, testKey);
}

// Asking the layer for full access to HKCU\Software is refused with failed, and the handle is set
// to -1 as for a missing key.
TEST(RegistryLayerAccess, OnlyReadIsGranted) {
    KeyHandle key = 0;
    EXPECT_EQ(openUserKey("Software", KEY_ALL_ACCESS, key), RegStatus::failed);
    EXPECT_EQ(key, -1);
}

} // namespace
