/*
 * Drives the main window through its two action labels, answering every file dialog and message
 * box in advance, and checks the files written, the messages shown and how the window behaves
 * while a background job runs. StrongWindow gives each test its own folder keyed by process id,
 * puts a password into the window's edit box, and sets the sealing KDF to its minimum parameters
 * until TearDown restores the fixed ones. Each test queues its answers before the click that
 * raises the dialog, and `answers.done()` confirms that every queued answer was used.
 */
#include "kernel/qt/background_job.h"
#include "tests/kernel/window_fixture.h"
#include "texts.h"
#include "window_jobs.h"

#include <QCryptographicHash>
#include <QSettings>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

using rozorav::say;

using window_test::Window;
namespace fs = std::filesystem;

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty string.
std::string readAll(const fs::path &p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

const char *const kOwnPassword = "own password";

class StrongWindow : public Window {
  protected:
    fs::path dir;
    void SetUp() override {
        Window::SetUp();
        // The preset password never seals a strong file.
        setPassword(kOwnPassword);
        rozorav::setSealingKdfForTests(rozorav::protect::strong::minimumKdfParams);
        // The process id in the folder name keeps parallel runs apart, and TearDown removes the
        // folder with everything in it.
        dir = fs::temp_directory_path() / ("rozorav-strong-window-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        rozorav::setSealingKdfForTests(rozorav::protect::strong::fixedKdfParams);
        fs::remove_all(dir);
        // Resets the remembered save type to the first entry, so a test that picks the strong type
        // does not leave it set for the next test.
        rememberType(0);
        Window::TearDown();
    }
    // What the save dialog of the encrypt command starts with next time.
    static void rememberType(int index) {
        const std::string types = say(rozorav::texts::protectTypes);
        // The settings key is the hex SHA-1 of the type list text, so the stored index applies
        // only to that exact list; if the list text changes, the key changes and the old index is
        // no longer found.
        const QByteArray hash =
            QCryptographicHash::hash(QByteArray(types.data(), static_cast<qsizetype>(types.size())),
                                     QCryptographicHash::Sha1);
        QSettings(QSettings::IniFormat, QSettings::UserScope, "Rozorav", "rozorav")
            .setValue("dialogs/type-" + QString::fromLatin1(hash.toHex()), index);
    }
    void click(const char *label) {
        // Presses five pixels in from the label's top-left corner, which lands inside the label.
        QTest::mouseClick(control(label), Qt::LeftButton, {}, QPoint(5, 5));
    }
    void setPassword(const char *utf8) {
        // The edit box holds GBK text, so the UTF-8 argument is converted first; `gbk` has to stay
        // alive until writeProperty has read `v.as.text`.
        const std::string gbk = *rozorav::gbk::fromUtf8(utf8);
        kc_value v{};
        v.tag = KC_TEXT;
        v.as.text = gbk.c_str();
        kcore::Session::get().writeProperty(KC_MAIN_WINDOW, unitNamed("编辑框3")->def.id,
                                            KC_PROP_TEXT, &v);
    }
};

// A name GBK cannot hold passes whole; the strong format round-trips.
TEST_F(StrongWindow, ProtectsAndRestoresAPictureWithAnyName) {
    std::string picture;
    // 150001 bytes from a fixed formula, so the restored file can be compared byte for byte with
    // the original.
    for (int i = 0; i < 150001; ++i)
        picture.push_back(static_cast<char>((i * 31) ^ (i >> 3)));
    const fs::path source = dir / "Björk ♫.png";
    std::ofstream(source, std::ios::binary) << picture;
    // Makes the strong type the one the save dialog starts with, so the encrypt command writes the
    // strong format without the test choosing a type.
    rememberType(rozorav::texts::strongTypeIndex);

    window_test::ModalAnswers answers;
    answers.fileDialog(source.string());
    // The first click answers the open dialog with the picture; the caption then changes, and the
    // second click asks for a save path and reports the result.
    click("标签1");
    ASSERT_EQ(text("标签1"), "加密图片");
    answers.fileDialog((dir / "Björk ♫.png.rzv").string());
    answers.messageBox();
    click("标签1");
    ASSERT_TRUE(answers.done());
    EXPECT_EQ(answers.messages, std::vector<std::string>{"加密完成！"});
    // A strong file begins with these four bytes.
    EXPECT_EQ(readAll(dir / "Björk ♫.png.rzv").substr(0, 4), "\x89RZV");
    // The busy cursor set for the job has to be removed once the job ends.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the busy cursor stayed";

    answers.messages.clear();
    answers.fileDialog((dir / "Björk ♫.png.rzv").string());
    click("标签2");
    // The wrong password is set after the file is chosen and before the second click; only a
    // message box is queued, so `done()` also proves that no save dialog was shown.
    setPassword("不对");
    answers.messageBox();
    click("标签2");
    ASSERT_TRUE(answers.done());
    EXPECT_EQ(answers.messages, std::vector<std::string>{"密码错误！"});

    setPassword(kOwnPassword);
    answers.messages.clear();
    // With the right password the second click asks where to write the picture and then reports
    // success.
    answers.fileDialog((dir / "back ♫.png").string());
    answers.messageBox();
    click("标签2");
    ASSERT_TRUE(answers.done());
    EXPECT_EQ(answers.messages, std::vector<std::string>{"解密成功"});
    EXPECT_EQ(readAll(dir / "back ♫.png"), picture);
}

// Saving onto a symbolic link asks first, naming where the link points, and
// replaces the link itself: the file it points to stays as it was.
TEST_F(StrongWindow, SavingOverALinkNamesItsTargetAndKeepsIt) {
    std::ofstream(dir / "photo.gif", std::ios::binary) << "pixels";
    std::ofstream(dir / "elsewhere", std::ios::binary) << "kept";
    fs::create_symlink(dir / "elsewhere", dir / "link.rzv");

    window_test::ModalAnswers answers;
    answers.fileDialog((dir / "photo.gif").string());
    click("标签1");
    answers.fileDialog((dir / "link.rzv").string());
    // Answers the replace question; the first recorded message is that question and the second is
    // the result.
    answers.answerYes();
    answers.messageBox();
    click("标签1");
    ASSERT_TRUE(answers.done());
    ASSERT_EQ(answers.messages.size(), 2u);
    EXPECT_NE(answers.messages[0].find("link.rzv"), std::string::npos) << answers.messages[0];
    EXPECT_NE(answers.messages[0].find((dir / "elsewhere").string()), std::string::npos)
        << answers.messages[0];
    EXPECT_EQ(answers.messages[1], "加密完成！");
    // The link itself was replaced by a regular file, and its former target is untouched.
    EXPECT_FALSE(fs::is_symlink(dir / "link.rzv"));
    EXPECT_EQ(readAll(dir / "elsewhere"), "kept");
}

// While a job runs the window keeps its events going: a busy cursor, a
// progress strip once it has run a while, and clicks on the action labels
// that start nothing.
TEST_F(StrongWindow, AJobKeepsTheWindowAliveAndIgnoresActionClicks) {
    struct Job {
        std::atomic<bool> release{false};
        // Reports 1 of 4, then spins on its own thread until the window's timer callback releases
        // it, and finally reports completion.
        static void run(void *context, kc_report_progress report, void *token) {
            auto *job = static_cast<Job *>(context);
            report(token, 1, 4);
            while (!job->release.load())
                std::this_thread::yield();
            report(token, 4, 4);
        }
    } job;
    bool busy = false, strip = false;
    const std::string caption = text("标签1");
    // This callback can only fire if runJob keeps dispatching the window thread's events while the
    // job is running.
    QTimer::singleShot(0, [&] {
        busy = QApplication::overrideCursor() &&
               QApplication::overrideCursor()->shape() == Qt::BusyCursor;
        // The click must start nothing: no modal widget may appear and the caption must stay the
        // same, as checked after runJob returns.
        click("标签1"); // would open a file dialog
        strip = waitFor([&] { return window()->findChild<QWidget *>("progressStrip") != nullptr; });
        // Releasing the job only after the strip has been seen makes sure runJob cannot return
        // before the checks have run.
        job.release = true;
    });
    kcore::runJob(window(), &Job::run, &job);
    EXPECT_TRUE(busy);
    EXPECT_TRUE(strip);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(text("标签1"), caption);
    // Once runJob returns, the running flag, the busy cursor and the progress strip must all be
    // gone.
    EXPECT_FALSE(kcore::jobRunning());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(window()->findChild<QWidget *>("progressStrip"), nullptr);
}

} // namespace
