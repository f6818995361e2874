// Restoring into memory only, for a viewer, and removing the original after a
// protect: only once the protected file, read back from the disk, gives the
// picture again; otherwise the picture stays.
#include "file_job.h"

#include "cli_test_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;
namespace strong = rozorav::protect::strong;
using namespace rozorav::jobs;
using cli_test::readFile;
using cli_test::writeFile;

const std::string kPassword = "own password";

// Builds `size` bytes that depend only on the index and `seed`: each byte is the low 8 bits of
// (i*131 + seed) XOR (i >> 7). With seed 7, byte 0 is 7 and byte 128 is 16775 ^ 1 = 16774, whose
// low byte is 134. Two seeds give different pictures of the same size.
std::string somePicture(size_t size, unsigned seed = 7) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 131 + seed) ^ (i >> 7));
    return bytes;
}

class InMemory : public testing::Test {
  public:
    // Each test gets a fresh folder, and the destructor deletes it with everything in it, so no
    // files carry over between tests.
    InMemory() : dir_(cli_test::makeFreshFolder("rozorav-in-memory-test")) {}
    ~InMemory() override { fs::remove_all(dir_); }
    std::string path(const std::string &name) const { return (dir_ / name).string(); }

    // The minimum key-derivation parameters keep every protect and restore cheap; `legacy` alone
    // picks the format that is written.
    RunSettings settings(bool legacy) const {
        RunSettings s{.kdf = strong::minimumKdfParams};
        s.legacy = legacy;
        return s;
    }
    // A new keyring and run are built on every call, so `password` seals this file alone; the
    // target is written into the test folder.
    void protect(const std::string &picture, const std::string &target, bool legacy,
                 const std::string &password = kPassword) {
        strong::Keyring ring(password);
        FileRun run(settings(legacy), ring, password, progress_);
        InputFile input(Language::english, path(picture));
        run.protectTo(input, path(target));
    }
    // The removal as a run with `password` asks it; the failure kind, if any.
    std::optional<Failure> remove(const std::string &picture, const std::string &protectedFile,
                                  const std::string &password = kPassword) {
        // Always built with non-legacy settings, even for files protected in the legacy format:
        // the legacy cases below still expect the removal to succeed.
        strong::Keyring ring(password);
        FileRun run(settings(false), ring, password, progress_);
        try {
            run.removeOriginal(path(picture), path(protectedFile));
            return std::nullopt;
        } catch (const JobError &error) {
            return error.failure;
        }
    }

    fs::path dir_;
    NoProgress progress_;
};

