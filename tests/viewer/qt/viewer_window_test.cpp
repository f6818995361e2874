// The Qt viewer offscreen: pictures shown from memory at the right size and
// with their own pixels, the keys, the password asked once (and again after a
// wrong one), a file that holds no picture, and the window at work while the
// key is derived.
#include "viewer/qt/viewer_window.h"

#include "viewer/core/file_list.h"

#include "held_derivation.h"

#include "cli_test_files.h"

#include <QApplication>
#include <QBuffer>
#include <QImageWriter>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <tuple>

namespace {

namespace fs = std::filesystem;
namespace strong = rozorav::protect::strong;
using rozorav::Language;
using namespace rozorav::viewer;
using namespace rozorav::jobs;

// Protects every test file and is the default answer to the password question.
const std::string kPassword = "viewer password";
// The colour the window paints outside the picture; the pixel checks compare against it.
const QColor kBackground(32, 32, 32);

// A small picture with one marked pixel, encoded as `format`.
QImage markedPicture(int width, int height) {
    // The fill and the single blue pixel at (3, 2) show where the picture landed and which way
    // round it is drawn.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 40));
    image.setPixelColor(3, 2, QColor(20, 40, 220));
    return image;
}

// Writes the image into an in-memory buffer in the named format and returns the bytes.
std::string encoded(const QImage &image, const char *format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes.toStdString();
}

// The application every test's windows live in, made on first use.
void needApplication() {
    // Static, because QApplication keeps references to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "viewer_window_test";
    static char *argv[] = {name, nullptr};
    if (QApplication::instance())
        return;
    // The offscreen platform is set only when none was chosen in the environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Points HOME, TMPDIR and the XDG folders into VIEWER_TEST_HOME, so the no-writes test can
    // snapshot them. Qt expects the runtime folder to be accessible to its owner only, hence the
    // permissions.
    const fs::path home = VIEWER_TEST_HOME;
    for (const char *folder : {"tmp", "runtime", ".config", ".cache"})
        fs::create_directories(home / folder);
    fs::permissions(home / "runtime", fs::perms::owner_all);
    const std::pair<const char *, fs::path> places[] = {
        {"HOME", home},
        {"TMPDIR", home / "tmp"},
        {"XDG_RUNTIME_DIR", home / "runtime"},
        {"XDG_CONFIG_HOME", home / ".config"},
        {"XDG_CACHE_HOME", home / ".cache"},
    };
    for (const auto &[name, folder] : places)
        qputenv(name, QByteArray::fromStdString(folder.string()));
    // Never deleted; the single application lives until the process ends.
    new QApplication(argc, argv);
}

// Waits until `w` has opened its file on the worker's thread and shown it.
void settle(ViewerWindow &w) {
    // qWaitFor keeps processing events until the window is no longer busy or 120 seconds pass.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.busy(); }, 120000)) << "still opening";
}

class ViewerWindowTest : public testing::Test {
  public:
    // The comma operator makes the application exist before the folder is created and before the
    // pictures are encoded.
    ViewerWindowTest()
        : dir_((needApplication(), cli_test::makeFreshFolder("rozorav-viewer-window-test"))) {
        // a: a PNG smaller than the window; b: a JPEG wider than it; c: no
        // picture; d: an animated GIF.
        protectTogether({{"a", encoded(markedPicture(40, 30), "PNG")},
                         {"b", encoded(markedPicture(1200, 300), "JPEG")},
                         {"c", "only some words"},
                         {"d", cli_test::readFile(ANIMATED_GIF)}});
    }
    ~ViewerWindowTest() override { fs::remove_all(dir_); }
    std::string path(const std::string &name) const { return (dir_ / name).string(); }

