// The shield outline shared by the banner and the icons.
#pragma once

namespace rozorav::skin::gen {

// A heater shield: a straight top with rounded shoulders, straight sides down to a
// little below the middle, then two arcs meeting in a point at the bottom.
// Coordinates are in any unit, with x from the centre line and y down from the top.
class ShieldShape {
  public:
    ShieldShape(double width, double height);

    bool contains(double x, double y) const;
    // The same outline moved inwards by the given thickness on every side.
    ShieldShape inset(double thickness) const;
    double width() const { return halfWidth_ * 2; }
    double height() const { return height_; }

  private:
    ShieldShape(double halfWidth, double top, double height);

    double halfWidth_;
    double top_;
    double height_; // bottom point at top_ + height_
    double shoulder_;
    double straightEnd_;
    double arcRadius_;
};

} // namespace rozorav::skin::gen
