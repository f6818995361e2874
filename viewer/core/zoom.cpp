/*
 * Works out the scale and position of a picture in a view. Zoom is either fitting, with its scale
 * from fittedScale and no pan, or at a fixed factor with a pan offset from centre. zoomIn, zoomOut
 * and actualSize switch it to a factor, and fit switches back. scale, place and drag recompute the
 * scale from the extents they are given, so callers pass the current picture and view sizes each
 * time.
 */
#include "viewer/core/zoom.h"

#include <algorithm>

namespace rozorav::viewer {

double fittedScale(Extent picture, Extent view) {
    if (picture.width <= 0 || picture.height <= 0 || view.width <= 0 || view.height <= 0)
        return 1.0;
    // A 4000x3000 picture in a 1000x1000 view gives min(1, 0.25, 0.333) = 0.25. A 500x400 picture
    // in the same view stays at 1.
    return std::min(
        {1.0, double(view.width) / picture.width, double(view.height) / picture.height});
}

double Zoom::scale(Extent picture, Extent view) const {
    return fitting_ ? fittedScale(picture, view) : factor_;
}

namespace {

// One axis: centred when it fits, otherwise within [view - drawn, 0].
double along(double drawn, int view, double pan) {
    const double centred = (view - drawn) / 2;
    if (drawn <= view)
        return centred;
    // A picture drawn 2000 wide in a 1000 view is centred at -500 and clamped to [-1000, 0], so a
    // pan of +700 stops at 0.
    return std::clamp(centred + pan, view - drawn, 0.0);
}

// How far from centred a picture `drawn` long can move in a `view` long.
double slack(double drawn, int view) {
    return std::max(0.0, (drawn - view) / 2);
}

} // namespace

Placement Zoom::place(Extent picture, Extent view) const {
    const double s = scale(picture, view);
    const double width = picture.width * s, height = picture.height * s;
    return {along(width, view.width, panX_), along(height, view.height, panY_), width, height};
}

void Zoom::drag(double dx, double dy, Extent picture, Extent view) {
    const double s = scale(picture, view);
    const double xRoom = slack(picture.width * s, view.width);
    const double yRoom = slack(picture.height * s, view.height);
    // The pan is clamped to the room at this scale, so dragging past an edge moves nothing
    // further.
    panX_ = std::clamp(panX_ + dx, -xRoom, xRoom);
    panY_ = std::clamp(panY_ + dy, -yRoom, yRoom);
}

void Zoom::zoomIn(Extent picture, Extent view) {
    // Steps from the scale in use, so leaving fit mode starts from the fitted scale: fitted at
    // 0.4, one step in gives 0.5.
    setFactor(std::min(largest, scale(picture, view) * step));
}

void Zoom::zoomOut(Extent picture, Extent view) {
    // The floor drops below smallest only for a picture fitted smaller than that. Zooming out can
    // then come back to its fit, but no further.
    const double floor = std::min(smallest, fittedScale(picture, view));
    setFactor(std::max(floor, scale(picture, view) / step));
}

} // namespace rozorav::viewer