    // One keyring and one FileRun with the minimum KDF parameters protect every file under
    // kPassword. Each plain file is written as name.src, protected to name.rzv and then removed,
    // so the folder holds only .rzv files: four for the fixture, hence the "(n/4)" titles.
    void protectTogether(const std::vector<std::pair<std::string, std::string>> &files) {
        strong::Keyring ring(kPassword);
        NoProgress progress;
        FileRun run({.kdf = strong::minimumKdfParams}, ring, kPassword, progress);
        for (const auto &[name, content] : files) {
            cli_test::writeFile(path(name + ".src"), content);
            InputFile input(Language::english, path(name + ".src"));
            run.protectTo(input, path(name + ".rzv"));
            fs::remove(path(name + ".src"));
        }
    }

    // A window over the folder of `first` whose password questions are
    // answered from `answers` in turn, each one noted in `asked`.
    // With `held`, the window is left opening its file, its derivation held.
    std::unique_ptr<ViewerWindow>
    window(const std::string &first, std::vector<std::string> answers = {kPassword},
           std::shared_ptr<viewer_test::HeldDerivation> held = nullptr) {
        // The session lists the protected files beside `first`. The derivation is the held one
        // when `held` is given, else argon2id directly.
        session_ =
            std::make_unique<ViewSession>(protectedFilesBeside({path(first)}), Language::english,
                                          held ? viewer_test::HeldDerivation::derivation(held)
                                               : strong::Derivation(strong::argon2id));
        answers_ = std::move(answers);
        asked_.clear();
        // Each question is recorded with its "again" flag and answered from answers_ in turn. Once
        // they run out, nullopt is returned as a cancel: {"wrong", kPassword} gives asked_ {false,
        // true}.
        auto w = std::make_unique<ViewerWindow>(*session_, [this](bool again) {
            asked_.push_back(again);
            if (asked_.size() > answers_.size())
                return std::optional<QByteArray>();
            return std::optional<QByteArray>(
                QByteArray::fromStdString(answers_[asked_.size() - 1]));
        });
        // Every scale, placement and pixel position in the tests assumes this 960×720 window.
        w->resize(960, 720);
        w->show();
        w->showCurrent();
        // A held window is not settled, since its derivation waits until the test calls release().
        if (!held)
            settle(*w);
        return w;
    }

    fs::path dir_;
    std::unique_ptr<ViewSession> session_;
    std::vector<std::string> answers_;
    std::vector<bool> asked_;
};

TEST_F(ViewerWindowTest, ShowsThePicturesOwnPixelsAtOneToOne) {
    auto w = window("a.rzv");
    ASSERT_TRUE(w->showsPicture()) << w->message().toStdString();
    EXPECT_EQ(w->pictureSize(), QSize(40, 30));
    EXPECT_EQ(w->scale(), 1.0); // smaller than the window: not enlarged
    const QImage shown = w->grab().toImage();
    // The picture is centred: ((960 − 40) / 2, (720 − 30) / 2) = (460, 345).
    const QPoint origin((960 - 40) / 2, (720 - 30) / 2);
    EXPECT_EQ(shown.pixelColor(origin + QPoint(3, 2)), QColor(20, 40, 220));
    EXPECT_EQ(shown.pixelColor(origin + QPoint(0, 0)), QColor(200, 40, 40));
    // (40, 30) from the origin is just past the bottom-right corner, so it shows the background.
    EXPECT_EQ(shown.pixelColor(origin + QPoint(40, 30)), kBackground);
}

TEST_F(ViewerWindowTest, FitsAWidePictureAndZoomsWithTheKeys) {
    auto w = window("b.rzv");
    ASSERT_TRUE(w->showsPicture()) << w->message().toStdString();
    EXPECT_EQ(w->pictureSize(), QSize(1200, 300));
    // Fitting gives 960 / 1200 = 0.8. Plus from 0.8 reaches 1.0, and each Minus multiplies by 0.8
    // (1.0 → 0.8 → 0.64). 1 and = go to 1.0, and F and 0 go back to the fitted 0.8.
    const struct {
        int key;
        double scale;
    } steps[] = {
        {0, 0.8}, // fitted: 960 / 1200
        {Qt::Key_Plus, 1.0},
        {Qt::Key_Minus, 0.8},
        {Qt::Key_Minus, 0.64},
        {Qt::Key_1, 1.0},
        {Qt::Key_F, 0.8},
        {Qt::Key_Equal, 1.0},
        {Qt::Key_0, 0.8},
    };
    // A key of 0 only checks the scale right after opening.
    for (const auto &s : steps) {
        if (s.key)
            QTest::keyClick(w.get(), Qt::Key(s.key));
        EXPECT_DOUBLE_EQ(w->scale(), s.scale) << "after key " << s.key;
    }
    // One upward notch of 120 zooms from the fitted 0.8 back to 1.0.
    QWheelEvent up(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, 120), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w.get(), &up);
    EXPECT_DOUBLE_EQ(w->scale(), 1.0);
}

