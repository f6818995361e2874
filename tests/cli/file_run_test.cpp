// The run logic of rozorav-cli called directly, with the cheapest key
// derivation and a count of derivations: one per protect run, one per
// distinct salt on restore; existing outputs skipped or replaced; a stored
// name never leaves the input's folder; statuses and what is left on failure.
#include "file_job.h"

#include "protected_format.h"
#include "strong/strong_format.h"

#include "cli_test_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace strong = rozorav::protect::strong;
using namespace rozorav::jobs;

using cli_test::readFile;
using cli_test::writeFile;

// Gives a view of the string's own bytes as unsigned bytes, with no copy, so the span is only good
// while `text` lives and is not changed.
std::span<const uint8_t> bytesOf(const std::string &text) {
    return {reinterpret_cast<const uint8_t *>(text.data()), text.size()};
}

// The strong magic, 89 52 5A 56 53 0D 0A 1A.
const std::string kMagic = "\x89RZVS\r\n\x1A";

// Each test gets a new folder in the system's temporary folder, and the destructor removes it with
// everything in it, so no test sees another's files.
class FileRunTest : public testing::Test {
  protected:
    FileRunTest() : dir_(cli_test::makeFreshFolder("rozorav-file-run-test")) {}
    ~FileRunTest() override { fs::remove_all(dir_); }

    std::string path(const std::string &name) const { return (dir_ / name).string(); }

    // A keyring for 'password' whose derivations are counted.
    strong::Keyring keyring(const std::string &password) {
        // The derivation callback adds one to derivations_ and then does the real argon2id
        // derivation. A test can therefore count how often a run derived a key, and it sets the
        // count back to zero between phases.
        return strong::Keyring(password, [this](std::span<uint8_t> key, std::span<const uint8_t> pw,
                                                const strong::Salt &salt, strong::KdfParams p) {
            ++derivations_;
            return strong::argon2id(key, pw, salt, p);
        });
    }

    // A strong file sealed by the library with any stored name.
    void sealFile(const std::string &name, const std::string &storedName,
                  const std::string &payload, const std::string &password) {
        // Uses a plain keyring, not the counting one, so sealing test input never changes
        // derivations_. The stored name goes to the library exactly as given, even a hostile one,
        // so restore can be tested against it.
        strong::Keyring ring(password);
        std::vector<uint8_t> out;
        strong::MemorySource source(bytesOf(payload));
        strong::VectorSink sink(out);
        strong::SealOptions options;
        options.kdf = strong::minimumKdfParams;
        ASSERT_EQ(strong::seal(ring, storedName, source, sink, options), strong::Error::None);
        writeFile(dir_ / name, std::string(out.begin(), out.end()));
    }

    // Restores one file to "out" as the tool does; returns the status.
    int restoreTo(const std::string &name, const std::string &password) {
        // Works like the tool on one file. It turns a thrown JobError into its status and keeps
        // the message in message_ for the checks that follow. Success gives exitDone, with the
        // output written to "out" in the test folder.
        strong::Keyring ring = keyring(password);
        FileRun run(kSettings, ring, password, progress_);
        try {
            InputFile input(Language::english, path(name));
            run.restoreTo(input, path("out"));
            return exitDone;
        } catch (const JobError &error) {
            message_ = error.message;
            return error.status;
        }
    }

    // Names in the folder that begin with '.': temporary files left behind.
    bool noHiddenFiles() const {
        // Any entry whose name starts with '.' makes this false, whatever the run left it for.
        for (const auto &entry : fs::directory_iterator(dir_))
            if (entry.path().filename().string().starts_with("."))
                return false;
        return true;
    }

    // The minimum key derivation parameters keep each derivation cheap. Every other setting keeps
    // its default unless a test copies this value and changes it, as the forced run does.
    const RunSettings kSettings{.kdf = strong::minimumKdfParams};
    fs::path dir_;
    unsigned derivations_ = 0;
    std::string message_;
    NoProgress progress_;
    // What the runs over several files told, one line per file.
    struct Notes : BatchListener {
        void written(const std::string &in, const std::string &out) override {
            lines.push_back(in + " -> " + out);
        }
        void skipped(const std::string &in, const std::string &) override {
            lines.push_back(in + " skipped");
        }
        void failed(const std::string &in, const JobError &) override {
            lines.push_back(in + " failed");
        }
        std::vector<std::string> lines;
    } notes_;
};

