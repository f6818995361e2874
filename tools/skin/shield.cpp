#include "shield.h"

#include <algorithm>
#include <cmath>

namespace rozorav::skin::gen {

ShieldShape::ShieldShape(double width, double height) : ShieldShape(width / 2, 0, height) {}

ShieldShape::ShieldShape(double halfWidth, double top, double height)
    : halfWidth_(halfWidth), top_(top), height_(height) {
    shoulder_ = halfWidth_ * 0.22;
    straightEnd_ = top_ + height_ * 0.4;
    // The arc that leaves the side at straightEnd_ and meets the centre line at the point.
    double drop = top_ + height_ - straightEnd_;
    arcRadius_ = (drop * drop + halfWidth_ * halfWidth_) / (2 * halfWidth_);
}

bool ShieldShape::contains(double x, double y) const {
    double ax = std::abs(x);
    if (y < top_ || y > top_ + height_ || ax > halfWidth_)
        return false;
    // Rounded shoulders at the two top corners.
    double cornerX = halfWidth_ - shoulder_, cornerY = top_ + shoulder_;
    if (ax > cornerX && y < cornerY) {
        double dx = ax - cornerX, dy = y - cornerY;
        return dx * dx + dy * dy <= shoulder_ * shoulder_;
    }
    if (y <= straightEnd_)
        return true;
    double centreX = halfWidth_ - arcRadius_;
    double dy = y - straightEnd_;
    double edge = centreX + std::sqrt(std::max(0.0, arcRadius_ * arcRadius_ - dy * dy));
    return ax <= edge;
}

ShieldShape ShieldShape::inset(double thickness) const {
    // The point sits in a narrow angle, so it moves in further than the sides do.
    return ShieldShape(halfWidth_ - thickness, top_ + thickness, height_ - thickness * 2.6);
}

} // namespace rozorav::skin::gen