TEST_F(InMemory, GoesOnlyWhenTheProtectedFileGivesThePictureBack) {
    struct Case {
        const char *name;
        bool legacy;
        size_t size;
        // What happens between the protect and the removal.
        std::function<void(InMemory &)> meanwhile;
        const char *password;
        bool removed;
    };
    // Flips the lowest bit of the third-to-last byte of the protected file, in both formats.
    auto flipNearEnd = [](InMemory &t) {
        std::string bytes = readFile(t.path("photo.rzv"));
        bytes[bytes.size() - 3] ^= 1;
        writeFile(t.path("photo.rzv"), bytes);
    };
    // Appends one byte to the original, so it no longer equals what was protected.
    auto pictureChanged = [](InMemory &t) {
        writeFile(t.path("photo.png"), readFile(t.path("photo.png")) + "x");
    };
    // Replaces photo.rzv with a sound protection of a different 5000-byte picture (seed 9). The
    // file opens with the right password but gives other bytes than photo.png.
    auto anotherPictureProtected = [](InMemory &t) {
        writeFile(t.path("other.png"), somePicture(5000, 9));
        fs::remove(t.path("photo.rzv"));
        t.protect("other.png", "photo.rzv", false);
    };
    auto nothing = [](InMemory &) {};
    // "emptyPicture" shows that a zero-byte picture can still be verified and removed.
    const Case cases[] = {
        {"strong", false, 300000, nothing, "own password", true},
        {"legacy", true, 5001, nothing, "own password", true},
        {"emptyPicture", false, 0, nothing, "own password", true},
        {"strongDamaged", false, 300000, flipNearEnd, "own password", false},
        {"legacyDamaged", true, 5001, flipNearEnd, "own password", false},
        {"pictureChangedSince", false, 5000, pictureChanged, "own password", false},
        {"anotherPicture", false, 5000, anotherPictureProtected, "own password", false},
        {"otherPassword", false, 5000, nothing, "not the password", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty folder, because earlier cases leave photo.rzv and
        // other.png behind.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        const std::string picture = somePicture(c.size);
        writeFile(path("photo.png"), picture);
        protect("photo.png", "photo.rzv", c.legacy);
        c.meanwhile(*this);
        // Read after `meanwhile`, so the byte added by pictureChanged is part of what must stay
        // untouched.
        const std::string before = readFile(path("photo.png"));
        const std::optional<Failure> failure = remove("photo.png", "photo.rzv", c.password);
        // Removal succeeds exactly when no failure is returned, and photo.png exists afterwards
        // exactly when it was not removed.
        EXPECT_EQ(!failure.has_value(), c.removed);
        EXPECT_EQ(fs::exists(path("photo.png")), !c.removed);
        EXPECT_TRUE(fs::exists(path("photo.rzv"))) << "the protected file always stays";
        if (!c.removed) {
            // Damage, a changed picture, a different picture and a wrong password are all reported
            // the same way, as notVerified.
            EXPECT_EQ(failure, Failure::notVerified);
            EXPECT_EQ(readFile(path("photo.png")), before) << "the original is untouched";
        }
    }
}

TEST_F(InMemory, RestoresIntoMemoryOnlyWithEachFormatsFailures) {
    struct Case {
        const char *name;
        bool legacy;
        const char *password;
        bool damage;
        std::optional<Failure> failure;
    };
    // The same wrong password fails differently by format: strong reports wrongPassword, legacy
    // reports doesNotFit.
    const Case cases[] = {
        {"strong", false, "own password", false, std::nullopt},
        {"legacy", true, "own password", false, std::nullopt},
        {"strongWrongPassword", false, "other", false, Failure::wrongPassword},
        {"legacyWrongPassword", true, "other", false, Failure::doesNotFit},
        {"strongDamaged", false, "own password", true, Failure::damaged},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        const std::string picture = somePicture(70001);
        writeFile(path("photo.png"), picture);
        protect("photo.png", "photo.rzv", c.legacy);
        if (c.damage) {
            std::string bytes = readFile(path("photo.rzv"));
            // Flips the lowest bit of the middle byte of the protected file.
            bytes[bytes.size() / 2] ^= 1;
            writeFile(path("photo.rzv"), bytes);
        }
        // The entries are counted before the restore and compared afterwards, to show that
        // restoring into memory creates no file.
        const auto before = fs::directory_iterator(dir_);
        const size_t files = size_t(std::distance(before, fs::directory_iterator()));
        strong::Keyring ring(c.password);
        // Non-legacy settings are used even for legacy files; the legacy case still restores, so
        // reading does not depend on `legacy`.
        FileRun run(settings(false), ring, std::string_view(c.password), progress_);
        InputFile input(Language::english, path("photo.rzv"));
        try {
            const SecretText restored = run.restoreToMemory(input);
            // A case that expects a failure but restores anyway fails here.
            EXPECT_FALSE(c.failure);
            EXPECT_EQ(restored.view(), picture);
        } catch (const JobError &error) {
            EXPECT_EQ(error.failure, c.failure) << error.message;
        }
        EXPECT_EQ(size_t(std::distance(fs::directory_iterator(dir_), fs::directory_iterator())),
                  files)
            << "nothing written";
    }
    // Neither format's mark at all.
    writeFile(path("plain.png"), "just a picture");
    // A file with neither format's mark is refused as notProtected, not as damaged or a wrong
    // password.
    strong::Keyring ring(kPassword);
    FileRun run(settings(false), ring, kPassword, progress_);
    InputFile input(Language::english, path("plain.png"));
    try {
        run.restoreToMemory(input);
        // Reached only if the plain file restored without throwing.
        ADD_FAILURE() << "a plain file restored";
    } catch (const JobError &error) {
        EXPECT_EQ(error.failure, Failure::notProtected);
    }
}

TEST_F(InMemory, ABatchCountsTheOriginalsRemoved) {
    // The listener ignores every event; only the returned tally is checked.
    struct Listener : BatchListener {
        void written(const std::string &, const std::string &) override {}
        void skipped(const std::string &, const std::string &) override {}
        void failed(const std::string &, const JobError &) override {}
    } listener;
    writeFile(path("a.png"), somePicture(1000, 1));
    writeFile(path("b.png"), somePicture(2000, 2));
    // Because b.png.rzv already exists, b is skipped rather than overwritten, so its original is
    // not removed either.
    writeFile(path("b.png.rzv"), "an older file of that name"); // skipped: b stays
    RunSettings s = settings(false);
    // With removeOriginals, only files that were actually protected lose their originals;
    // tally.removed counts them.
    s.removeOriginals = true;
    strong::Keyring ring(kPassword);
    FileRun run(s, ring, kPassword, progress_);
    const Tally tally = run.protectEach({path("a.png"), path("b.png")}, listener);
    EXPECT_EQ(tally.done, 1u);
    EXPECT_EQ(tally.skipped, 1u);
    EXPECT_EQ(tally.removed, 1u);
    EXPECT_FALSE(fs::exists(path("a.png")));
    EXPECT_TRUE(fs::exists(path("a.png.rzv")));
    EXPECT_TRUE(fs::exists(path("b.png")));
}

} // namespace