// Covers three inputs, a short one, a 200000-byte one and an empty one. They are protected with no
// password given as the third argument, and restored with "pw". The inputs are deleted before
// restore so each output can go back under its original name without being skipped.
TEST_F(FileRunTest, EachProtectsWithOneDerivationAndRestoresUnderStoredNames) {
    const std::vector<std::string> contents{"first", std::string(200000, 'x'), ""};
    std::vector<std::string> inputs;
    for (size_t i = 0; i < contents.size(); ++i) {
        inputs.push_back(path("f" + std::to_string(i) + ".jpg"));
        writeFile(inputs.back(), contents[i]);
    }
    {
        strong::Keyring ring = keyring("pw");
        FileRun run(kSettings, ring, std::nullopt, progress_);
        const Tally tally = run.protectEach(inputs, notes_);
        EXPECT_EQ(tally.worst, 0);
        EXPECT_EQ(tally.done, 3u);
    }
    EXPECT_EQ(derivations_, 1u);
    std::vector<std::string> sealed;
    for (const std::string &input : inputs) {
        sealed.push_back(input + ".rzv");
        EXPECT_EQ(readFile(sealed.back()).substr(0, 8), kMagic);
        fs::remove(input);
    }
    derivations_ = 0;
    {
        strong::Keyring ring = keyring("pw");
        FileRun run(kSettings, ring, "pw", progress_);
        const Tally tally = run.restoreEach(sealed, notes_);
        EXPECT_EQ(tally.worst, 0);
        EXPECT_EQ(tally.done, 3u);
    }
    EXPECT_EQ(derivations_, 1u); // one salt for the three files
    for (size_t i = 0; i < contents.size(); ++i)
        EXPECT_EQ(readFile(inputs[i]), contents[i]);
    EXPECT_TRUE(noHiddenFiles());
}

// Inputs a, b and missing give three results: a writes a.rzv, b is skipped because b.rzv already
// exists, and missing fails. The worst status is then exitFile. Restoring after the forced run
// gives "new b", which shows that force replaced the old output with a fresh seal.
TEST_F(FileRunTest, ExistingOutputsAreSkippedUnlessForced) {
    writeFile(dir_ / "a", "new a");
    writeFile(dir_ / "b", "new b");
    writeFile(dir_ / "b.rzv", "old");
    strong::Keyring ring = keyring("pw");
    {
        FileRun run(kSettings, ring, std::nullopt, progress_);
        const Tally tally = run.protectEach({path("a"), path("b"), path("missing")}, notes_);
        EXPECT_EQ(tally.worst, exitFile);
        EXPECT_EQ(notes_.lines,
                  (std::vector<std::string>{path("a") + " -> " + path("a.rzv"),
                                            path("b") + " skipped", path("missing") + " failed"}));
    }
    EXPECT_EQ(readFile(dir_ / "b.rzv"), "old");
    RunSettings forced = kSettings;
    forced.force = true;
    FileRun run(forced, ring, std::nullopt, progress_);
    EXPECT_EQ(run.protectEach({path("b")}, notes_).worst, 0);
    EXPECT_EQ(readFile(dir_ / "b.rzv").substr(0, 8), kMagic);
    fs::remove(dir_ / "b");
    FileRun back(kSettings, ring, "pw", progress_);
    EXPECT_EQ(back.restoreEach({path("b.rzv")}, notes_).worst, 0);
    EXPECT_EQ(readFile(dir_ / "b"), "new b");
}

// One hostile or unusable stored name, the sealed file's name, and the name the payload must get
// inside the "in" folder.
struct NameCase {
    const char *name;
    std::string stored;
    std::string file;     // the sealed file's name
    std::string restored; // where the payload must land, in the same folder
};

class StoredNames : public FileRunTest, public testing::WithParamInterface<NameCase> {};

// Seals into a subfolder "in". The check on x looks at the folder above it, where a name such as
// "../x" would escape to. A count of exactly two entries means the sealed file plus the restored
// one, with no stray or temporary file.
TEST_P(StoredNames, NeverLeaveTheInputsFolder) {
    const NameCase &c = GetParam();
    fs::create_directory(dir_ / "in");
    sealFile("in/" + c.file, c.stored, "payload", "pw");
    strong::Keyring ring = keyring("pw");
    FileRun run(kSettings, ring, "pw", progress_);
    EXPECT_EQ(run.restoreEach({path("in/" + c.file)}, notes_).worst, 0);
    EXPECT_EQ(readFile(dir_ / "in" / c.restored), "payload");
    EXPECT_FALSE(fs::exists(dir_ / "x"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "in"), fs::directory_iterator()), 2);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, StoredNames,
    testing::Values(
        NameCase{"ParentFolder", "../x", "evil.rzv", "x"},
        NameCase{"AbsolutePath", "/etc/x", "evil.rzv", "x"},
        NameCase{"BackslashPath", "..\\..\\x", "evil.rzv", "x"},
        NameCase{"DotDotFallsBackToTheInputsName", "..", "evil.jpg.rzv", "evil.jpg"},
        NameCase{"EmptyFallsBackToTheInputsName", "", "evil.rzv", "evil"},
        NameCase{"ControlCharacterFallsBack", "a\nb", "evil.rzv", "evil"}),
    [](const auto &info) { return std::string(info.param.name); });
