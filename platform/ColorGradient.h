#pragma once

#include "Color.h"

#include <vector>

class QPainter;
class QRectF;

namespace platform {

// A multi-stop colour gradient with linear blending. Stops stand in position order; stops at
// equal positions stay in the order they were added. Positions may be any float, below 0 and
// above 1 included: nothing is clamped.
class ColorGradient {
public:
    struct Stop {
        float position;
        Color color;
    };

    // A new gradient holding this one's stops and the given one; this gradient is unchanged.
    ColorGradient adding(const Color& color, float position) const&;
    ColorGradient adding(const Color& color, float position) &&;

    const std::vector<Stop>& stops() const { return stops_; }

    // The colour at a position: opaque white without stops; the first stop's colour at and
    // before it, the last stop's beyond it; at a stop's exact position that stop's colour (the
    // first added among equals); between neighbours a linear blend of all four components.
    Color colorAt(float position) const;

    // Fills the rectangle (in the painter's coordinates) from left to right, position 0 at its
    // left edge and 1 at its right edge, one colour per device pixel column sampled at the
    // column's centre, composited over what is already painted by its alpha.
    void fill(QPainter& painter, const QRectF& rect) const;

private:
    void insert(const Color& color, float position);

    std::vector<Stop> stops_;
};

} // namespace platform
