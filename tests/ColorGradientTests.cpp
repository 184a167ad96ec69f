// The multi-stop colour gradient: the colour at a position, stop order, and the left-to-right
// fill composited by alpha.
#include "Color.h"
#include "ColorGradient.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using platform::Color;
using platform::ColorGradient;

namespace {

// `clear` has all four components zero, so blending from it towards white gives the same value in
// every component, alpha included.
const Color red = Color::redColor();
const Color green = Color::greenColor();
const Color blue = Color::blueColor();
const Color black = Color::blackColor();
const Color white = Color::whiteColor();
const Color clear = {0.0f, 0.0f, 0.0f, 0.0f};

// One stop as a case lists it: gradientOf adds the stops in list order, and that order decides
// ties between equal positions.
struct Stop {
    float position;
    Color color;
};

// adding returns a new gradient and leaves its receiver as it was, so each result is assigned back
// before the next stop goes in.
ColorGradient gradientOf(const std::vector<Stop>& stops) {
    ColorGradient gradient;
    for (const Stop& stop : stops)
        gradient = gradient.adding(stop.color, stop.position);
    return gradient;
}

// Used in failure messages so a mismatch shows all four components, each printed by std::to_string
// with six decimals.
std::string describe(const Color& c) {
    return "(" + std::to_string(c.red) + ", " + std::to_string(c.green) + ", " +
           std::to_string(c.blue) + ", " + std::to_string(c.alpha) + ")";
}

} // namespace

// Worked values: with blue at 0 and red at 1 added in reverse, x 0.25 is a quarter of the way,
// giving 0.75 blue and 0.25 red; black at -1 and white at 3 put x 0 a quarter along, so 0.25; with
// red then green both at 0.5, x 0.25 is half way from black to red and x 0.75 is half way from
// green to white.
TEST(ColorGradient, ColorAtFollowsTheRuleForEveryCase) {
    struct Case {
        const char* name;
        std::vector<Stop> stops; // in the order added
        float x;
        Color expected;
    };
    // Every expected value is exact in 32-bit floats.
    const std::vector<Case> cases = {
        {"no stops is opaque white", {}, 0.5f, white},
        {"no stops, outside 0..1 too", {}, -2.0f, white},
        {"single stop everywhere: before", {{0.3f, red}}, -7.0f, red},
        {"single stop everywhere: at", {{0.3f, red}}, 0.3f, red},
        {"single stop everywhere: beyond", {{0.3f, red}}, 9.0f, red},
        {"before the first stop", {{0.25f, blue}, {0.75f, red}}, 0.0f, blue},
        {"beyond the last stop", {{0.25f, blue}, {0.75f, red}}, 1.0f, red},
        {"at a stop exactly", {{0.0f, blue}, {0.5f, green}, {1.0f, red}}, 0.5f, green},
        {"linear blend of all four components",
         {{0.0f, clear}, {1.0f, white}},
         0.25f,
         {0.25f, 0.25f, 0.25f, 0.25f}},
        {"blend between the neighbours only",
         {{0.0f, blue}, {0.5f, black}, {1.0f, white}},
         0.75f,
         {0.5f, 0.5f, 0.5f, 1.0f}},
        {"stops added out of order take their place",
         {{1.0f, red}, {0.0f, blue}},
         0.25f,
         {0.25f, 0.0f, 0.75f, 1.0f}},
        {"positions outside 0..1 take part",
         {{-1.0f, black}, {3.0f, white}},
         0.0f,
         {0.25f, 0.25f, 0.25f, 1.0f}},
        {"equal positions: the first added at the position",
         {{0.0f, black}, {0.5f, red}, {0.5f, green}, {1.0f, white}},
         0.5f,
         red},
        {"equal positions: below blends towards the first added",
         {{0.0f, black}, {0.5f, red}, {0.5f, green}, {1.0f, white}},
         0.25f,
         {0.5f, 0.0f, 0.0f, 1.0f}},
        {"equal positions: above blends away from the last added",
         {{0.0f, black}, {0.5f, red}, {0.5f, green}, {1.0f, white}},
         0.75f,
         {0.5f, 1.0f, 0.5f, 1.0f}},
        {"equal positions, other order: the first added wins",
         {{0.0f, black}, {0.5f, green}, {0.5f, red}, {1.0f, white}},
         0.5f,
         green},
        {"a later stop at an earlier stop's position goes after it",
         {{0.5f, green}, {0.0f, black}, {1.0f, white}, {0.5f, red}},
         0.75f,
         {1.0f, 0.5f, 0.5f, 1.0f}},
        {"all stops above 1: the lowest, earliest among equals",
         {{1.5f, red}, {1.2f, green}, {1.2f, blue}},
         0.5f,
         green},
        {"all stops below 0: the highest, latest among equals",
         {{-0.5f, red}, {-0.2f, green}, {-0.2f, blue}},
         0.5f,
         blue},
    };
    // Each case builds a fresh gradient, and the exact comparison depends on the expected values
    // being exact floats.
    for (const Case& c : cases) {
        const Color got = gradientOf(c.stops).colorAt(c.x);
        EXPECT_EQ(got, c.expected) << c.name << ": got " << describe(got);
    }
}

