/*
 * Tests the kernel's buffer services: splitting a buffer at a separator, cutting left and right
 * parts, and reading and writing whole files. Most tests take kcore::liveBlocks before and after,
 * so any block left unreleased shows up as a count mismatch. Parts and split pieces keep the bytes
 * they were cut from alive after that buffer is released, and a hand-built buffer's part must
 * survive its source too. The Files fixture works in a per-process temporary directory and
 * restores its permissions before removing it, because one test leaves it read-only for a while.
 */
#include "kernel/core/blocks.h"
#include "kernel/core/buffer_commands.h"
#include "kernel/core/file_io.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A null buffer and a zero-size buffer both give "", so a null result compares equal to an empty
// string.
std::string bytes(const kc_buffer *b) {
    return b && b->size ? std::string(reinterpret_cast<const char *>(b->data), b->size) : "";
}

kc_buffer *buffer(const std::string &s) { return kcore::textToBuffer(s); }

struct SplitCase {
    const char *name;
    std::string input;
    std::string separator;
    std::vector<std::string> pieces;
};

class Split : public ::testing::TestWithParam<SplitCase> {};

// The table counts a match at every start position, overlaps included: "AAA" split at "AA" matches
// at 0 and at 1, giving three empty pieces.
TEST_P(Split, CutsAtEveryStartPosition) {
    const SplitCase &c = GetParam();
    const int64_t before = kcore::liveBlocks();
    kc_buffer *in = buffer(c.input), *sep = buffer(c.separator);
    kc_buffer_list *list = kcore::split(in, sep);
    ASSERT_NE(list, nullptr);
    std::vector<std::string> got;
    for (uint64_t i = 0; i < list->count; ++i)
        got.push_back(bytes(list->items[i]));
    EXPECT_EQ(got, c.pieces);
    // Releasing the input before the second check shows each piece still holds the shared bytes.
    kcore::releaseBlock(in); // the pieces outlive the buffer they share
    for (uint64_t i = 0; i < list->count; ++i)
        EXPECT_EQ(bytes(list->items[i]), c.pieces[i]);
    // Only the list is released, not its items, so the final count matching proves releasing the
    // list frees its pieces as well.
    kcore::releaseBlock(list);
    kcore::releaseBlock(sep);
    EXPECT_EQ(kcore::liveBlocks(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, Split,
    ::testing::Values(SplitCase{"none", "abc", "X", {"abc"}},
                      SplitCase{"once", "abXcd", "X", {"ab", "cd"}},
                      SplitCase{"whole", "AB", "AB", {"", ""}},
                      SplitCase{"atStart", "ABcd", "AB", {"", "cd"}},
                      SplitCase{"atEnd", "cdAB", "AB", {"cd", ""}},
                      SplitCase{"touching", "xABABy", "AB", {"x", "", "y"}},
                      SplitCase{"overlapping", "AAA", "AA", {"", "", ""}},
                      SplitCase{"sharedMarker", "1@#$@#$2", "@#$@#$", {"1", "2"}},
                      SplitCase{"markerTwiceOverlap", "x@#$---@#$---@#$y", "@#$---@#$", {"x", "", "y"}},
                      SplitCase{"emptyInput", "", "AB", {""}},
                      SplitCase{"emptySeparator", "abc", "", {"abc"}},
                      SplitCase{"longerSeparator", "ab", "abc", {"ab"}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(BufferParts, ClampAndShareTheirBytes) {
    const int64_t before = kcore::liveBlocks();
    kc_buffer *b = buffer("ABCDEFG");
    struct {
        int64_t n;
        std::string left, right;
    } cases[] = {{3, "ABC", "EFG"}, {0, "", ""}, {-4, "", ""}, {7, "ABCDEFG", "ABCDEFG"}, {99, "ABCDEFG", "ABCDEFG"}};
    for (auto &c : cases) {
        kc_buffer *l = kcore::leftPart(b, c.n), *r = kcore::rightPart(b, c.n);
        EXPECT_EQ(bytes(l), c.left) << c.n;
        EXPECT_EQ(bytes(r), c.right) << c.n;
        kcore::releaseBlock(l);
        kcore::releaseBlock(r);
    }
    kc_buffer *head = kcore::leftPart(b, 3);
    EXPECT_EQ(head->data, b->data) << "a part shares the bytes it was cut from";
    // The source goes first, so reading head afterwards checks that a shared part keeps the bytes
    // alive.
    kcore::releaseBlock(b);
    EXPECT_EQ(bytes(head), "ABC");
    kcore::releaseBlock(head);
    EXPECT_EQ(kcore::liveBlocks(), before);
}

TEST(BufferParts, PartsOfAProgramMadeBufferAreCopies) {
    // One block holds the buffer header followed by its three data bytes, with data pointing
    // inside that same block.
    auto *block = static_cast<uint8_t *>(kcore::allocateBlock(sizeof(kc_buffer) + 3));
    auto *b = reinterpret_cast<kc_buffer *>(block);
    b->size = 3;
    b->data = block + sizeof(kc_buffer);
    std::memcpy(block + sizeof(kc_buffer), "xyz", 3);
    kc_buffer *part = kcore::rightPart(b, 2);
    // After the source block is gone the part must still read "yz", so it cannot point into that
    // block.
    kcore::releaseBlock(b);
    EXPECT_EQ(bytes(part), "yz");
    kcore::releaseBlock(part);
}

class Files : public ::testing::Test {
  protected:
    // The process id in the name keeps concurrent test runs from sharing a directory.
    fs::path dir = fs::temp_directory_path() / ("rozorav-files-" + std::to_string(::getpid()));
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override {
        // One test makes the directory read-only; without restoring owner rights first, remove_all
        // could fail.
        fs::permissions(dir, fs::perms::owner_all);
        fs::remove_all(dir);
    }
    std::string path(const char *name) const { return (dir / name).string(); } // ASCII: GBK as is
    static void put(const std::string &p, const std::string &content) {
        std::ofstream(p, std::ios::binary) << content;
    }
    static std::string get(const std::string &p) {
        std::ifstream f(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
};

TEST_F(Files, ReadGivesTheWholeFileAndAnEmptyFileReadsAsEmpty) {
    // An embedded NUL byte checks that reading is binary and takes the full length.
    put(path("pic"), std::string("A\0B", 3));
    put(path("empty"), "");
    auto r = kcore::readWholeFile(path("pic").c_str());
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(bytes(r.buffer), std::string("A\0B", 3));
    kcore::releaseBlock(r.buffer);
    auto e = kcore::readWholeFile(path("empty").c_str());
    EXPECT_TRUE(e.ok);
    EXPECT_EQ(bytes(e.buffer), "");
    kcore::releaseBlock(e.buffer);
}

TEST_F(Files, ReadFailuresCarryAReason) {
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    put(path("huge"), "");
    // One shift by 40 makes a 1 TiB file that takes no real disk space.
    fs::resize_file(path("huge"), uint64_t(1) << 40); // sparse: more than any memory here
    // Missing file, directory, FIFO, oversized file and empty path must each fail with a reason
    // and no buffer.
    for (std::string p : {path("missing"), dir.string(), path("fifo"), path("huge"), std::string()}) {
        auto r = kcore::readWholeFile(p.c_str());
        EXPECT_FALSE(r.ok) << p;
        EXPECT_FALSE(r.reason.empty()) << p;
        EXPECT_EQ(r.buffer, nullptr);
    }
}

TEST_F(Files, WriteReplacesTheTargetWhole) {
    put(path("out"), "old content that is longer");
    kc_buffer *b = buffer("new");
    auto w = kcore::writeWholeFile(path("out").c_str(), b);
    EXPECT_TRUE(w.ok);
    EXPECT_EQ(get(path("out")), "new");
    kcore::releaseBlock(b);
}

TEST_F(Files, FailedWriteLeavesTheTargetAsItWas) {
    kc_buffer *b = buffer("new");
    fs::create_directories(dir / "folder");
    auto intoFolder = kcore::writeWholeFile((dir / "folder").c_str(), b);
    EXPECT_FALSE(intoFolder.ok);
    EXPECT_TRUE(fs::is_directory(dir / "folder"));
    auto noParent = kcore::writeWholeFile(path("no/such/file").c_str(), b);
    EXPECT_FALSE(noParent.ok);
    EXPECT_FALSE(noParent.reason.empty());
    if (::geteuid() != 0) { // root writes anywhere
        put(path("kept"), "old");
        fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
        auto readOnly = kcore::writeWholeFile(path("kept").c_str(), b);
        EXPECT_FALSE(readOnly.ok);
        fs::permissions(dir, fs::perms::owner_all);
        EXPECT_EQ(get(path("kept")), "old");
    }
    // What should remain is "folder", plus "kept" when not root, so any further entry is a
    // leftover temporary file.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), geteuid() ? 2 : 1)
        << "no temporary file is left behind";
    kcore::releaseBlock(b);
}

} // namespace