// clang-format on

TEST_F(FileRunTest, LegacyFileRestoredWithEachLosesItsSuffixOrGainsOne) {
    // Seals a picture in the legacy layout under two names. "p.rzv" restores to "p" without its
    // suffix, and "q" has no suffix to drop, so it becomes "q.restored". No strong key is derived
    // for either, so derivations_ stays 0.
    const std::string picture = "ABCDEFG";
    const auto bytes = rozorav::protect::protect(bytesOf(picture), "pw");
    writeFile(dir_ / "p.rzv", std::string(bytes.begin(), bytes.end()));
    writeFile(dir_ / "q", std::string(bytes.begin(), bytes.end()));
    strong::Keyring ring = keyring("pw");
    FileRun run(kSettings, ring, "pw", progress_);
    EXPECT_EQ(run.restoreEach({path("p.rzv"), path("q")}, notes_).worst, 0);
    EXPECT_EQ(readFile(dir_ / "p"), picture);
    EXPECT_EQ(readFile(dir_ / "q.restored"), picture);
    EXPECT_EQ(derivations_, 0u);
}

// damage changes the bytes of a good sealed file. status and messageHas give the exit status and a
// piece of the message the restore must report.
struct RestoreCase {
    const char *name;
    std::function<std::string(std::string)> damage; // applied to a sealed "payload"
    std::string password;
    int status;
    const char *messageHas;
};

class RestoreFailures : public FileRunTest, public testing::WithParamInterface<RestoreCase> {};

// Seals 100000 bytes with "pw" and damages the copy. The failed restore must report the expected
// status and message. It must also leave neither "out" nor a hidden temporary file.
TEST_P(RestoreFailures, LeaveNoOutput) {
    const RestoreCase &c = GetParam();
    sealFile("sealed", "name", std::string(100000, 'p'), "pw");
    writeFile(dir_ / "in", c.damage(readFile(dir_ / "sealed")));
    EXPECT_EQ(restoreTo("in", c.password), c.status);
    EXPECT_NE(message_.find(c.messageHas), std::string::npos) << message_;
    EXPECT_FALSE(fs::exists(dir_ / "out"));
    EXPECT_TRUE(noHiddenFiles());
}

// Needs a non-empty file because it uses back(); the sealed file always has bytes. XOR with 1
// changes only the lowest bit of the last byte.
std::string flipLastByte(std::string file) {
    file.back() = static_cast<char>(file.back() ^ 1);
    return file;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, RestoreFailures,
    testing::Values(
        RestoreCase{"WrongPassword", [](std::string f) { return f; }, "px", 1, "wrong password"},
        RestoreCase{"LastChunkChanged", flipLastByte, "pw", 4, "is damaged"},
        RestoreCase{"Cut", [](std::string f) { return f.substr(0, f.size() - 1); }, "pw", 4, "is damaged"},
        RestoreCase{"Extended", [](std::string f) { return f + "x"; }, "pw", 4, "is damaged"},
        RestoreCase{"HeaderChanged", [](std::string f) { f[20] ^= 1; return f; }, "pw", 4, "is damaged"},
        RestoreCase{"NewerVersion", [](std::string f) { f[8] = 9; return f; }, "pw", 4, "newer version"},
        RestoreCase{"OnlyTheMagic", [](std::string) { return kMagic; }, "pw", 4, "is damaged"},
        RestoreCase{"NotProtected", [](std::string) { return std::string("just a picture"); }, "pw", 4, "not a protected file"},
        RestoreCase{"LegacyPasswordDoesNotFit", [](std::string) { return std::string("ab@#$---@#$pw@#$---@#$c"); }, "px", 1, "does not fit"}),
    [](const auto &info) { return std::string(info.param.name); });
// clang-format on

// A legacy file may begin with the strong magic: its picture's second half did.
TEST_F(FileRunTest, LegacyFileThatBeginsWithTheMagicIsRestored) {
    // The 16-byte picture is split at 8: the head is "01234567" and the tail is the magic. The
    // tail-separator-head layout therefore starts with the magic, yet the legacy separator with
    // "pw" still fits. With "px" the separator does not fit, so the strong reader's "newer
    // version" message is expected.
    const std::string picture = "01234567" + kMagic;
    const std::string legacy = kMagic + "@#$---@#$pw@#$---@#$" + "01234567";
    writeFile(dir_ / "in", legacy);
    EXPECT_EQ(restoreTo("in", "pw"), 0) << message_;
    EXPECT_EQ(readFile(dir_ / "out"), picture);
    fs::remove(dir_ / "out");
    // With another password neither rule fits: the strong error is told.
    EXPECT_EQ(restoreTo("in", "px"), 4) << message_;
    EXPECT_NE(message_.find("newer version"), std::string::npos) << message_;
    EXPECT_FALSE(fs::exists(dir_ / "out"));
}

} // namespace
