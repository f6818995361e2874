// A viewer session: going through the files, one password for all of them,
// a wrong password then the right one, and nothing written on the way.
#include "viewer/core/view_session.h"

#include "viewer/core/viewer_texts.h"

#include "cli_test_files.h"
#include "gbk.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

namespace {

namespace fs = std::filesystem;
namespace strong = rozorav::protect::strong;
using rozorav::Language;
using namespace rozorav::viewer;
using namespace rozorav::jobs;

// Its non-ASCII characters go through the GBK conversion in protectTogether, where `.value()`
// would throw if they did not convert.
const std::string kPassword = "相机 password";

// The session only hands back bytes, so these need not form an image. Sizes differ by seed (3000 +
// seed), and byte i is the low eight bits of i * 131 + seed, so seed 1 starts 1, 132, 7 (263
// wrapped), which keeps every file's contents apart.
std::string somePicture(unsigned seed) {
    std::string bytes(3000 + seed, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 131 + seed);
    return bytes;
}

// Sets or, with nullptr, removes the environment variable `name`.
void putEnvironment(const char *name, const char *value) {
#ifdef _WIN32
    // On Windows an empty value removes the variable, which is how nullptr is passed on.
    _putenv_s(name, value ? value : "");
#else
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
#endif
}

// Every name under `folder`, with each file's size and modification time.
std::set<std::string> snapshot(const fs::path &folder) {
    // Directories appear by path alone; files also carry size and modification time, so any new,
    // removed, resized or rewritten entry under `folder` changes the set.
    std::set<std::string> entries;
    for (const auto &entry : fs::recursive_directory_iterator(folder)) {
        std::string line = entry.path().string();
        if (entry.is_regular_file())
            line += " " + std::to_string(entry.file_size()) + " " +
                    std::to_string(entry.last_write_time().time_since_epoch().count());
        entries.insert(line);
    }
    return entries;
}

class ViewerSession : public testing::Test {
  public:
    ViewerSession() : base_(cli_test::makeFreshFolder("rozorav-viewer-session-test")) {
        fs::create_directories(pictures());
        // tmp sits inside base_, so a snapshot of base_ also covers any temporary file made there,
        // and the destructor's remove_all takes it too.
        fs::create_directories(temporary());
    }
    ~ViewerSession() override { fs::remove_all(base_); }

    fs::path pictures() const { return base_ / "pictures"; }
    fs::path temporary() const { return base_ / "tmp"; }
    std::string path(const std::string &name) const { return (pictures() / name).string(); }

    // Protects each picture to `<name>.rzv` with one keyring (one salt), as a
    // batch does; somePicture(i) is the i-th.
    void protectTogether(const std::vector<std::string> &names, bool legacy = false,
                         const std::string &password = kPassword) {
        // minimumKdfParams keeps each derivation cheap; sharing `ring` across the loop is what
        // RestoresEachFileOfABatchWithOneDerivation counts on.
        strong::Keyring ring(password);
        RunSettings settings{.kdf = strong::minimumKdfParams};
        settings.legacy = legacy;
        settings.force = true;
        NoProgress progress;
        const std::string passwordGbk = rozorav::gbk::fromUtf8(password).value();
        FileRun run(settings, ring, passwordGbk, progress);
        for (size_t i = 0; i < names.size(); ++i) {
            const std::string picture = path(names[i] + ".png");
            cli_test::writeFile(picture, somePicture(unsigned(i)));
            InputFile input(Language::english, picture);
            try {
                run.protectTo(input, path(names[i] + ".rzv"));
            } catch (const JobError &error) {
                // FAIL() returns from this function, so later names are left unprotected while the
                // test is marked failed.
                FAIL() << error.message;
            }
            // Only the .rzv files stay in the folder.
            fs::remove(picture);
        }
    }

    // A session over the folder of `first`, counting its key derivations.
    ViewSession session(const std::string &first) {
        // Every key derivation the session asks for passes through this lambda, which counts it
        // and then runs argon2id; it captures `this`, so the fixture must outlive the session, as
        // it does within each test.
        return ViewSession(protectedFilesBeside({path(first)}), Language::english,
                           [this](std::span<uint8_t> key, std::span<const uint8_t> password,
                                  const strong::Salt &salt, strong::KdfParams params) {
                               ++derivations_;
                               return strong::argon2id(key, password, salt, params);
                           });
    }