TEST_F(ViewerWindowTest, DecodesALargeJpegAtTheFittedSizeUntilZoomed) {
    auto w = window("b.rzv");
    // Decoded at the fitted scale: 1200 × 0.8 = 960 and 300 × 0.8 = 240.
    EXPECT_EQ(w->decodedSize(), QSize(960, 240));
    const QPoint origin(0, (720 - 240) / 2);
    // (480, 120) from the decoded picture's top-left is its centre. A red channel above 150 allows
    // for JPEG loss around the fill's 200.
    EXPECT_GT(w->grab().toImage().pixelColor(origin + QPoint(480, 120)).red(), 150);
    QTest::keyClick(w.get(), Qt::Key_1);
    w->grab(); // the painting decodes it whole
    EXPECT_EQ(w->decodedSize(), QSize(1200, 300));
    EXPECT_EQ(w->pictureSize(), QSize(1200, 300));
}

TEST_F(ViewerWindowTest, DraggingMovesAPictureLargerThanTheWindow) {
    // PNG keeps the marked pixel exact, unlike the JPEG of b.
    protectTogether({{"wide", encoded(markedPicture(1200, 300), "PNG")}}); // every pixel kept
    auto w = window("wide.rzv");
    QTest::keyClick(w.get(), Qt::Key_1); // 1200 x 300 in 960 x 720
    // At scale 1, the 1200-wide picture in a 960-wide window is centred at (960 − 1200) / 2 =
    // −120.
    EXPECT_DOUBLE_EQ(w->placement().left, -120);
    // Dragging 100 to the right moves the left edge from −120 to −20. The next 100 would give 80,
    // but the edge stops at 0.
    QTest::mousePress(w.get(), Qt::LeftButton, Qt::NoModifier, QPoint(500, 300));
    for (const QPointF to : {QPointF(600, 380), QPointF(700, 380)}) {
        QMouseEvent move(QEvent::MouseMove, to, to, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w.get(), &move);
        if (to.x() == 600) {
            EXPECT_DOUBLE_EQ(w->placement().left, -20);
            EXPECT_DOUBLE_EQ(w->placement().top, 210); // its height fits: it stays centred
        }
    }
    QTest::mouseRelease(w.get(), Qt::LeftButton, Qt::NoModifier, QPoint(700, 380));
    EXPECT_DOUBLE_EQ(w->placement().left, 0); // no further than its left edge
    // The picture's marked pixel (3, 2) is where the placement says.
    EXPECT_EQ(w->grab().toImage().pixelColor(QPoint(3, 210 + 2)), QColor(20, 40, 220));
}

// `jpeg` with an Exif block saying how the camera was held: 6, turned a
// quarter clockwise to show.
std::string withOrientation(const std::string &jpeg, char orientation) {
    // The length is given explicitly because the bytes contain NULs. The segment's length field,
    // 0x22 = 34, counts everything but the 2-byte marker.
    const std::string exif("\xff\xe1\x00\x22"
                           "Exif\x00\x00"
                           "II\x2a\x00\x08\x00\x00\x00"       // little-endian, the IFD at 8
                           "\x01\x00"                         // one entry:
                           "\x12\x01\x03\x00\x01\x00\x00\x00" // orientation, one short
                           "\x00\x00\x00\x00"                 // its value, set below
                           "\x00\x00\x00\x00",                // no next IFD
                           36);
    std::string block = exif;
    // Offset 28 skips the marker and length (4), "Exif\0\0" (6), the TIFF header (8), the entry
    // count (2) and the tag, type and count (8). It lands on the value's low byte in little-endian
    // order.
    block[4 + 6 + 8 + 2 + 8] = orientation;
    // The first two bytes of the JPEG are its start-of-image marker; the Exif block goes right
    // after them.
    return jpeg.substr(0, 2) + block + jpeg.substr(2); // right after the start marker
}

