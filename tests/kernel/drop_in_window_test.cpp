#include "kernel/core/command_line.h"
#include "kernel/qt/background_job.h"
#include "path_step.h"
#include "tests/kernel/window_fixture.h"
#include "texts.h"
#include "window_jobs.h"

#include <QCryptographicHash>
#include <QMimeData>
#include <QSettings>
#include <QUrl>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace {

using rozorav::say;

using window_test::Window;
namespace fs = std::filesystem;

std::string readAll(const fs::path &p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

void write(const fs::path &p, const std::string &bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// A legacy file of the picture "ABCDEFG" under the preset password: tail,
// marker, password, marker, head.
const std::string kLegacyFile =
    "DEFG@#$---@#$" + *rozorav::gbk::fromUtf8("青岚竹影松风") + "@#$---@#$ABC";
// The strong format's magic is all the sorting looks at.
const std::string kStrongStart = std::string("\x89RZVS\r\n\x1a", 8) + "rest of the header";

class Drops : public Window {
  protected:
    fs::path dir;
    void SetUp() override {
        Window::SetUp();
        rozorav::setSealingKdfForTests(rozorav::protect::strong::minimumKdfParams);
        dir = fs::temp_directory_path() / ("rozorav-drops-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        forgetType();
    }
    void TearDown() override {
        rozorav::setSealingKdfForTests(rozorav::protect::strong::fixedKdfParams);
        fs::remove_all(dir);
        forgetType();
        Window::TearDown();
    }
    static QString typeKey() {
        const std::string types = say(rozorav::texts::protectTypes);
        const QByteArray hash =
            QCryptographicHash::hash(QByteArray(types.data(), static_cast<qsizetype>(types.size())),
                                     QCryptographicHash::Sha1);
        return "dialogs/type-" + QString::fromLatin1(hash.toHex());
    }
    static QSettings settings() {
        return QSettings(QSettings::IniFormat, QSettings::UserScope, "Rozorav", "rozorav");
    }
    static void forgetType() { settings().remove(typeKey()); }
    static void rememberType(int index) { settings().setValue(typeKey(), index); }

    // Drags `urls` over the control named `target` (UTF-8) and drops them
    // there; whether the control took the drag.
    bool drop(const char *target, const QList<QUrl> &urls) {
        QWidget *w = control(target);
        QMimeData mime;
        mime.setUrls(urls);
        const QPointF at(4, 4);
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(w, &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent dropped(at, Qt::CopyAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(w, &dropped);
        return dropped.isAccepted();
    }
    bool drop(const char *target, const std::vector<fs::path> &files) {
        QList<QUrl> urls;
        for (const fs::path &f : files)
            urls.push_back(QUrl::fromLocalFile(QString::fromStdString(f.string())));
        return drop(target, urls);
    }
    // The loaded file's path (UTF-8); the step that needs its bytes reads them.
    static std::string loaded() { return rozorav::fileSystemPath(rozorav::loadedPath()); }
    void setPassword(const char *utf8) {
        static_cast<QLineEdit *>(control("编辑框3"))->setText(QString::fromUtf8(utf8));
    }
};

enum class Content { picture, legacy, strong };

struct OneFileCase {
    const char *name;
    Content content;
    const char *target; // the control dropped on
    const char *encryptCaption;
    const char *decryptCaption;
};

void PrintTo(const OneFileCase &c, std::ostream *os) {
    *os << c.name;
}

class OneFile : public Drops, public ::testing::WithParamInterface<OneFileCase> {};

// One file does the path step of the label it was dropped on, or elsewhere
// the one its content asks for.
TEST_P(OneFile, LoadsItForTheRightStep) {
    const OneFileCase &c = GetParam();
    const std::string bytes = c.content == Content::picture  ? std::string("GIF89a pixels")
                              : c.content == Content::legacy ? kLegacyFile
                                                             : kStrongStart;
    const fs::path file = dir / "照片.bin";
    write(file, bytes);
    ASSERT_TRUE(drop(c.target, {file}));
    ASSERT_TRUE(waitFor([&] { return loaded() == file.string(); }));
    EXPECT_EQ(text("标签1"), c.encryptCaption);
    EXPECT_EQ(text("标签2"), c.decryptCaption);
    EXPECT_EQ(static_cast<QLineEdit *>(control("编辑框1"))->text().toStdString(), file.string());
}

INSTANTIATE_TEST_SUITE_P(
    ByContentAndPlace, OneFile,
    ::testing::Values(
        OneFileCase{"pictureOnEncrypt", Content::picture, "标签1", "加密图片", "解密路径"},
        OneFileCase{"legacyOnEncrypt", Content::legacy, "标签1", "加密图片", "解密路径"},
        OneFileCase{"strongOnEncrypt", Content::strong, "标签1", "加密图片", "解密路径"},
        OneFileCase{"pictureOnDecrypt", Content::picture, "标签2", "加密路径", "解密图片"},
        OneFileCase{"legacyOnDecrypt", Content::legacy, "标签2", "加密路径", "解密图片"},
        OneFileCase{"strongOnDecrypt", Content::strong, "标签2", "加密路径", "解密图片"},
        OneFileCase{"pictureOnBanner", Content::picture, "图片框9", "加密图片", "解密路径"},
        OneFileCase{"legacyOnBanner", Content::legacy, "图片框9", "加密路径", "解密图片"},
        OneFileCase{"strongOnPathBox", Content::strong, "编辑框1", "加密路径", "解密图片"}),
    [](const auto &info) { return std::string(info.param.name); });

// A dropped file that is gone by the time it is read is told like a chosen one.
TEST_F(Drops, AMissingFileIsReported) {
    window_test::ModalAnswers answers;
    answers.messageBox();
    ASSERT_TRUE(drop("标签1", {dir / "gone.gif"}));
    ASSERT_TRUE(waitFor([&] { return answers.done() && !answers.messages.empty(); }));
    EXPECT_EQ(answers.messages.front().rfind("文件无法读取：" + (dir / "gone.gif").string(), 0), 0u)
        << answers.messages.front();
    EXPECT_EQ(text("标签1"), "加密路径");
    EXPECT_NE(loaded(), (dir / "gone.gif").string());
}

// A drag that carries no local file is not taken, and dropping it does nothing.
TEST_F(Drops, NoLocalFileIsRefused) {
    EXPECT_FALSE(drop("标签1", QList<QUrl>{QUrl("http://example.com/photo.gif")}));
    QApplication::processEvents();
    EXPECT_EQ(text("标签1"), "加密路径");
    EXPECT_EQ(static_cast<QLineEdit *>(control("编辑框1"))->text(), QString());
}

// While work runs, files are not taken: they would start a command inside it.
TEST_F(Drops, NotTakenWhileWorkRuns) {
    write(dir / "a.gif", "GIF89a");
    bool taken = true;
    duringAJob([&] { taken = drop("标签1", {dir / "a.gif"}); });
    QApplication::processEvents();
    EXPECT_FALSE(taken);
    EXPECT_NE(loaded(), (dir / "a.gif").string());
    EXPECT_EQ(text("标签1"), "加密路径");
}

// Several files, sorted by content: each written beside itself, an existing
// output left untouched, a wrong password counted; one summary.
TEST_F(Drops, SeveralFilesAreEachDoneBesideThemselves) {
    // The preset password never seals a strong file.
    setPassword("own password");
    write(dir / "a.gif", "GIF89a first picture");
    write(dir / "b.gif", "GIF89a second picture");
    write(dir / "b.gif.rzv", "was here before");
    write(dir / "c.rzv", "DEFG@#$---@#$other@#$---@#$ABC");
    write(dir / "d.rzv", "DEFG@#$---@#$own password@#$---@#$ABC");

    window_test::ModalAnswers answers;
    answers.messageBox();
    ASSERT_TRUE(drop("图片框9", {dir / "a.gif", dir / "b.gif", dir / "c.rzv", dir / "d.rzv"}));
    ASSERT_TRUE(waitFor([&] { return answers.done() && !answers.messages.empty(); }));
    EXPECT_EQ(answers.messages,
              std::vector<std::string>{"完成 2 个，跳过 1 个（已有同名文件，未覆盖），失败 1 个。\n"
                                       "c.rzv：密码错误，或者这不是加密后的图片文件！"});
    // Never chosen in the save dialog, the format is the strong one.
    EXPECT_EQ(readAll(dir / "a.gif.rzv").substr(0, 5), "\x89RZVS");
    EXPECT_EQ(readAll(dir / "b.gif.rzv"), "was here before");
    EXPECT_EQ(readAll(dir / "d"), "ABCDEFG");
    EXPECT_FALSE(fs::exists(dir / "c"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the busy cursor stayed";
}

// On a label the label decides: protected files dropped on 加密路径 are
// protected again, in the format the save dialog remembers.
TEST_F(Drops, SeveralFilesOnALabelAllGoItsWay) {
    rememberType(rozorav::texts::legacyTypeIndex);
    write(dir / "a.rzv", "DEFG@#$---@#$x@#$---@#$ABC");
    write(dir / "b.gif", "ABCDEFG");

    window_test::ModalAnswers answers;
    answers.messageBox();
    ASSERT_TRUE(drop("标签1", {dir / "a.rzv", dir / "b.gif"}));
    ASSERT_TRUE(waitFor([&] { return answers.done() && !answers.messages.empty(); }));
    EXPECT_EQ(answers.messages, std::vector<std::string>{"完成 2 个，跳过 0 个，失败 0 个。"});
    EXPECT_EQ(readAll(dir / "b.gif.rzv"), kLegacyFile);
    // 26 bytes: their last 13, then the separator.
    EXPECT_EQ(readAll(dir / "a.rzv.rzv").substr(13, 9), "@#$---@#$");
    EXPECT_EQ(text("标签1"), "加密路径") << "several files go by no path step";
}

// Restoring strong files dropped together: each under its stored name.
TEST_F(Drops, SeveralStrongFilesRestoreUnderTheirStoredNames) {
    setPassword("own password");
    write(dir / "one.gif", "GIF89a one");
    write(dir / "two.gif", "GIF89a two");
    window_test::ModalAnswers answers;
    answers.messageBox();
    ASSERT_TRUE(drop("标签1", {dir / "one.gif", dir / "two.gif"}));
    ASSERT_TRUE(waitFor([&] { return answers.done() && !answers.messages.empty(); }));
    // One key derivation sealed both: the same Argon2id salt (header bytes 17..33).
    EXPECT_EQ(readAll(dir / "one.gif.rzv").substr(17, 16),
              readAll(dir / "two.gif.rzv").substr(17, 16));
    fs::create_directories(dir / "back");
    fs::rename(dir / "one.gif.rzv", dir / "back" / "x.rzv");
    fs::rename(dir / "two.gif.rzv", dir / "back" / "y.rzv");

    answers.messages.clear();
    answers.messageBox();
    ASSERT_TRUE(drop("标签2", {dir / "back" / "x.rzv", dir / "back" / "y.rzv"}));
    ASSERT_TRUE(waitFor([&] { return answers.done() && !answers.messages.empty(); }));
    EXPECT_EQ(answers.messages, std::vector<std::string>{"完成 2 个，跳过 0 个，失败 0 个。"});
    EXPECT_EQ(readAll(dir / "back" / "one.gif"), "GIF89a one");
    EXPECT_EQ(readAll(dir / "back" / "two.gif"), "GIF89a two");
}

TEST_F(Drops, SeveralFilesNeedAPassword) {
    write(dir / "a.gif", "A");
    write(dir / "b.gif", "B");
    static_cast<QLineEdit *>(control("编辑框3"))->clear();
    window_test::ModalAnswers answers;
    answers.messageBox();
    ASSERT_TRUE(drop("标签1", {dir / "a.gif", dir / "b.gif"}));
    ASSERT_TRUE(waitFor([&] { return answers.done() && !answers.messages.empty(); }));
    EXPECT_EQ(answers.messages, std::vector<std::string>{"请先输入密码！"});
    EXPECT_FALSE(fs::exists(dir / "a.gif.rzv"));
}

// Files named on the command line arrive as a drop on the window once it shows.
TEST_F(Drops, FilesToOpenAtStartArriveAsADrop) {
    write(dir / "p.rzv", kLegacyFile);
    rozorav::rozorav_shutdown();
    kcore::Session::get().reset();
    window_test::startProgram(
        [&] { kcore::Session::get().openAtStart({(dir / "p.rzv").string()}); });
    ASSERT_TRUE(waitFor([&] { return loaded() == (dir / "p.rzv").string(); }));
    EXPECT_EQ(text("标签2"), "解密图片");
    EXPECT_EQ(static_cast<QLineEdit *>(control("编辑框1"))->text().toStdString(),
              (dir / "p.rzv").string());
}

struct CommandLineCase {
    const char *name;
    std::string block;
    std::vector<std::string> files;
};

void PrintTo(const CommandLineCase &c, std::ostream *os) {
    *os << c.name;
}

class CommandLine : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLine, NamesTheFilesAfterTheProgram) {
    EXPECT_EQ(kcore::filesNamedIn(GetParam().block), GetParam().files);
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, CommandLine,
    ::testing::Values(CommandLineCase{"programAlone", std::string("rozorav\0", 8), {}},
                      CommandLineCase{"twoFiles",
                                      std::string("rozorav\0a.gif\0dir/b c.rzv\0", 26),
                                      {"a.gif", "dir/b c.rzv"}},
                      // UTF-8 names become GB18030, as the file dialog gives them.
                      CommandLineCase{"chineseName",
                                      std::string("rozorav\0\xE7\x85\xA7.gif\0", 16),
                                      {"\xD5\xD5.gif"}},
                      // "--" ends the launcher's options: the first is no file,
                      // a second is one.
                      CommandLineCase{"optionsEnd",
                                      std::string("rozorav\0--\0--help\0--\0", 21),
                                      {"--help", "--"}}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