    fs::path base_;
    unsigned derivations_ = 0;
};

// The files are taken in the order a, b, c and the walk starts at b, the second of three; next
// from c wraps to a and previous from a wraps to c.
TEST_F(ViewerSession, GoesRoundTheFolderBothWays) {
    protectTogether({"a", "b", "c"});
    ViewSession viewer = session("b.rzv");
    const struct {
        void (ViewSession::*step)();
        const char *name;
    } steps[] = {
        {&ViewSession::next, "c.rzv"},     {&ViewSession::next, "a.rzv"},
        {&ViewSession::previous, "c.rzv"}, {&ViewSession::previous, "b.rzv"},
        {&ViewSession::previous, "a.rzv"},
    };
    EXPECT_EQ(viewer.currentName(), "b.rzv");
    EXPECT_EQ(viewer.title(), "b.rzv (2/3) - Rozorav Viewer");
    for (const auto &s : steps) {
        (viewer.*s.step)();
        EXPECT_EQ(viewer.currentName(), s.name);
    }
}

// All three files share one salt, so the derivation made for a.rzv serves b and c as well. The
// comma operator moves on only after each check, and the last next wraps back to a without
// restoring it.
TEST_F(ViewerSession, RestoresEachFileOfABatchWithOneDerivation) {
    protectTogether({"a", "b", "c"});
    ViewSession viewer = session("a.rzv");
    viewer.setPassword(kPassword);
    for (unsigned i = 0; i < 3; ++i, viewer.next())
        EXPECT_EQ(viewer.restoreCurrent().view(), somePicture(i)) << viewer.currentName();
    EXPECT_EQ(derivations_, 1u);
}

TEST_F(ViewerSession, AWrongPasswordThenTheRightOne) {
    // Each pass protects a.rzv again, first in the strong form and then in the legacy one, and
    // opens a new session; the right password set after a failure must then open the file on that
    // same session.
    for (const bool legacy : {false, true}) {
        SCOPED_TRACE(legacy ? "legacy" : "strong");
        protectTogether({"a"}, legacy);
        ViewSession viewer = session("a.rzv");
        viewer.setPassword("not the password");
        try {
            viewer.restoreCurrent();
            ADD_FAILURE() << "a wrong password opened the file";
        } catch (const JobError &error) {
            EXPECT_TRUE(ViewSession::isWrongPassword(error)) << error.message;
        }
        viewer.setPassword(kPassword);
        EXPECT_EQ(viewer.restoreCurrent().view(), somePicture(0));
    }
}

TEST_F(ViewerSession, TellsWhatKeepsAFileFromOpening) {
    protectTogether({"a"});
    std::string bytes = cli_test::readFile(path("a.rzv"));
    // Flipping the lowest bit of the fifth byte from the end keeps the file recognisable as
    // protected but spoils its contents, which must be reported as damaged rather than as a wrong
    // password.
    bytes[bytes.size() - 5] ^= 1;
    cli_test::writeFile(path("b.rzv"), bytes);
    cli_test::writeFile(path("c.rzv"), "no protected file at all");
    const struct {
        const char *name;
        const char *password;
        Failure failure;
    } cases[] = {
        {"b.rzv", kPassword.c_str(), Failure::damaged},
        {"c.rzv", kPassword.c_str(), Failure::notProtected},
        {"a.rzv", "", Failure::emptyPassword},
    };
    for (const auto &c : cases) {
        ViewSession viewer = session(c.name);
        viewer.setPassword(c.password);
        try {
            viewer.restoreCurrent();
            ADD_FAILURE() << c.name << " opened";
        } catch (const JobError &error) {
            EXPECT_EQ(error.failure, c.failure) << c.name << ": " << error.message;
            EXPECT_FALSE(ViewSession::isWrongPassword(error)) << c.name;
            EXPECT_FALSE(error.message.empty()) << c.name;
        }
    }
}

TEST_F(ViewerSession, WritesNothing) {
    protectTogether({"a", "b"});
    protectTogether({"c"}, true);
    // Where the system's temporary folder would be, for this process.
    const char *temporaryVariable =
#ifdef _WIN32
        "TMP";
#else
        "TMPDIR";
#endif
    // getenv's pointer may not survive the next change to the environment, so its text is copied
    // before putEnvironment.
    const char *oldTemporary = std::getenv(temporaryVariable);
    const std::string savedTemporary = oldTemporary ? oldTemporary : "";
    // The system's temporary folder is moved into base_, so any temporary file the session makes
    // is seen by snapshot and by the is_empty check.
    putEnvironment(temporaryVariable, temporary().string().c_str());
    const std::set<std::string> before = snapshot(base_);
    {
        // The block destroys the session before the second snapshot, so anything written on
        // teardown is caught too. a.rzv and b.rzv share a salt while the legacy c.rzv has its own,
        // so the loop opens both forms after a wrong try.
        ViewSession viewer = session("a.rzv");
        viewer.setPassword("wrong");
        EXPECT_THROW(viewer.restoreCurrent(), JobError);
        viewer.setPassword(kPassword);
        for (int i = 0; i < 3; ++i, viewer.next())
            EXPECT_FALSE(viewer.restoreCurrent().empty());
    }
    const std::set<std::string> after = snapshot(base_);
    // Puts back the old value, or removes the variable if it was unset before.
    putEnvironment(temporaryVariable, oldTemporary ? savedTemporary.c_str() : nullptr);
    EXPECT_EQ(after, before);
    EXPECT_TRUE(fs::is_empty(temporary()));
}

// Arguments fill the text in order, the name and then position and count; the Chinese title uses
// full-width brackets.
TEST(ViewerTexts, SpeakBothLanguagesWithTheirArguments) {
    EXPECT_EQ(viewerText(Language::english, ViewerText::noPicture, {"a.rzv"}),
              "This protected file holds no picture: a.rzv");
    EXPECT_EQ(viewerText(Language::chinese, ViewerText::fileTitle, {"照片.rzv", "2", "5"}),
              "照片.rzv（2/5）- Rozorav 查看");
}

} // namespace