TEST_F(ViewerWindowTest, TurnsAPhotoAsTheCameraSays) {
    // Orientation 6 turns the 1600×400 photo to 400×1600. It is fitted by height, 720 / 1600 =
    // 0.45, so it decodes at 400 × 0.45 by 1600 × 0.45 = 180×720.
    protectTogether({{"turned", withOrientation(encoded(markedPicture(1600, 400), "JPEG"), 6)}});
    auto w = window("turned.rzv");
    EXPECT_EQ(w->pictureSize(), QSize(400, 1600)) << w->message().toStdString();
    EXPECT_DOUBLE_EQ(w->scale(), 720.0 / 1600);
    EXPECT_EQ(w->decodedSize(), QSize(180, 720));
    QTest::keyClick(w.get(), Qt::Key_1);
    w->grab();
    EXPECT_EQ(w->decodedSize(), QSize(400, 1600));
}

// Right and PageDown go forward and Left and PageUp go back, wrapping between d and a. c shows a
// message and an empty size. asked_ {false} means one password question for the whole folder.
TEST_F(ViewerWindowTest, GoesThroughTheFolderWithOnePassword) {
    auto w = window("a.rzv");
    const struct {
        Qt::Key key;
        const char *title;
        QSize size; // empty: a message instead
    } steps[] = {
        {Qt::Key_Right, "b.rzv (2/4) - Rozorav Viewer", {1200, 300}},
        {Qt::Key_PageDown, "c.rzv (3/4) - Rozorav Viewer", {}},
        {Qt::Key_Right, "d.rzv (4/4) - Rozorav Viewer", {130, 108}},
        {Qt::Key_Right, "a.rzv (1/4) - Rozorav Viewer", {40, 30}},
        {Qt::Key_Left, "d.rzv (4/4) - Rozorav Viewer", {130, 108}},
        {Qt::Key_PageUp, "c.rzv (3/4) - Rozorav Viewer", {}},
    };
    for (const auto &s : steps) {
        QTest::keyClick(w.get(), s.key);
        settle(*w);
        EXPECT_EQ(w->windowTitle().toStdString(), s.title);
        EXPECT_EQ(w->pictureSize(), s.size) << s.title;
        if (s.size.isEmpty()) {
            EXPECT_EQ(w->message().toStdString(), "This protected file holds no picture: c.rzv");
        }
    }
    EXPECT_EQ(asked_, std::vector<bool>{false});
}

TEST_F(ViewerWindowTest, ShowsEachFormatItsPluginsRead) {
    // A format without a writer plugin counts as a failure, not a skip, and the loop goes on to
    // the next format.
    for (const char *format : {"BMP", "JPEG", "PNG", "WEBP"}) {
        if (!QImageWriter::supportedImageFormats().contains(QByteArray(format).toLower())) {
            ADD_FAILURE() << format << " has no plugin here (qt6-image-formats-plugins)";
            continue;
        }
        const std::string name = std::string("format-") + format;
        protectTogether({{name, encoded(markedPicture(50, 20), format)}});
        auto w = window(name + ".rzv");
        EXPECT_EQ(w->pictureSize(), QSize(50, 20)) << format << ": " << w->message().toStdString();
    }
}

TEST_F(ViewerWindowTest, AnAnimatedGifRuns) {
    auto w = window("d.rzv");
    ASSERT_TRUE(w->showsPicture()) << w->message().toStdString();
    EXPECT_TRUE(w->showsAnimation());
    EXPECT_EQ(w->pictureSize(), QSize(130, 108));
    // Going from d to c, which holds no picture, must stop the animation.
    QTest::keyClick(w.get(), Qt::Key_Left); // c.rzv
    settle(*w);
    EXPECT_FALSE(w->showsAnimation());
}

