#pragma once

#include <QColor>

namespace platform {

// A colour in calibrated RGB: red, green, blue and alpha as 32-bit floats, each 0 to 1.
struct Color {
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
    float alpha = 1.0f;

    static Color colorWithCalibratedRed(float red, float green, float blue, float alpha);

    // The platform's named colours, with their calibrated component values.
    static Color blackColor();
    static Color whiteColor();
    static Color blueColor();
    static Color cyanColor();
    static Color greenColor();
    static Color yellowColor();
    static Color orangeColor();
    static Color redColor();

    QColor toQColor() const;
    static Color fromQColor(const QColor& color);

    bool operator==(const Color& other) const;
    bool operator!=(const Color& other) const { return !(*this == other); }
};

} // namespace platform
