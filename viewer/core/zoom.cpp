#include "viewer/core/zoom.h"

#include <algorithm>

namespace rozorav::viewer {

double fittedScale(Extent picture, Extent view) {
    if (picture.width <= 0 || picture.height <= 0 || view.width <= 0 || view.height <= 0)
        return 1.0;
    return std::min(
        {1.0, double(view.width) / picture.width, double(view.height) / picture.height});
}

double Zoom::scale(Extent picture, Extent view) const {
    return fitting_ ? fittedScale(picture, view) : factor_;
}

void Zoom::zoomIn(Extent picture, Extent view) {
    setFactor(std::min(largest, scale(picture, view) * step));
}

void Zoom::zoomOut(Extent picture, Extent view) {
    const double floor = std::min(smallest, fittedScale(picture, view));
    setFactor(std::max(floor, scale(picture, view) / step));
}

} // namespace rozorav::viewer