TEST_F(ViewerWindowTest, AsksAgainAfterAWrongPassword) {
    auto w = window("a.rzv", {"wrong", kPassword});
    EXPECT_EQ(asked_, (std::vector<bool>{false, true}));
    EXPECT_TRUE(w->showsPicture()) << w->message().toStdString();
}

TEST_F(ViewerWindowTest, GivingUpOnAWrongPasswordTellsWhy) {
    // The second question finds the answers used up and cancels, so the window stays open with a
    // message naming the password.
    auto w = window("a.rzv", {"wrong"});
    EXPECT_FALSE(w->showsPicture());
    EXPECT_NE(w->message().toStdString().find("password"), std::string::npos)
        << w->message().toStdString();
    EXPECT_TRUE(w->isVisible()); // still there for the next file
}

TEST_F(ViewerWindowTest, ADamagedFileGivesTheEnginesMessage) {
    // Flipping one bit near the end damages a.rzv only. The next file, b, must still open with the
    // same session.
    std::string bytes = cli_test::readFile(path("a.rzv"));
    bytes[bytes.size() - 4] ^= 1;
    cli_test::writeFile(path("a.rzv"), bytes);
    auto w = window("a.rzv");
    EXPECT_FALSE(w->showsPicture());
    EXPECT_NE(w->message().toStdString().find("damaged"), std::string::npos)
        << w->message().toStdString();
    QTest::keyClick(w.get(), Qt::Key_Right);
    settle(*w);
    EXPECT_TRUE(w->showsPicture()) << w->message().toStdString();
}

TEST_F(ViewerWindowTest, CancellingTheFirstPasswordClosesTheWindow) {
    // No answers means the first question is cancelled, which hides the window.
    auto w = window("a.rzv", {});
    EXPECT_FALSE(w->isVisible());
}

// Every name under `folder`, with each file's size and modification time,
// leaving out the folders of the viewer's tests that run beside this one.
std::set<std::string> snapshot(const fs::path &folder) {
    // One line per entry: the path, plus size and modification time for regular files. Folders
    // whose names start with "rozorav-viewer-" are skipped along with everything below them, and a
    // missing folder gives an empty set.
    std::set<std::string> entries;
    if (!fs::exists(folder))
        return entries;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::end(it); ++it) {
        if (it->path().filename().string().starts_with("rozorav-viewer-")) {
            it.disable_recursion_pending();
            continue;
        }
        std::string line = it->path().string();
        if (it->is_regular_file())
            line += " " + std::to_string(it->file_size()) + " " +
                    std::to_string(it->last_write_time().time_since_epoch().count());
        entries.insert(line);
    }
    return entries;
}

TEST_F(ViewerWindowTest, WritesNothingWhileViewing) {
    const fs::path home = qEnvironmentVariable("HOME").toStdString();
    const fs::path temporary = fs::temp_directory_path();
    const auto before = std::make_tuple(snapshot(dir_), snapshot(home), snapshot(temporary));
    {
        // A wrong answer then the right one, five steps to the right that wrap through all four
        // files, then Escape. The window is destroyed at the end of this scope, before the second
        // snapshots.
        auto w = window("a.rzv", {"wrong", kPassword});
        for (int i = 0; i < 5; ++i) {
            QTest::keyClick(w.get(), Qt::Key_Right);
            settle(*w);
        }
        QTest::keyClick(w.get(), Qt::Key_Escape);
    }
    // Runs any pending events, so deferred work happens before the second snapshots.
    QApplication::processEvents();
    const auto after = std::make_tuple(snapshot(dir_), snapshot(home), snapshot(temporary));
    EXPECT_EQ(std::get<0>(after), std::get<0>(before)) << "the pictures' folder";
    EXPECT_EQ(std::get<1>(after), std::get<1>(before)) << "the home folder " << home;
    EXPECT_EQ(std::get<2>(after), std::get<2>(before)) << "the temporary folder " << temporary;
}

