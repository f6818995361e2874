// How large the viewer shows a picture, and where: fitted to the window, or
// at a factor that the user steps up and down (1 is one picture pixel to one
// screen pixel), moved by dragging when it is larger than the window.
#pragma once

namespace rozorav::viewer {

struct Extent {
    int width = 0;
    int height = 0;
};

// The scale that fits `picture` into `view`: a picture larger than the view
// shrinks to it, keeping its proportions; a smaller one stays at 1, since
// enlarging only blurs it. 1 when either has no area.
double fittedScale(Extent picture, Extent view);

// Where a picture lands in the view, in view pixels (left and top may be
// negative: the picture is cut there).
struct Placement {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
};

class Zoom {
  public:
    static constexpr double step = 1.25;    // one wheel notch or one key press
    static constexpr double largest = 32.0; // a picture pixel as 32 x 32
    static constexpr double smallest = 1.0 / 32;

    bool fitting() const { return fitting_; }
    // The scale to draw `picture` at in `view`.
    double scale(Extent picture, Extent view) const;

    // Centred along each axis where the picture fits in the view; elsewhere
    // moved by what was dragged, never so far that the view shows past its edge.
    Placement place(Extent picture, Extent view) const;

    void fit() {
        fitting_ = true;
        panX_ = panY_ = 0;
    }
    void actualSize() { setFactor(1.0); }
    // Moves the picture by (dx, dy) view pixels, within its bounds.
    void drag(double dx, double dy, Extent picture, Extent view);
    // One step up or down from the scale in use, within [smallest, largest];
    // a picture fitted below `smallest` can still come back to its fitted
    // scale, never below it.
    void zoomIn(Extent picture, Extent view);
    void zoomOut(Extent picture, Extent view);

  private:
    // The picture stays put under the middle of the view as it grows or shrinks.
    void setFactor(double factor) {
        if (!fitting_ && factor_ > 0) {
            panX_ *= factor / factor_;
            panY_ *= factor / factor_;
        } else {
            panX_ = panY_ = 0;
        }
        fitting_ = false;
        factor_ = factor;
    }

    bool fitting_ = true;
    double factor_ = 1.0;
    double panX_ = 0; // from centred, in view pixels; kept within bounds by place()
    double panY_ = 0;
};

} // namespace rozorav::viewer
