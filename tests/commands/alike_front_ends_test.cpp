// One table of protected files and passwords, restored through the job
// engine, the window's decrypt command and the command-line tool: the same
// outcome from each, since they share one engine.
#include "commands.h"
#include "fake_kernel.h"
#include "file_job.h"
#include "texts.h"
#include "program_state.h"
#include "protected_format.h"
#include "strong/strong_format.h"
#include "units.h"
#include "window_jobs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

using rozorav::say;

namespace u = rozorav::unit;
namespace texts = rozorav::texts;
namespace jobs = rozorav::jobs;
namespace strong = rozorav::protect::strong;

// The picture behind every case; each front end's output is compared with it byte for byte.
const std::string kPicture = "GIF89a the picture's bytes";

// Protects kPicture in the legacy format under `password`. Built with "other", the file is one the
// fixture's "pw" cannot restore.
std::string legacyFile(const std::string &password) {
    const auto bytes = rozorav::protect::protect(
        {reinterpret_cast<const uint8_t *>(kPicture.data()), kPicture.size()}, password);
    return std::string(bytes.begin(), bytes.end());
}

// Seals kPicture in the strong format under the stored name "photo.gif", using minimumKdfParams.
// With `damaged`, one bit of the third byte from the end is flipped after sealing: the right
// password then meets a file whose check fails.
std::string strongFile(const std::string &password, bool damaged) {
    strong::Keyring keyring(password);
    std::vector<uint8_t> out;
    strong::MemorySource source(
        {reinterpret_cast<const uint8_t *>(kPicture.data()), kPicture.size()});
    strong::VectorSink sink(out);
    strong::SealOptions options;
    options.kdf = strong::minimumKdfParams;
    strong::seal(keyring, "photo.gif", source, sink, options);
    if (damaged)
        out[out.size() - 3] ^= 1;
    return std::string(out.begin(), out.end());
}

// Runs the real rozorav-cli in the working directory; its exit status. On
// Windows (under Wine) the tool is reached through Wine's drive for "/".
int runTool(const std::string &arguments) {
#ifdef _WIN32
    std::string tool = std::string("Z:") + ROZORAV_CLI_PATH;
    std::replace(tool.begin(), tool.end(), '/', '\\');
    // On Windows the result of std::system is taken as the exit status itself. The tool's messages
    // go to NUL, so only the status is compared.
    return std::system((tool + " " + arguments + " 2>NUL").c_str());
#else
    // std::system gives a wait status here. It is decoded below, and -1 stands for a tool that did
    // not exit normally.
    const int status =
        std::system((std::string(ROZORAV_CLI_PATH) + " " + arguments + " 2>/dev/null").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

// One protected file and what each front end must make of it: the engine's Failure, rozorav-cli's
// exit status and the window's message.
struct AlikeCase {
    const char *name;
    std::string file;
    std::optional<jobs::Failure> failure; // nullopt: restored
    int status;                           // of rozorav-cli
    texts::Words windowMessage;
};

void PrintTo(const AlikeCase &c, std::ostream *os) {
    *os << c.name;
}

// SetUp puts the decrypt path-step caption on label2, so the first onDecrypt is a path step. It
// puts "pw" in the password box, and stores the case's file as "in.rzv" beside a password file
// "pw" for the tool.
class AlikeFrontEnds : public ::testing::TestWithParam<AlikeCase> {
  protected:
    fake::Kernel kernel; // its private folder is the working directory
    void SetUp() override {
        kernel.setText(u::label2, KC_PROP_TEXT, say(texts::decryptPathStep));
        kernel.setText(u::edit3, KC_PROP_TEXT, "pw");
        kernel.putFile("in.rzv", GetParam().file);
        kernel.putFile("pw", "pw");
    }
    void TearDown() override { rozorav::rozorav_shutdown(); }
};

TEST_P(AlikeFrontEnds, GiveTheSameAnswer) {
    const AlikeCase &c = GetParam();
    // The engine.
    {
        strong::Keyring keyring("pw");
        jobs::NoProgress progress;
        // The keyring covers strong files and the plain "pw" covers legacy ones. NoProgress
        // reports nothing.
        jobs::FileRun run({}, keyring, "pw", progress);
        std::optional<jobs::Failure> failure;
        try {
            jobs::InputFile input(jobs::Language::english, "in.rzv");
            run.restoreTo(input, "engine.gif");
        } catch (const jobs::JobError &error) {
            failure = error.failure;
        }
        EXPECT_EQ(failure, c.failure);
        EXPECT_EQ(kernel.file("engine.gif"), c.failure ? "<none>" : kPicture);
    }
    // The window.
    kernel.dialogAnswers.push_back({true, "in.rzv"});
    // First click: the path step takes "in.rzv" from the queued answer. Second click: the picture
    // step restores into "window.gif" through the save dialog.
    onDecrypt(0, 0, 0);
    kernel.dialogAnswers.push_back({true, "window.gif"});
    onDecrypt(0, 0, 0);
    // Exactly one message. A never-protected file gets the legacy wrong-password text here, while
    // the engine reports notProtected.
    EXPECT_EQ(kernel.messages, std::vector<std::string>{say(c.windowMessage)});
    EXPECT_EQ(kernel.file("window.gif"), c.failure ? "<none>" : kPicture);
    // The command-line tool.
    EXPECT_EQ(runTool("restore in.rzv cli.gif --password-file pw"), c.status);
    EXPECT_EQ(kernel.file("cli.gif"), c.failure ? "<none>" : kPicture);
}

INSTANTIATE_TEST_SUITE_P(
    Files, AlikeFrontEnds,
    ::testing::Values(
        AlikeCase{"legacyRight", legacyFile("pw"), std::nullopt, 0, texts::decryptDone},
        AlikeCase{"legacyWrong", legacyFile("other"), jobs::Failure::doesNotFit, 1,
                  texts::legacyWrongPassword},
        AlikeCase{"neverProtected", kPicture, jobs::Failure::notProtected, 4,
                  texts::legacyWrongPassword},
        AlikeCase{"strongRight", strongFile("pw", false), std::nullopt, 0, texts::decryptDone},
        AlikeCase{"strongWrong", strongFile("other", false), jobs::Failure::wrongPassword, 1,
                  texts::wrongPassword},
        AlikeCase{"strongDamaged", strongFile("pw", true), jobs::Failure::damaged, 4,
                  texts::damagedFile}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