TEST_F(ViewerWindowTest, EscapeCloses) {
    auto w = window("a.rzv");
    QTest::keyClick(w.get(), Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
}

TEST_F(ViewerWindowTest, ThePasswordDialogHidesWhatIsTyped) {
    // Built without the fixture's derivation and answer callback, so the window asks through its
    // own password dialog.
    ViewSession session(protectedFilesBeside({path("a.rzv")}), Language::english);
    ViewerWindow w(session);
    w.show();
    bool answered = false;
    // A zero-delay timer fires inside the dialog's modal event loop, which showCurrent starts. It
    // types the password and presses Return. A failed ASSERT here leaves only the lambda.
    QTimer::singleShot(0, [&] {
        QWidget *dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        auto *edit = dialog->findChild<QLineEdit *>("passwordEdit");
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
        QTest::keyClicks(edit, QString::fromStdString(kPassword));
        QTest::keyClick(edit, Qt::Key_Return);
        answered = true;
    });
    w.showCurrent();
    // True only if the dialog opened and was answered during showCurrent.
    EXPECT_TRUE(answered);
    settle(w);
    EXPECT_TRUE(w.showsPicture()) << w.message().toStdString();
}

TEST_F(ViewerWindowTest, AnswersWhileTheKeyIsDerived) {
    auto held = std::make_shared<viewer_test::HeldDerivation>();
    auto w = window("a.rzv", {kPassword}, held);
    // Blocks until the worker is inside the held derivation, so the window is certain to be busy.
    held->waitUntilRunning();
    EXPECT_TRUE(w->busy());
    EXPECT_EQ(w->message().toStdString(), "Decrypting…");
    // It paints its text, and going on is ignored while the worker reads the session.
    const QImage drawn = w->grab().toImage();
    bool text = false;
    // Looks in a 200×40 band around the window's centre (480, 360) for any pixel that is not
    // background.
    for (int x = 380; x < 580 && !text; ++x)
        for (int y = 340; y < 380 && !text; ++y)
            text = drawn.pixelColor(x, y) != kBackground;
    EXPECT_TRUE(text) << "no text in the middle of the window";
    // Both keys must be ignored while busy; the unchanged title shows no move was made.
    QTest::keyClick(w.get(), Qt::Key_Right);
    QTest::keyClick(w.get(), Qt::Key_Plus);
    EXPECT_EQ(w->windowTitle().toStdString(), "a.rzv (1/4) - Rozorav Viewer");
    held->release();
    settle(*w);
    EXPECT_EQ(w->pictureSize(), QSize(40, 30)) << w->message().toStdString();
    QTest::keyClick(w.get(), Qt::Key_Right); // now it goes on, with the key kept
    settle(*w);
    EXPECT_EQ(w->windowTitle().toStdString(), "b.rzv (2/4) - Rozorav Viewer");
    EXPECT_EQ(w->pictureSize(), QSize(1200, 300)) << w->message().toStdString();
}

TEST_F(ViewerWindowTest, ClosingWhileTheKeyIsDerivedDropsThePicture) {
    // Both orders are run: first letting the worker finish before the window is destroyed, then
    // destroying it at once.
    for (const bool waitForTheWorker : {true, false}) {
        SCOPED_TRACE(waitForTheWorker ? "the window waits for the worker"
                                      : "the window goes at once");
        auto held = std::make_shared<viewer_test::HeldDerivation>();
        auto w = window("a.rzv", {kPassword}, held);
        held->waitUntilRunning();
        // Escape hides the window while the derivation is still held.
        QTest::keyClick(w.get(), Qt::Key_Escape);
        EXPECT_FALSE(w->isVisible());
        held->release();
        if (waitForTheWorker) {
            settle(*w);
            EXPECT_FALSE(w->showsPicture());
        }
        w.reset(); // waits for the worker still at work; its result is dropped
        // True right after reset() shows that destroying the window waited for the worker to
        // finish.
        EXPECT_TRUE(held->finished());
        QApplication::processEvents(); // the worker's word to a window that is gone
    }
}

} // namespace
