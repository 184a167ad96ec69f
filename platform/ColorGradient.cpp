/*
 * Keeps a gradient's colour stops sorted by position and evaluates them. colorAt interpolates
 * linearly between the two stops around a position and holds the end colours past either end. fill
 * samples colorAt once per device pixel across a rectangle's width into a one-row image that the
 * painter stretches over the rectangle. adding returns a new gradient, copying from an lvalue and
 * moving from an rvalue.
 */
#include "ColorGradient.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QRectF>

#include <algorithm>
#include <cmath>

namespace platform {

ColorGradient ColorGradient::adding(const Color& color, float position) const& {
    ColorGradient result(*this);
    result.insert(color, position);
    return result;
}

// On a temporary, chained adding calls move one stop vector along instead of copying it at each
// step.
ColorGradient ColorGradient::adding(const Color& color, float position) && {
    ColorGradient result(std::move(*this));
    result.insert(color, position);
    return result;
}

void ColorGradient::insert(const Color& color, float position) {
    // After every stop whose position is not greater: equal positions keep the order added.
    auto at = std::upper_bound(stops_.begin(), stops_.end(), position,
                               [](float p, const Stop& stop) { return p < stop.position; });
    stops_.insert(at, Stop{position, color});
}

Color ColorGradient::colorAt(float x) const {
    // With no stops, every position reads as white.
    if (stops_.empty())
        return Color::whiteColor();
    // The first stop that is not below x; the one before it is the last stop below x.
    auto right = std::partition_point(stops_.begin(), stops_.end(),
                                      [x](const Stop& stop) { return stop.position < x; });
    if (right == stops_.begin())
        return stops_.front().color;
    if (right == stops_.end())
        return stops_.back().color;
    // Among several stops at exactly x, the first one added wins.
    if (right->position == x)
        return right->color;
    const Stop& left = *(right - 1);
    // right lies at or above x and left below it, so the divisor is positive; for example stops at
    // 0.2 and 0.6 with x = 0.5 give t = 0.75.
    const float t = (x - left.position) / (right->position - left.position);
    const Color& cl = left.color;
    const Color& cr = right->color;
    return Color{cl.red + t * (cr.red - cl.red), cl.green + t * (cr.green - cl.green),
                 cl.blue + t * (cr.blue - cl.blue), cl.alpha + t * (cr.alpha - cl.alpha)};
}

void ColorGradient::fill(QPainter& painter, const QRectF& rect) const {
    if (!(rect.width() > 0.0) || !(rect.height() > 0.0))
        return;
    const qreal scale = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // One column per device pixel: a rectangle 100 units wide at ratio 2 gets 200 columns, and a
    // very narrow one still gets one.
    const int columns = std::max(1, static_cast<int>(std::ceil(rect.width() * scale)));
    const float width = static_cast<float>(rect.width());
    QImage line(columns, 1, QImage::Format_ARGB32);
    auto* pixels = reinterpret_cast<QRgb*>(line.scanLine(0));
    for (int column = 0; column < columns; ++column) {
        // Distance of the column's centre from the left edge, in the rectangle's units.
        const float d = static_cast<float>((column + 0.5) / scale);
        // For 200 columns over a width of 100 at ratio 2, column 0 samples 0.5 / 100 = 0.005, just
        // right of the left end.
        pixels[column] = colorAt(d / width).toQColor().rgba();
    }
    const QPainter::CompositionMode oldMode = painter.compositionMode();
    const bool smooth = painter.testRenderHint(QPainter::SmoothPixmapTransform);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Smoothing off so the one-row image is stretched without blending neighbouring columns; the
    // caller's mode and hint are restored after the draw.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(rect, line, QRectF(0, 0, columns, 1));
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    painter.setCompositionMode(oldMode);
}

} // namespace platform