// The empty gradient still answers white, one still ends in red, and two holds both stops, so each
// adding copied the stops before it.
TEST(ColorGradient, AddingLeavesTheOriginalUnchanged) {
    const ColorGradient empty;
    const ColorGradient one = empty.adding(red, 0.5f);
    const ColorGradient two = one.adding(blue, 1.0f);
    EXPECT_EQ(empty.colorAt(0.5f), white);
    EXPECT_EQ(one.colorAt(1.0f), red);
    EXPECT_EQ(two.colorAt(1.0f), blue);
    ASSERT_EQ(two.stops().size(), 2u);
}

TEST(ColorGradient, FillPaintsOnlyItsRectangleLeftToRightCompositedByAlpha) {
    // A grey background; the gradient runs from opaque blue to half-transparent red over a
    // rectangle inset from the image's edges.
    QImage image(100, 20, QImage::Format_ARGB32_Premultiplied);
    // 204 is 0.8 of 255, the grey that the 0.8f in `over` below stands for.
    image.fill(QColor(204, 204, 204));
    const ColorGradient gradient =
        gradientOf({{0.0f, blue}, {1.0f, Color{1.0f, 0.0f, 0.0f, 0.5f}}});
    {
        QPainter painter(&image);
        // The painter is destroyed at the closing brace, which ends painting before any pixel is
        // read.
        gradient.fill(painter, QRectF(10, 5, 80, 10));
    }
    auto expectedAt = [&](int column) {
        // Column c of the rectangle stands for the distance c + 0.5 from its left edge.
        const Color c = gradient.colorAt((column + 0.5f) / 80.0f);
        // Source-over on the opaque grey: each component weighted by alpha, plus the grey weighted
        // by one minus alpha.
        auto over = [&](float component) { return component * c.alpha + 0.8f * (1 - c.alpha); };
        return QColor::fromRgbF(over(c.red), over(c.green), over(c.blue));
    };
    // Allows 2 per 8-bit channel for rounding in the premultiplied image; alpha is not compared.
    auto close = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 &&
               std::abs(a.blue() - b.blue()) <= 2;
    };
    // Every pixel is checked: columns 10 to 89 and rows 5 to 14 must match the gradient column by
    // column, and all others must keep the grey, so fill paints only its rectangle.
    for (int x = 0; x < 100; ++x) {
        for (int y = 0; y < 20; ++y) {
            const QColor got = image.pixelColor(x, y);
            const bool inside = x >= 10 && x < 90 && y >= 5 && y < 15;
            const QColor expected = inside ? expectedAt(x - 10) : QColor(204, 204, 204);
            ASSERT_TRUE(close(got, expected))
                << "pixel " << x << "," << y << " is " << got.name().toStdString() << ", expected "
                << expected.name().toStdString();
        }
    }
    // Nearly opaque blue at the left, nearly half red over grey at the right.
    EXPECT_TRUE(close(image.pixelColor(10, 10), QColor(3, 1, 253)));
    // At column 79 the colour is red 0.99375, blue 0.00625, alpha about 0.503; over grey this
    // gives about 0.8975, 0.3976 and 0.4008, which are 229, 101 and 102.
    EXPECT_TRUE(close(image.pixelColor(89, 10), QColor(229, 101, 102)));
}

// An empty gradient would paint opaque white, so any pixel touched on the black image would show;
// a zero height and a negative height both must leave it black.
TEST(ColorGradient, FillOfAnEmptyRectanglePaintsNothing) {
    QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        ColorGradient().fill(painter, QRectF(0, 10, 20, 0));
        ColorGradient().fill(painter, QRectF(0, 10, 20, -5));
    }
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(image.pixelColor(x, y), QColor(Qt::black));
}
