/*
 * Builds colours from their components and converts them to and from QColor.
 */
#include "Color.h"

namespace platform {

Color Color::colorWithCalibratedRed(float red, float green, float blue, float alpha) {
    return Color{red, green, blue, alpha};
}

Color Color::blackColor() {
    return {0.0f, 0.0f, 0.0f, 1.0f};
}
Color Color::whiteColor() {
    return {1.0f, 1.0f, 1.0f, 1.0f};
}
Color Color::blueColor() {
    return {0.0f, 0.0f, 1.0f, 1.0f};
}
Color Color::cyanColor() {
    return {0.0f, 1.0f, 1.0f, 1.0f};
}
Color Color::greenColor() {
    return {0.0f, 1.0f, 0.0f, 1.0f};
}
Color Color::yellowColor() {
    return {1.0f, 1.0f, 0.0f, 1.0f};
}
Color Color::orangeColor() {
    return {1.0f, 0.5f, 0.0f, 1.0f};
}
Color Color::redColor() {
    return {1.0f, 0.0f, 0.0f, 1.0f};
}

namespace {
qreal clamped(float component) {
    return component < 0.0f ? 0.0 : component > 1.0f ? 1.0 : static_cast<qreal>(component);
}
} // namespace

QColor Color::toQColor() const {
    return QColor::fromRgbF(clamped(red), clamped(green), clamped(blue), clamped(alpha));
}

Color Color::fromQColor(const QColor& color) {
    // Converted to RGB first, so a colour held in HSV or another spec still yields red, green and
    // blue components.
    const QColor rgb = color.toRgb();
    return Color{static_cast<float>(rgb.redF()), static_cast<float>(rgb.greenF()),
                 static_cast<float>(rgb.blueF()), static_cast<float>(rgb.alphaF())};
}

// Exact float comparison: colours reached by different arithmetic can differ by rounding and
// compare unequal.
bool Color::operator==(const Color& other) const {
    return red == other.red && green == other.green && blue == other.blue && alpha == other.alpha;
}

} // namespace platform
