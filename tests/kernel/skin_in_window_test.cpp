// The skin as the real window shows it: every frame piece and the window's own surface
// pixel for pixel, the caption buttons' faces, and the banner playing in its box.

#include "skin_pictures.h"
#include "tests/kernel/window_fixture.h"

#include <QAbstractButton>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

namespace {

using window_test::Window;

// Picture `number` of the skin, frame by frame, as the kernel library decodes it.
std::vector<QImage> skinFrames(int number) {
    return kcore::toImages(kcore::decodeGif(rozorav::skin::picture(number)));
}

QImage skinPicture(int number) {
    std::vector<QImage> frames = skinFrames(number);
    return frames.empty() ? QImage() : frames.front().convertToFormat(QImage::Format_RGB32);
}

std::string describe(QPoint p, QRgb got, QRgb want) {
    std::ostringstream s;
    s << "at " << p.x() << "," << p.y() << " got (" << qRed(got) << "," << qGreen(got) << ","
      << qBlue(got) << ") want (" << qRed(want) << "," << qGreen(want) << "," << qBlue(want) << ")";
    return s.str();
}

int brightness(const QImage &image) {
    int sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += qGray(image.pixel(x, y));
    return sum;
}

// The same window grabbed at the design size and at a larger one, the pointer on its surface.
class SkinAtSize : public Window, public ::testing::WithParamInterface<QSize> {
  protected:
    void SetUp() override {
        Window::SetUp();
        if (HasFatalFailure())
            return;
        window()->resize(GetParam());
        QApplication::processEvents();
        ASSERT_EQ(window()->size(), GetParam());
        QTest::mouseMove(window(), surfacePoint());
    }
    int W() const { return window()->width(); }
    int H() const { return window()->height(); }
    // Left of the action row, below the path box: no control covers it at any size.
    QPoint surfacePoint() const { return {10, H() - 10}; }
    QImage grabWindow() const {
        return window()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    QRect inWindow(QWidget *w) const { return QRect(w->mapTo(window(), QPoint(0, 0)), w->size()); }

    // Whose picture shows at `p`: a button at rest shows its panel, the title label shows
    // the title bar beside its text, and no control at all means the window's own surface.
    QWidget *skinOwner(QPoint p, int titleTextEnd) const {
        QWidget *w = window()->childAt(p);
        if (w && w == control("透明标签1") && w->mapFrom(window(), p).x() >= titleTextEnd)
            w = w->parentWidget();
        if (auto *b = qobject_cast<QAbstractButton *>(w); b && !b->underMouse() && !b->isDown())
            w = w->parentWidget();
        return w ? w : window();
    }
};

INSTANTIATE_TEST_SUITE_P(DesignAndLarger, SkinAtSize,
                         ::testing::Values(QSize(440, 303), QSize(600, 400)), [](const auto &info) {
                             return std::to_string(info.param.width()) + "x" +
                                    std::to_string(info.param.height());
                         });

struct Piece {
    const char *control; // nullptr: the window's own surface
    int picture;
};

// Where a box stretches its picture, the picture's cross-section is the same all along,
// so scaling the position back into the picture finds the colour that must show.
constexpr Piece kPieces[] = {
    {"图片框3", 11}, {"图片框1", 12}, {"图片框2", 13}, {"图片框4", 10}, {"图片框5", 15},
    {"图片框6", 9},  {"图片框7", 8},  {"图片框8", 14}, {nullptr, 1},
};

TEST_P(SkinAtSize, EveryVisiblePixelOfTheFrameAndTheSurfaceIsItsPicture) {
    auto *title = control("透明标签1");
    const int titleTextEnd =
        title->fontMetrics().horizontalAdvance(QString::fromStdString(text("透明标签1"))) + 2;
    struct Tally {
        QImage picture;
        int checked = 0;
        int wrong = 0;
        std::string first;
    };
    std::map<QWidget *, Tally> tallies;
    for (const Piece &piece : kPieces) {
        QWidget *w = piece.control ? control(piece.control) : window();
        ASSERT_NE(w, nullptr) << piece.control;
        tallies[w].picture = skinPicture(piece.picture);
        ASSERT_FALSE(tallies[w].picture.isNull()) << piece.picture;
    }
    const QImage shown = grabWindow();
    ASSERT_EQ(shown.size(), GetParam());
    for (int y = 0; y < H(); ++y) {
        for (int x = 0; x < W(); ++x) {
            QWidget *owner = skinOwner({x, y}, titleTextEnd);
            auto it = tallies.find(owner);
            if (it == tallies.end())
                continue; // the banner, the edit boxes, the labels and the title text
            Tally &t = it->second;
            const QImage &pic = t.picture;
            QPoint at;
            if (owner == window()) {
                at = {x % pic.width(), y}; // repeated across, unscaled, from the top
            } else {
                const QPoint local(x - owner->x(), y - owner->y());
                at = {local.x() * pic.width() / owner->width(),
                      local.y() * pic.height() / owner->height()};
            }
            ++t.checked;
            if (shown.pixel(x, y) != pic.pixel(at) && t.wrong++ == 0)
                t.first = describe({x, y}, shown.pixel(x, y), pic.pixel(at));
        }
    }
    for (const Piece &piece : kPieces) {
        const Tally &t = tallies[piece.control ? control(piece.control) : window()];
        const char *name = piece.control ? piece.control : "window surface";
        EXPECT_GT(t.checked, 0) << name << " shows nowhere";
        EXPECT_EQ(t.wrong, 0) << name << " (picture " << piece.picture << ") differs in " << t.wrong
                              << " of " << t.checked << " pixels, first " << t.first;
    }
}

struct Spot {
    const char *what;
    int x, y; // negative: from the right or bottom edge
    QRgb colour;
};

// Colours the skin is made of, where the window must show them whatever its size.
constexpr Spot kSpots[] = {
    {"title bar row 0", 200, 0, qRgb(0, 131, 255)},
    {"title bar row 1", 200, 1, qRgb(156, 230, 255)},
    {"title bar row 12", 200, 12, qRgb(107, 181, 255)},
    {"title bar row 24", 200, 24, qRgb(60, 134, 226)},
    {"bottom-right corner inside", -3, -3, qRgb(70, 144, 236)},
    {"bottom-right corner middle", -2, -2, qRgb(82, 156, 248)},
    {"bottom-right corner outer line", -1, -3, qRgb(25, 99, 191)},
    {"bottom-right corner bottom line", -3, -1, qRgb(25, 99, 191)},
    {"bottom-left corner outer line", 0, -3, qRgb(25, 99, 191)},
    {"bottom-left corner inside", 2, -3, qRgb(70, 144, 236)},
    {"bottom-left corner middle", 1, -2, qRgb(82, 156, 248)},
    {"left edge outer line", 0, 150, qRgb(0, 113, 232)},
    {"left edge middle", 1, 150, qRgb(96, 170, 252)},
    {"left edge inner", 2, 150, qRgb(120, 194, 254)},
    {"right edge inner", -3, 150, qRgb(82, 156, 248)},
    {"right edge middle", -2, 150, qRgb(70, 144, 236)},
    {"right edge outer line", -1, 150, qRgb(0, 107, 218)},
    {"bottom edge inner", 200, -3, qRgb(70, 144, 236)},
    {"bottom edge middle", 200, -2, qRgb(82, 156, 248)},
    {"bottom edge outer line", 200, -1, qRgb(25, 99, 191)},
    {"surface below the gradient", 10, -10, qRgb(202, 233, 248)},
};

TEST_P(SkinAtSize, FrameAndSurfaceShowTheSkinsColours) {
    const QImage shown = grabWindow();
    for (const Spot &s : kSpots) {
        const QPoint p(s.x < 0 ? W() + s.x : s.x, s.y < 0 ? H() + s.y : s.y);
        EXPECT_EQ(shown.pixel(p), s.colour)
            << s.what << " " << describe(p, shown.pixel(p), s.colour);
    }
}

TEST_P(SkinAtSize, BandBelowTheBannerShowsTheBackgroundStripsRows) {
    const QImage strip = skinPicture(1);
    const QImage shown = grabWindow();
    const int bottomOfBanner = inWindow(control("图片框9")).bottom();
    const int topOfPathBox = control("编辑框1")->y();
    // The two rows between the banner and the path box, and the action row's band.
    for (QPoint p :
         {QPoint(200, bottomOfBanner + 1), QPoint(200, topOfPathBox - 1), QPoint(10, H() - 23),
          QPoint(W() / 2 - 5, H() - 8), QPoint(W() - 12, H() - 6)}) {
        ASSERT_EQ(window()->childAt(p), nullptr) << p.x() << "," << p.y();
        const QRgb want = strip.pixel(p.x() % strip.width(), p.y());
        EXPECT_EQ(shown.pixel(p), want) << describe(p, shown.pixel(p), want);
    }
}

struct Button {
    const char *name;
    int normalFace;
    int litFace;
};
constexpr Button kButtons[] = {{"图形按钮1", 2, 3}, {"图形按钮2", 4, 5}, {"图形按钮3", 6, 7}};

TEST_P(SkinAtSize, ButtonsVanishIntoThePanelAtRestAndLightUpUnderThePointer) {
    const QImage panel = skinPicture(12);
    for (const Button &b : kButtons) {
        SCOPED_TRACE(b.name);
        QWidget *button = control(b.name);
        ASSERT_NE(button, nullptr);
        const QRect area = inWindow(button);
        const QImage rest = grabWindow().copy(area);
        const QImage ownFace = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(ownFace, panel.copy(QRect(button->pos(), button->size())));
        EXPECT_EQ(ownFace, skinPicture(b.normalFace));
        EXPECT_EQ(rest, ownFace);

        QTest::mouseMove(button, QPoint(8, 6));
        ASSERT_TRUE(button->underMouse());
        const QImage lit = grabWindow().copy(area);
        EXPECT_EQ(lit, skinPicture(b.litFace));
        EXPECT_NE(lit, rest);
        EXPECT_GT(brightness(lit), brightness(rest));

        QTest::mouseMove(window(), surfacePoint());
        EXPECT_EQ(grabWindow().copy(area), rest) << "the face stays lit after the pointer left";
    }
}

TEST_P(SkinAtSize, BannerShowsItsCurrentFrameStretchedToTheBox) {
    auto *banner = dynamic_cast<kcore::PictureBox *>(control("图片框9"));
    ASSERT_NE(banner, nullptr);
    const std::vector<QImage> frames = skinFrames(16);
    ASSERT_EQ(frames.size(), 16u);
    // Into the light's sweep, past the whole first frame.
    ASSERT_TRUE(waitFor([&] { return banner->frameIndex() >= 1; }));
    const int frame = banner->frameIndex();
    const QImage shown = banner->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage want = frames[static_cast<size_t>(frame)]
                            .scaled(banner->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), want.size());
    // Two smooth scalers differ by a few levels; another frame or mode differs by a hundred or
    // more.
    int largest = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb a = shown.pixel(x, y), b = want.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(a) - qRed(b)),
                                std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
        }
    EXPECT_LE(largest, 8) << "frame " << frame;
}

// Whether the banner shows three different frames within two seconds of running events.
bool bannerPlays(kcore::PictureBox *banner) {
    std::set<int> seen{banner->frameIndex()};
    for (int waited = 0; waited < 2000 && seen.size() < 3; waited += 10) {
        QTest::qWait(10);
        seen.insert(banner->frameIndex());
    }
    return seen.size() >= 3;
}

TEST_F(Window, BannerKeepsPlayingWhileTheWindowIsResized) {
    auto *banner = dynamic_cast<kcore::PictureBox *>(control("图片框9"));
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(bannerPlays(banner));
    for (QSize size : {QSize(520, 350), QSize(600, 400), QSize(440, 303)}) {
        window()->resize(size);
        QApplication::processEvents();
        ASSERT_EQ(control("图片框9")->size(), size - QSize(8, 93));
        EXPECT_TRUE(bannerPlays(banner)) << size.width() << "x" << size.height();
    }
}

} // namespace
