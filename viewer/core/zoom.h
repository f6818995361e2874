// How large the viewer shows a picture: fitted to the window, or at a factor
// that the user steps up and down (1 is one picture pixel to one screen pixel).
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

class Zoom {
  public:
    static constexpr double step = 1.25;    // one wheel notch or one key press
    static constexpr double largest = 32.0; // a picture pixel as 32 x 32
    static constexpr double smallest = 1.0 / 32;

    bool fitting() const { return fitting_; }
    // The scale to draw `picture` at in `view`.
    double scale(Extent picture, Extent view) const;

    void fit() { fitting_ = true; }
    void actualSize() { setFactor(1.0); }
    // One step up or down from the scale in use, within [smallest, largest];
    // a picture fitted below `smallest` can still come back to its fitted
    // scale, never below it.
    void zoomIn(Extent picture, Extent view);
    void zoomOut(Extent picture, Extent view);

  private:
    void setFactor(double factor) {
        fitting_ = false;
        factor_ = factor;
    }

    bool fitting_ = true;
    double factor_ = 1.0;
};

} // namespace rozorav::viewer
