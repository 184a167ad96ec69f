// The colour map editor: the shared colour table built from the stops, the preset, the drawing
// read back as pixels, and editing with synthetic mouse events and the colour panel.
#include "BasicVTKView.h"
#include "Color.h"
#include "ColorPanel.h"
#include "DocumentController.h"
#include "LookupTableEditor.h"
#include "MyDocument.h"
#include "TestSupport.h"
#include "ui_MyDocument.h"

#include <vtkLookupTable.h>
#include <vtkSmartPointer.h>

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using platform::Color;
using platform::ColorPanel;
using Stop = LookupTableEditor::ColorStop;
using namespace testing_support;

// Sets an editor's stops directly, without a rebuild, so the table and drawing can be checked
// for any list; reaches the shared table so that each test can leave it as it found it.
struct LookupTableEditorAccess {
    // Returns a reference to the static pointer itself, so assigning through it (as TearDown does)
    // changes what every editor sees.
    static vtkLookupTable*& sharedTable() { return LookupTableEditor::ct; }

    // Replaces the whole list with the stops in the order given, unsorted; the table keeps its old
    // entries until rebuildTable or a first colorTable call.
    static void setStops(LookupTableEditor& editor, const std::vector<Stop>& stops) {
        editor.colors_.clear();
        // Clears the selection because clear() has just destroyed every stop it could point to.
        editor.hitPoint_ = nullptr;
        for (const Stop& stop : stops)
            editor.colors_.push_back(std::make_unique<Stop>(stop));
    }
};

namespace {

// Tests compare table entries to these with ==, which works only where every component is 0 or 1,
// since the 8-bit table holds those values exactly.
const Color red = Color::redColor();
const Color green = Color::greenColor();
const Color blue = Color::blueColor();
const Color black = Color::blackColor();
const Color white = Color::whiteColor();

// Formats RGBA for failure messages.
std::string describe(const Color& c) {
    return "(" + std::to_string(c.red) + ", " + std::to_string(c.green) + ", " +
           std::to_string(c.blue) + ", " + std::to_string(c.alpha) + ")";
}

// Reads entry i as doubles and narrows them to float so the entry can be compared with a Color; i
// must lie in 0..GetNumberOfTableValues()-1.
Color entry(vtkLookupTable* table, int i) {
    double rgba[4];
    table->GetTableValue(i, rgba);
    return Color{static_cast<float>(rgba[0]), static_cast<float>(rgba[1]),
                 static_cast<float>(rgba[2]), static_cast<float>(rgba[3])};
}

// The table keeps 8 bits a component: an entry is within half a step of the colour given.
bool sameEntry(const Color& a, const Color& b, float tolerance = 0.5f / 255.0f + 1e-6f) {
    // Half of 1/255 covers the rounding to 8 bits, plus 1e-6 for float error; a tolerance of 0
    // demands exact equality, as the preset test uses.
    return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
           std::abs(a.blue - b.blue) <= tolerance && std::abs(a.alpha - b.alpha) <= tolerance;
}

// Copies every entry in index order, so two whole tables can be compared with ==.
std::vector<Color> entries(vtkLookupTable* table) {
    std::vector<Color> result;
    for (int i = 0; i < table->GetNumberOfTableValues(); ++i)
        result.push_back(entry(table, i));
    return result;
}

// List order: after a drag this is position order, before one it is the order in which the stops
// were set or added.
std::vector<Color> stopColors(const LookupTableEditor& editor) {
    std::vector<Color> result;
    for (const auto& stop : editor.colors())
        result.push_back(stop->color);
    return result;
}

std::vector<float> stopPositions(const LookupTableEditor& editor) {
    std::vector<float> result;
    for (const auto& stop : editor.colors())
        result.push_back(stop->position);
    return result;
}

// Every test here leaves the process as it found it: the shared colour table (none, or the
// entries it had) and the shared colour panel (none, or hidden and aimed at no one). Otherwise
// a test that builds the table or opens the panel changes what the next test in the same
// process starts from.
class SharedEditorState : public ::testing::Test {
protected:
    // Deep-copies the shared table, if there is one, because tests rebuild it in place and keep
    // the same object.
    void SetUp() override {
        if (vtkLookupTable* table = LookupTableEditorAccess::sharedTable()) {
            savedTable = vtkSmartPointer<vtkLookupTable>::New();
            savedTable->DeepCopy(table);
        }
        // Records only whether the panel exists; its colour and target are not saved.
        panelExisted = existingPanel() != nullptr;
    }

    void TearDown() override {
        vtkLookupTable*& table = LookupTableEditorAccess::sharedTable();
        if (savedTable) {
            // Copies the saved entries back into the same object rather than swapping objects, so
            // pointers that editors and tests took earlier stay valid.
            table->DeepCopy(savedTable);
        } else if (table) {
            // No table existed before the test, so the one it built is destroyed and the static
            // pointer is nulled through the reference; the next colorTable call then builds
            // afresh.
            table->Delete();
            table = nullptr;
        }
        if (ColorPanel* panel = existingPanel()) {
            // A panel from before the test is kept, but hidden and detached so later panel edits
            // reach no editor; a panel the test made is deleted so the next test finds none.
            if (panelExisted) {
                panel->hide();
                panel->setTarget(nullptr);
            } else {
                delete panel;
            }
        }
        // Lets Qt deliver the hide and any deferred events before the next test starts.
        processEvents();
    }

    // The shared colour panel if it was made; asking for it would make it.
    static ColorPanel* existingPanel() {
        // Scans the top-level widgets instead of calling ColorPanel::sharedColorPanel, which would
        // create the panel and spoil panelExisted.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* panel = qobject_cast<ColorPanel*>(widget))
                return panel;
        return nullptr;
    }

private:
    // Null when no table existed at SetUp; TearDown uses that to choose between restoring and
    // deleting.
    vtkSmartPointer<vtkLookupTable> savedTable;
    bool panelExisted = false;
};

// One fixture per group, so test names show the group; all of them share the same save and
// restore.
class ColorTable : public SharedEditorState {};
class LookupTableEditorInstance : public SharedEditorState {};
class LookupTableEditorDrawing : public SharedEditorState {};
class LookupTableEditorEditing : public SharedEditorState {};

} // namespace

// The shared colour table

TEST_F(ColorTable, EntriesFollowTheStopsForEveryCase) {
    struct Case {
        const char* name;
        std::vector<Stop> stops; // in list order
        std::vector<std::pair<int, Color>> expected;
        // Uniform cases are checked at all 256 entries, the others only at the listed indices.
        bool uniform; // every entry is expected[0].second
    };
    const Color someColor{0.2f, 0.4f, 0.6f, 0.8f};
    // Entry i samples position i/256. With A before B, entry 64 at 0.25 is half black, half red;
    // 127 lies 127/128 of the way to red; 128 lies exactly on 0.5 and takes the first of the two
    // equal stops, red; 129 is 1/128 of the way from green to white. With B first, 128 takes
    // green. Entry 255 samples 255/256, so white at 1 is never reached.
    const std::vector<Case> cases = {
        {"no stops: opaque white", {}, {{0, white}}, true},
        {"one stop: its colour everywhere", {{0.7f, someColor}}, {{0, someColor}}, true},
        {"one stop outside 0..1", {{-3.0f, red}}, {{0, red}}, true},
        {"all above 1: the lowest, earliest among equals",
         {{1.5f, red}, {1.2f, green}, {1.2f, blue}},
         {{0, green}},
         true},
        {"all below 0: the highest, latest among equals",
         {{-0.5f, red}, {-0.2f, green}, {-0.2f, blue}},
         {{0, blue}},
         true},
        {"equal positions, A before B",
         {{0.0f, black}, {0.5f, red}, {0.5f, green}, {1.0f, white}},
         {{0, black},
          {64, {0.5f, 0, 0, 1}},
          {127, {127.0f / 128.0f, 0, 0, 1}},
          {128, red},
          {129, {1.0f / 128.0f, 1, 1.0f / 128.0f, 1}},
          {192, {0.5f, 1, 0.5f, 1}}},
         false},
        {"equal positions, B before A",
         {{0.0f, black}, {0.5f, green}, {0.5f, red}, {1.0f, white}},
         {{64, {0, 0.5f, 0, 1}}, {128, green}, {192, {1, 0.5f, 0.5f, 1}}},
         false},
        {"a stop at 1 is never sampled at its own position",
         {{0.0f, black}, {1.0f, white}},
         {{0, black}, {255, {255.0f / 256.0f, 255.0f / 256.0f, 255.0f / 256.0f, 1}}},
         false},
    };

    // Holds the table from the first case, so each later case can check that rebuildTable reused
    // the same object.
    vtkLookupTable* table = nullptr;
    for (const Case& c : cases) {
        LookupTableEditor editor;
        LookupTableEditorAccess::setStops(editor, c.stops);
        // Each editor is fresh but the table is shared, so each rebuild overwrites the previous
        // case's entries.
        editor.rebuildTable();
        vtkLookupTable* built = editor.colorTable();
        ASSERT_NE(built, nullptr);
        if (table) {
            EXPECT_EQ(built, table) << c.name << ": the table object was replaced";
        }
        table = built;
        // Every rebuild must leave the table on a log10 scale with 256 entries.
        EXPECT_EQ(table->GetScale(), VTK_SCALE_LOG10) << c.name;
        ASSERT_EQ(table->GetNumberOfTableValues(), 256) << c.name;
        if (c.uniform) {
            for (int i = 0; i < 256; ++i)
                EXPECT_TRUE(sameEntry(entry(table, i), c.expected[0].second))
                    << c.name << ": entry " << i << " is " << describe(entry(table, i));
        }
        for (const auto& [i, color] : c.expected)
            EXPECT_TRUE(sameEntry(entry(table, i), color))
                << c.name << ": entry " << i << " is " << describe(entry(table, i));
    }
    // Entries 0 to 127 blend black into red; 129 to 255 blend green into white.
    LookupTableEditor editor;
    // The reads below go through table, taken in the loop from other editors, so they also show
    // that this editor's rebuild lands in the same object.
    LookupTableEditorAccess::setStops(editor,
                                      {{0.0f, black}, {0.5f, red}, {0.5f, green}, {1.0f, white}});
    editor.rebuildTable();
    // Exact == works because components that must be 0 or 1 are stored exactly; entry 128, red,
    // was checked above.
    for (int i = 0; i < 128; ++i)
        EXPECT_TRUE(entry(table, i).green == 0 && entry(table, i).blue == 0) << i;
    // Blending green into white raises red and blue together, so the two stay equal at every
    // entry.
    for (int i = 129; i < 256; ++i)
        EXPECT_TRUE(entry(table, i).green == 1 && entry(table, i).red == entry(table, i).blue) << i;
}

// The rebuild orders stops by position, so only equal positions depend on list order, as the
// previous test shows.
TEST_F(ColorTable, ListOrderMattersOnlyAmongEqualPositions) {
    LookupTableEditor editor;
    LookupTableEditorAccess::setStops(editor, {{0.0f, blue}, {0.3f, green}, {1.0f, red}});
    editor.rebuildTable();
    const std::vector<Color> sorted = entries(editor.colorTable());
    // An added stop stands last although its position is lower than another's.
    LookupTableEditorAccess::setStops(editor, {{0.0f, blue}, {1.0f, red}, {0.3f, green}});
    // The same three stops with green last in the list must give the same table, entry for entry.
    editor.rebuildTable();
    EXPECT_EQ(entries(editor.colorTable()), sorted);
}

TEST_F(ColorTable, RebuildsInPlaceAndAPointerTakenBeforeSeesTheNewEntries) {
    LookupTableEditor editor;
    // With no stops, entry 100 reads white; this pointer must then see every later rebuild.
    vtkLookupTable* table = editor.colorTable();
    EXPECT_TRUE(sameEntry(entry(table, 100), white));
    // The preset rebuilds into the same object rather than replacing it.
    editor.loadBlueRed();
    EXPECT_EQ(editor.colorTable(), table);
    EXPECT_EQ(entry(table, 0), blue);
    const std::vector<Color> first = entries(table);
    // Rebuilding with unchanged stops gives identical entries.
    editor.rebuildTable();
    EXPECT_EQ(editor.colorTable(), table);
    EXPECT_EQ(entries(table), first);
}

TEST_F(ColorTable, CreatingAnEditorBuildsNoTableAndColorTableBuildsOnlyOnce) {
    LookupTableEditor first;
    LookupTableEditor second;
    // Had creating either editor built the table, it would be white and stay white.
    LookupTableEditorAccess::setStops(second, {{0.0f, red}});
    // This colorTable call builds from this editor's current stops: one red stop, so every entry
    // is red.
    vtkLookupTable* table = second.colorTable();
    EXPECT_EQ(entry(table, 0), red);
    // Asked again, of any editor, the table comes back as it stands, not rebuilt.
    LookupTableEditorAccess::setStops(second, {{0.0f, green}});
    // Without a rebuild the green stop never reaches the table: entry 255 is still red, and both
    // editors return the one object.
    EXPECT_EQ(first.colorTable(), table);
    EXPECT_EQ(second.colorTable(), table);
    EXPECT_EQ(entry(table, 255), red);
}

TEST_F(ColorTable, FirstRequestWithoutStopsIsAllOpaqueWhite) {
    LookupTableEditor editor;
    vtkLookupTable* table = editor.colorTable();
    ASSERT_NE(table, nullptr);
    // MTime changes on any modification of the table, so an unchanged value after the second call
    // shows it did not rebuild.
    const vtkMTimeType built = table->GetMTime();
    for (const Color& c : entries(table))
        ASSERT_EQ(c, white);
    EXPECT_EQ(editor.colorTable(), table);
    EXPECT_EQ(table->GetMTime(), built);
}

TEST_F(ColorTable, BlueRedPreset) {
    LookupTableEditor editor;
    // Loading twice checks that the preset replaces the list rather than appending to it, and
    // leaves nothing selected.
    editor.loadBlueRed();
    editor.loadBlueRed();
    ASSERT_EQ(editor.colors().size(), 6u);
    EXPECT_EQ(editor.hitPoint(), nullptr);
    EXPECT_EQ(stopPositions(editor), (std::vector<float>{0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f}));
    const std::vector<Color> named = {Color::blueColor(),   Color::cyanColor(),
                                      Color::greenColor(),  Color::yellowColor(),
                                      Color::orangeColor(), Color::redColor()};
    EXPECT_EQ(stopColors(editor), named);
    // Orange's green component is 0.5, which the expectation for entry 255 below relies on.
    EXPECT_EQ(Color::orangeColor(), (Color{1.0f, 0.5f, 0.0f, 1.0f}));

    vtkLookupTable* table = editor.colorTable();
    EXPECT_EQ(entry(table, 0), (Color{0, 0, 1, 1}));
    // 255/256 lies 98 % of the way from orange (0.8) to red (1).
    const float t = (255.0f / 256.0f - 0.8f) / 0.2f;
    EXPECT_NEAR(t, 0.98, 0.001);
    // Across that run red stays 1 and blue stays 0; only green falls from orange's 0.5.
    EXPECT_TRUE(sameEntry(entry(table, 255), {1.0f, 0.5f * (1.0f - t), 0.0f, 1.0f}))
        << describe(entry(table, 255));
    // Each run between neighbours: 1..51 blue into cyan, 52..102 cyan into green, and so on.
    EXPECT_TRUE(sameEntry(entry(table, 51), {0, 0.99609375f, 1, 1}));
    // Entry 51 at 0.19921875 is 0.99609375 of the way from blue to cyan; entry 52 at 0.203125 is
    // 0.015625 of the way from cyan to green, so its blue is 1 − 0.015625.
    EXPECT_TRUE(sameEntry(entry(table, 52), {0, 1, 0.984375f, 1}));
    // Entry 153 at 0.59765625 lies 0.98828125 of the way from green at 0.4 to yellow at 0.6, so
    // red has risen that far.
    EXPECT_TRUE(sameEntry(entry(table, 153), {0.98828125f, 1, 0, 1}));
    // Entry 205 at 0.80078125 lies 0.00390625 of the way from orange to red, so green is 0.5 × (1
    // − 0.00390625).
    EXPECT_TRUE(sameEntry(entry(table, 205), {1, 0.498046875f, 0, 1}));
    // Only entry 0 lies on a stop.
    for (int i = 1; i < 256; ++i)
        for (const Color& c : named)
            EXPECT_FALSE(sameEntry(entry(table, i), c, 0.0f)) << "entry " << i;
}

TEST_F(LookupTableEditorInstance, IsTheLastCreatedEditorStillAlive) {
    // No editor is alive at the start, so instance() is null.
    EXPECT_EQ(LookupTableEditor::instance(), nullptr);
    auto a = std::make_unique<LookupTableEditor>();
    EXPECT_EQ(LookupTableEditor::instance(), a.get());
    auto b = std::make_unique<LookupTableEditor>();
    auto c = std::make_unique<LookupTableEditor>();
    EXPECT_EQ(LookupTableEditor::instance(), c.get());
    // Destroying an editor that is not the latest leaves the latest in place.
    b.reset();
    EXPECT_EQ(LookupTableEditor::instance(), c.get());
    c.reset();
    // Once c is destroyed, instance() falls back to the newest survivor, a; b is already gone.
    EXPECT_EQ(LookupTableEditor::instance(), a.get());
    a.reset();
    EXPECT_EQ(LookupTableEditor::instance(), nullptr);
}

// Drawing

namespace {

// Checkerboard colours: grey is 0.8 per component, the beneath value used in the column test
// below.
const QColor grey(204, 204, 204);
const QColor opaqueWhite(255, 255, 255);
const QColor opaqueBlack(0, 0, 0);
// No case uses magenta in its stops, so a magenta pixel is one the editor left unpainted.
const QColor unpainted(255, 0, 255); // what lies behind the editor in these images

// The editor drawn over a magenta background, as an image.
QImage drawn(LookupTableEditor& editor) {
    // The image takes the editor's current size; render paints the widget and its children with
    // its top left at the image origin.
    QImage image(editor.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(unpainted);
    editor.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The pixel whose lower-left corner is (x, y) in the editor's y-up coordinates.
QColor pixelAt(const QImage& image, int x, int y) {
    // QImage rows run top down; flipping turns a y-up probe into a row. In a 60-high image, y 55
    // is row 4, inside the top 10-row marker strip.
    return image.pixelColor(x, image.height() - 1 - y);
}

// Compares RGB only, within ±2 per channel to absorb compositing rounding; alpha is ignored.
bool close(const QColor& a, const QColor& b, int tolerance = 2) {
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

// The cases show the layout: the top 10 rows hold the markers and the rest is the gradient over
// 25-point grey and white squares, grey at the bottom left; each stop draws a black disc centred 5
// from the top at position × width.
TEST_F(LookupTableEditorDrawing, PixelsForEveryCase) {
    struct Probe {
        int x, y; // y upwards from the bottom edge
        QColor expected;
    };
    struct Case {
        const char* name;
        QSize size;
        std::vector<Stop> stops;
        std::vector<Probe> probes;
    };
    // Red with alpha 0 adds nothing to the fill, so the checkerboard shows bare.
    const Color transparent{1, 0, 0, 0};
    const Color halfRed{1, 0, 0, 0.5f};
    // Worked values: half-alpha red over grey gives red 0.5 + 0.4 = 0.9, or 230, with green and
    // blue 0.4, or 102; over white it gives 255, 128, 128. Blue to red at x 150 samples 150.5/300,
    // giving 128 red and 127 blue. With stops at −1 and 2, x 0 lies about a third of the way,
    // giving 85 red and 170 blue.
    const std::vector<Case> cases = {
        {"no stops: opaque white gradient, no markers, strip unpainted",
         {300, 60},
         {},
         {{12, 12, opaqueWhite}, {37, 37, opaqueWhite}, {150, 55, unpainted}, {5, 55, unpainted}}},
        {"300x60: the checkerboard exactly covers the gradient rectangle",
         {300, 60},
         {{0.5f, transparent}},
         {{12, 12, grey},
          {37, 12, opaqueWhite},
          {12, 37, opaqueWhite},
          {37, 37, grey},
          {287, 12, opaqueWhite},
          {287, 49, grey},
          {150, 49, opaqueWhite},
          {150, 55, opaqueBlack},
          {150, 50, unpainted},
          {100, 55, unpainted},
          {140, 55, unpainted}}},
        {"300x70: the third row fills the strip and is cut at the top",
         {300, 70},
         {{2.0f, transparent}},
         {{12, 52, grey}, {12, 65, grey}, {12, 69, grey}, {37, 65, opaqueWhite}}},
        {"310 wide: a thirteenth column cut at the right edge",
         {310, 60},
         {{2.0f, transparent}},
         {{305, 12, grey}, {309, 12, grey}, {305, 37, opaqueWhite}}},
        {"10 high: no squares, no gradient, only the discs",
         {300, 10},
         {{0.5f, red}},
         {{100, 2, unpainted}, {0, 0, unpainted}, {150, 5, opaqueBlack}, {299, 9, unpainted}}},
        {"6 high: the disc is cut at the bottom",
         {300, 6},
         {{0.5f, red}},
         {{150, 2, opaqueBlack}, {100, 2, unpainted}}},
        {"alpha 0.5: the checkerboard shows through at half strength",
         {300, 60},
         {{0.5f, halfRed}},
         {{12, 12, QColor(230, 102, 102)}, {37, 12, QColor(255, 128, 128)}}},
        {"discs at 0 and 1 are cut at the edges",
         {300, 60},
         {{0.0f, transparent}, {1.0f, transparent}},
         {{0, 55, opaqueBlack}, {299, 55, opaqueBlack}, {295, 55, unpainted}, {7, 55, unpainted}}},
        {"one colour per vertical line, left to right",
         {300, 60},
         {{0.0f, blue}, {1.0f, red}},
         {{0, 5, QColor(0, 0, 255)},
          {0, 45, QColor(0, 0, 255)},
          {150, 5, QColor(128, 0, 127)},
          {150, 45, QColor(128, 0, 127)},
          {299, 25, QColor(255, 0, 0)}}},
        {"stops outside 0..1 shape the fill though their discs lie outside",
         {300, 60},
         {{-1.0f, blue}, {2.0f, red}},
         {{0, 25, QColor(85, 0, 170)}, {299, 25, QColor(170, 0, 85)}, {1, 55, unpainted}}},
    };
    // setStops does not rebuild the table, so these pixels come from the stops themselves.
    for (const Case& c : cases) {
        LookupTableEditor editor;
        editor.resize(c.size);
        LookupTableEditorAccess::setStops(editor, c.stops);
        const QImage image = drawn(editor);
        // The image must match the requested size exactly, since probes at the edges depend on it.
        ASSERT_EQ(image.size(), c.size);
        for (const Probe& p : c.probes) {
            const QColor got = pixelAt(image, p.x, p.y);
            EXPECT_TRUE(close(got, p.expected))
                << c.name << ": pixel (" << p.x << ", " << p.y << ") is "
                << got.name().toStdString() << ", expected " << p.expected.name().toStdString();
        }
    }
}

TEST_F(LookupTableEditorDrawing, GradientColumnsMatchTheColourAtTheirPosition) {
    LookupTableEditor editor;
    editor.resize(300, 60);
    LookupTableEditorAccess::setStops(
        editor, {{0.0f, blue}, {0.3f, Color{0, 1, 0, 0.25f}}, {0.3f, red}, {1.0f, white}});
    const QImage image = drawn(editor);
    // Adds the stops in list order, so equal positions resolve as the editor resolves them.
    platform::ColorGradient gradient;
    for (const auto& stop : editor.colors())
        gradient = gradient.adding(stop->color, stop->position);
    for (int x = 0; x < 300; ++x) {
        // Column x is sampled at its centre, (x + 0.5)/300.
        const Color c = gradient.colorAt((x + 0.5f) / 300.0f);
        // Rows 0 and 24 lie in the bottom row of squares and 26 and 49 in the next, so both
        // checkerboard phases are seen; 49 is the top row of the 50-row gradient.
        for (int y : {0, 24, 26, 49}) {
            // Square (x / 25, y / 25) lies beneath; the colour goes over it by its alpha.
            const float beneath = ((x / 25 + y / 25) % 2) ? 1.0f : 0.8f;
            // Source-over of a straight-alpha colour on an opaque square: green at alpha 0.25 over
            // grey gives 0.25 + 0.75 × 0.8 = 0.85.
            auto over = [&](float v) { return v * c.alpha + beneath * (1 - c.alpha); };
            const QColor expected = QColor::fromRgbF(over(c.red), over(c.green), over(c.blue));
            // ASSERT stops at the first wrong pixel, so one bad column does not flood the log.
            ASSERT_TRUE(close(pixelAt(image, x, y), expected))
                << "pixel (" << x << ", " << y << ") is "
                << pixelAt(image, x, y).name().toStdString() << ", expected "
                << expected.name().toStdString();
        }
    }
}

// Editing in a document window

namespace {

// Counts the paint events that reach the watched widget; returning false passes each one on, so
// the widget still paints.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Finds the label whose text, with the mnemonic ampersand removed, equals label, and returns its
// buddy; null when no label matches or the buddy is not a QSpinBox.
QSpinBox* panelField(ColorPanel* panel, const QString& label) {
    for (QLabel* l : panel->findChildren<QLabel*>()) {
        if (l->text().remove(QLatin1Char('&')) == label)
            return qobject_cast<QSpinBox*>(l->buddy());
    }
    return nullptr;
}

// Types a value into a field of the colour panel, key by key, as a user does.
void typeInto(QSpinBox* field, const QString& text,
              const std::function<void(const QString&)>& afterEachKey = {}) {
    // Selecting first makes the first key replace the field's value instead of being inserted into
    // it.
    field->selectAll();
    QString typed;
    for (QChar ch : text) {
        QTest::keyClick(field, ch.toLatin1());
        typed += ch;
        // afterEachKey sees the text typed so far, "1", "12", "128", so a test can check the state
        // after each keystroke.
        if (afterEachKey)
            afterEachKey(typed);
    }
}

class EditorInWindow : public SharedEditorState {
protected:
    // Opens a real document window through the controller; the editor is the window's glyph colour
    // editor and the view is its left 3-D view.
    void SetUp() override {
        SharedEditorState::SetUp();
        controller = makeDocumentController();
        document = openDocumentWindow(*controller);
        ASSERT_NE(document, nullptr);
        editor = document->glyphColorEditor;
        view = document->leftVTKView;
        ASSERT_NE(editor, nullptr);
        // Waits for layout so that width() is real; marker() and every position check divide by w.
        ASSERT_TRUE(waitUntil([this] { return editor->isVisible() && editor->width() > 0; }));
        w = editor->width();
    }

    // Lets the 3-D view draw what it was asked to, so a new redisplay request shows.
    void settle() {
        // Once the view has no pending redisplay, a later needsDisplay() of true proves a new
        // request was made.
        ASSERT_TRUE(waitUntil([this] { return !view->needsDisplay(); }));
    }

    // Mouse events in Qt's widget coordinates: the marker strip is y 0..10 from the top, a
    // stop's marker point is (position × width, 5).
    void send(QEvent::Type type, QPointF at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // Follows Qt's convention: a move reports no changed button but the left one still held,
        // and a release reports the left button with none held afterwards.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons buttons =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, editor->mapToGlobal(at.toPoint()), button, buttons, modifiers);
        // Sent synchronously, so the editor's handlers have finished when send returns.
        QApplication::sendEvent(editor, &event);
    }
    void press(QPointF at, Qt::KeyboardModifiers m = Qt::NoModifier) {
        send(QEvent::MouseButtonPress, at, m);
    }
    void drag(QPointF at) { send(QEvent::MouseMove, at); }
    void release(QPointF at, Qt::KeyboardModifiers m = Qt::NoModifier) {
        send(QEvent::MouseButtonRelease, at, m);
    }
    void click(QPointF at, Qt::KeyboardModifiers m = Qt::NoModifier) {
        press(at, m);
        release(at, m);
    }
    // Stop positions are fractions of the width: with w of 400, marker(0.2) would be (80, 5).
    QPointF marker(float position) const { return QPointF(position * w, 5.0); }
    vtkLookupTable* table() { return editor->colorTable(); }
    // Creates the panel if it does not exist yet; TearDown deletes one made during the test.
    ColorPanel* panel() { return ColorPanel::sharedColorPanel(); }

    std::unique_ptr<platform::DocumentController> controller;
    MyDocument* document = nullptr;
    LookupTableEditor* editor = nullptr;
    BasicVTKView* view = nullptr;
    // Cached at SetUp; a test that switches editor must refresh it.
    int w = 0;
};

} // namespace

TEST_F(EditorInWindow, WindowHoldsTheEditorAndTheBlueRedButton) {
    QPushButton* button = document->interface()->blueRedButton;
    EXPECT_EQ(button->text(), QString::fromUtf8("Blue–Red"));
    EXPECT_EQ(editor->objectName(), "glyphColorEditor");
    // Wider than three heights and at least 60 high, so there is room for both the marker strip
    // and the gradient.
    EXPECT_GT(editor->width(), 3 * editor->height());
    EXPECT_GE(editor->height(), 60);
    EXPECT_EQ(LookupTableEditor::instance(), editor);

    // Settles first, so a needsDisplay after the click must be the preset's own request.
    settle();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(view->needsDisplay()) << "the preset sends the redisplay request";
    // A second press of the button must still give six stops with none selected.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(editor->colors().size(), 6u);
    EXPECT_EQ(editor->hitPoint(), nullptr);
    EXPECT_EQ(entry(table(), 0), blue);
}

TEST_F(EditorInWindow, ClickOnAnEmptyEditorAddsAWhiteStopAndMakesThePanelKey) {
    settle();
    // Half a point off the exact quarter, so the expected position is not a round fraction; y 30
    // lies in the gradient, away from every marker.
    const QPointF at(0.25 * w + 0.5, 30);
    click(at);
    ASSERT_EQ(editor->colors().size(), 1u);
    const Stop* stop = editor->colors()[0].get();
    // The new stop's position is the click's x divided by the width, unrounded.
    EXPECT_EQ(stop->position, static_cast<float>(at.x()) / static_cast<float>(w));
    EXPECT_EQ(stop->color, white);
    EXPECT_EQ(editor->hitPoint(), stop);
    EXPECT_TRUE(view->needsDisplay());
    EXPECT_TRUE(panel()->isVisible());
    EXPECT_EQ(panel()->target(), editor);
    EXPECT_TRUE(panel()->showsAlpha());
    EXPECT_TRUE(panel()->isContinuous());
    EXPECT_EQ(panel()->color(), white);
    // Unlike a click on an existing stop, adding one makes the panel the active window; waitUntil
    // gives the window system time to do so.
    EXPECT_TRUE(waitUntil([this] { return panel()->isActiveWindow(); }));
}

TEST_F(EditorInWindow, HitTestTakesTheFirstStopInListOrderCloserThanFourPoints) {
    struct Case {
        const char* name;
        QPointF at;
        bool hits; // the blue stop at 0, or the red at 1
        Color hit;
    };
    // Under 4 points hits (3 and 3.9) and exactly 4 misses, along either axis; a miss adds a
    // seventh white stop at the click's x.
    const std::vector<Case> cases = {
        {"on the marker point", marker(0.0f), true, blue},
        {"3 points right", marker(0.0f) + QPointF(3, 0), true, blue},
        {"exactly 4 points right misses", marker(0.0f) + QPointF(4, 0), false, {}},
        {"3.9 points below", marker(0.0f) + QPointF(0, 3.9), true, blue},
        {"exactly 4 points below misses", marker(0.0f) + QPointF(0, 4), false, {}},
        {"in the gradient below a marker misses", QPointF(0, 30), false, {}},
        {"3 points left of the last marker", marker(1.0f) - QPointF(3, 0), true, red},
        {"exactly 4 points left of the last marker misses",
         marker(1.0f) - QPointF(4, 0),
         false,
         {}},
    };
    for (const Case& c : cases) {
        // Reloading resets the list to six stops, dropping any stop a previous miss added.
        editor->loadBlueRed();
        click(c.at);
        if (c.hits) {
            EXPECT_EQ(editor->colors().size(), 6u) << c.name;
            ASSERT_NE(editor->hitPoint(), nullptr) << c.name;
            EXPECT_EQ(editor->hitPoint()->color, c.hit) << c.name;
        } else {
            ASSERT_EQ(editor->colors().size(), 7u) << c.name;
            EXPECT_EQ(editor->hitPoint(), editor->colors().back().get()) << c.name;
            EXPECT_EQ(editor->hitPoint()->position,
                      static_cast<float>(c.at.x()) / static_cast<float>(w))
                << c.name;
        }
    }

    // A stop added near an older one stands last, so the older one is hit although the new
    // one is nearer.
    editor->loadBlueRed();
    const QPointF cyanMarker = marker(0.2f);
    // Cyan's marker is at 0.2w; a click 5 to its right at y 40 misses every marker and appends a
    // stop there.
    click(QPointF(cyanMarker.x() + 5, 40));
    ASSERT_EQ(editor->colors().size(), 7u);
    // This click is 3 from cyan and 2 from the new stop; both are under 4, and cyan, earlier in
    // the list, wins.
    click(cyanMarker + QPointF(3, 0));
    ASSERT_NE(editor->hitPoint(), nullptr);
    EXPECT_EQ(editor->hitPoint()->color, Color::cyanColor());
}

TEST_F(EditorInWindow, DragMovesTheStopUnclampedResortsRebuildsAndRepaintsAtOnce) {
    editor->loadBlueRed();
    settle();
    PaintCounter counter;
    // Counts paints from here on, so the drag's repaint can be told apart from earlier ones.
    editor->installEventFilter(&counter);
    vtkLookupTable* before = table();

    // The grab is one point off the marker, yet the position set later follows the pointer, not
    // the grab offset.
    press(marker(0.2f) + QPointF(1, 0)); // on cyan, a point right of its marker
    ASSERT_NE(editor->hitPoint(), nullptr);
    const Stop* cyan = editor->hitPoint();

    const QPointF middle(0.5 * w + 0.5, 30);
    const int paintsBefore = counter.paints;
    drag(middle);
    EXPECT_TRUE(view->needsDisplay());
    EXPECT_TRUE(waitUntil([&] { return counter.paints > paintsBefore; }));
    // The stop takes the pointer's x over the width; y 30 plays no part.
    EXPECT_EQ(cyan->position, static_cast<float>(middle.x()) / static_cast<float>(w));
    EXPECT_EQ(editor->hitPoint(), cyan);
    // Cyan at 0.5 now follows green at 0.4, so the list was resorted during the drag itself.
    EXPECT_EQ(stopColors(*editor),
              (std::vector<Color>{blue, green, Color::cyanColor(), Color::yellowColor(),
                                  Color::orangeColor(), red}));
    // The same object is rebuilt: entry 51 at 0.19921875 is 0.498046875 of the way from blue at 0
    // to green at 0.4.
    EXPECT_EQ(table(), before);
    // Entry 51 now blends blue into green.
    EXPECT_TRUE(sameEntry(entry(table(), 51), {0, 0.498046875f, 0.501953125f, 1}))
        << describe(entry(table(), 51));

    // Positions are not clamped to 0..1: past the right edge the stop goes beyond 1 and moves to
    // the end of the list, and left of 0 it moves to the front.
    drag(QPointF(w + 50, 30));
    EXPECT_GT(cyan->position, 1.0f);
    EXPECT_EQ(editor->colors().back().get(), cyan);
    drag(QPointF(-30, 30));
    EXPECT_EQ(cyan->position, -30.0f / static_cast<float>(w));
    EXPECT_EQ(editor->colors().front().get(), cyan);
    // Cyan at −30/w lies below entry 0's position 0, which falls exactly on blue.
    EXPECT_EQ(entry(table(), 0), blue) << "entry 0 lies on the blue stop";

    // The release, away from the press point, moves nothing and opens nothing.
    release(QPointF(-40, 45));
    EXPECT_EQ(cyan->position, -30.0f / static_cast<float>(w));
    EXPECT_EQ(editor->hitPoint(), cyan);
    EXPECT_EQ(editor->colors().size(), 6u);
    EXPECT_FALSE(panel()->isVisible());
    const std::vector<float> positions = stopPositions(*editor);
    // Positions remain in order after the drag ends.
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
}

TEST_F(LookupTableEditorEditing, EveryDragEventRepaintsTheEditorAtOnce) {
    // Alone in its window, where Qt paints at once whenever asked.
    LookupTableEditor editor;
    // At a width of 300, green's marker lies at 0.4 × 300 = 120, where the press lands.
    editor.resize(300, 60);
    PaintCounter counter;
    editor.installEventFilter(&counter);
    editor.show();
    // Waits for the first paint, so counting starts from a shown widget.
    ASSERT_TRUE(waitUntil([&] { return counter.paints > 0; }));
    editor.loadBlueRed();
    // Lets the preset's repaint happen before counting begins.
    processEvents();

    auto send = [&](QEvent::Type type, QPointF at) {
        QMouseEvent event(type, at, at, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&editor, &event);
    };
    const int painted = counter.paints;
    send(QEvent::MouseButtonPress, QPointF(120, 5)); // on the green stop
    // A press on a stop selects it without any visible change.
    EXPECT_EQ(counter.paints, painted) << "the press paints nothing yet";
    for (int step = 1; step <= 3; ++step) {
        send(QEvent::MouseMove, QPointF(120 + 10 * step, 30));
        // One synchronous paint per move, as green moves to 130, 140 and 150.
        EXPECT_EQ(counter.paints, painted + step) << "after drag event " << step;
    }
    send(QEvent::MouseButtonRelease, QPointF(180, 30));
    // The last move left green at 150/300 = 0.5; the release at 180, away from the press, does not
    // move it, and green is still third after the resort.
    EXPECT_EQ(editor.colors()[2]->position, 0.5f);
    EXPECT_EQ(editor.colors()[2]->color, green);
}

TEST_F(EditorInWindow, DragResortsStablyAmongEqualPositions) {
    // 48 stops at four positions, added in turn; the red component numbers them.
    std::vector<Stop> stops;
    // Positions cycle through 0.125, 0.375, 0.625 and 0.875, so the list starts unsorted; red k/64
    // stays below 1 and numbers the stops in the order they were added.
    for (int k = 0; k < 48; ++k)
        stops.push_back({0.125f + 0.25f * (k % 4), Color{k / 64.0f, 0, 0, 1}});
    LookupTableEditorAccess::setStops(*editor, stops);

    // The first stop in the list at 0.125 is k 0, with red 0.
    press(marker(0.125f)); // the first stop in the list at 0.125
    ASSERT_NE(editor->hitPoint(), nullptr);
    const Stop* dragged = editor->hitPoint();
    EXPECT_EQ(dragged->color.red, 0.0f);
    // 0.5 is none of the four positions, so the dragged stop sits alone; the other 47 keep their
    // order only if the resort is stable.
    drag(QPointF(0.5 * w, 30));
    release(QPointF(0.5 * w, 30));

    ASSERT_EQ(editor->colors().size(), 48u);
    EXPECT_EQ(editor->hitPoint(), dragged);
    for (size_t i = 1; i < 48; ++i) {
        const Stop& a = *editor->colors()[i - 1];
        const Stop& b = *editor->colors()[i];
        // Sorted by position and, within each position, by ascending red, which is the order they
        // were added.
        ASSERT_LE(a.position, b.position) << i;
        if (a.position == b.position) {
            EXPECT_LT(a.color.red, b.color.red) << "equal positions out of list order at " << i;
        }
    }
}

TEST_F(EditorInWindow, ShiftHeldAtTheReleaseDeletesTheStop) {
    // Shift at the press makes no difference; only shift at the release deletes.
    for (auto pressModifiers : {Qt::NoModifier, Qt::ShiftModifier}) {
        editor->loadBlueRed();
        settle();
        press(marker(0.4f), pressModifiers);
        // Released at the press point, so this is a click: green at 0.4 is removed.
        release(marker(0.4f), Qt::ShiftModifier);
        EXPECT_EQ(stopColors(*editor),
                  (std::vector<Color>{blue, Color::cyanColor(), Color::yellowColor(),
                                      Color::orangeColor(), red}));
        // The rebuild after deletion requests a redisplay; entry 103 at 0.40234375 lies
        // 0.505859375 of the way from cyan at 0.2 to yellow at 0.6, so red rises and blue falls by
        // that fraction.
        EXPECT_TRUE(view->needsDisplay());
        EXPECT_FALSE(panel()->isVisible()) << "deleting leaves the panel alone";
        // Entry 103 now blends cyan into yellow.
        EXPECT_TRUE(sameEntry(entry(table(), 103), {0.505859375f, 1, 0.494140625f, 1}))
            << describe(entry(table(), 103));
    }
}

TEST_F(EditorInWindow, DeletingTheOnlyStopLeavesAWhiteTable) {
    // On an empty editor this adds a white stop and opens the panel on it.
    click(QPointF(0.5 * w, 30));
    ASSERT_EQ(editor->colors().size(), 1u);
    QSpinBox* greenField = panelField(panel(), "Green:");
    ASSERT_NE(greenField, nullptr);
    // Green set to 0 leaves (1, 0, 1, 1); with one stop every entry takes that colour, entry 7
    // among them.
    typeInto(greenField, "0");
    ASSERT_EQ(editor->colors()[0]->color, (Color{1, 0, 1, 1}));
    ASSERT_EQ(entry(table(), 7), (Color{1, 0, 1, 1}));

    // A shift-click on the stop's own marker deletes it; with no stops left the rebuild gives all
    // opaque white.
    click(marker(editor->colors()[0]->position), Qt::ShiftModifier);
    EXPECT_TRUE(editor->colors().empty());
    EXPECT_EQ(editor->hitPoint(), nullptr);
    for (const Color& c : entries(table()))
        ASSERT_EQ(c, white);
}

TEST_F(EditorInWindow, PlainClickOnAStopOpensThePanelWithoutRebuildOrRedisplay) {
    struct Case {
        Qt::KeyboardModifiers atPress; // shift let go before the release opens the panel too
        float stop;
        Color color;
    };
    // Shift held only at the press, let go before the release, still makes a plain click.
    const std::vector<Case> cases = {{Qt::NoModifier, 0.6f, Color::yellowColor()},
                                     {Qt::ShiftModifier, 0.2f, Color::cyanColor()},
                                     {Qt::NoModifier, 0.8f, Color::orangeColor()}};
    for (const Case& c : cases) {
        editor->loadBlueRed();
        // Makes the document window active, so a panel that stays out of focus can be told apart
        // from one that takes it.
        QApplication::setActiveWindow(editor->window());
        settle();
        // Recorded after settle; any rebuild would change it.
        const vtkMTimeType built = table()->GetMTime();
        press(marker(c.stop), c.atPress);
        release(marker(c.stop), Qt::NoModifier);
        EXPECT_EQ(editor->colors().size(), 6u);
        ASSERT_NE(editor->hitPoint(), nullptr);
        EXPECT_EQ(editor->hitPoint()->color, c.color);
        EXPECT_TRUE(panel()->isVisible());
        EXPECT_EQ(panel()->target(), editor);
        // The panel keeps 8 bits a component.
        EXPECT_TRUE(sameEntry(panel()->color(), c.color)) << describe(panel()->color());
        EXPECT_TRUE(panel()->showsAlpha());
        EXPECT_TRUE(panel()->isContinuous());
        EXPECT_EQ(table()->GetMTime(), built) << "no rebuild";
        EXPECT_FALSE(view->needsDisplay()) << "no redisplay request";
        // Lets any pending activation happen before checking that the panel did not take the
        // focus.
        processEvents();
        EXPECT_FALSE(panel()->isActiveWindow()) << "the panel comes forward without the focus";
    }
}

TEST_F(EditorInWindow, DragReturningToThePressPointCountsAsAClick) {
    editor->loadBlueRed();
    const QPointF at = marker(0.6f);
    press(at);
    drag(at + QPointF(30, 0));
    // Back at the press point, so the release counts as a click; the stop is still left where the
    // last drag put it, which is its own marker.
    drag(at);
    release(at);
    EXPECT_EQ(editor->colors().size(), 6u);
    EXPECT_TRUE(panel()->isVisible());
    EXPECT_EQ(panel()->color(), Color::yellowColor());
    // The drag rewrote the position as at.x over w, which equals 0.6 only up to float division.
    EXPECT_EQ(editor->hitPoint()->position, static_cast<float>(at.x()) / static_cast<float>(w));

    press(at);
    drag(at - QPointF(30, 0));
    drag(at);
    // The same round trip with shift at the release: the click deletes yellow.
    release(at, Qt::ShiftModifier);
    EXPECT_EQ(editor->colors().size(), 5u);
    for (const auto& stop : editor->colors())
        EXPECT_NE(stop->color, Color::yellowColor());
}

TEST_F(EditorInWindow, PressAwayFromEveryMarkerAddsOneStopAtTheRelease) {
    editor->loadBlueRed();
    settle();
    const vtkMTimeType built = table()->GetMTime();
    // y 40 lies in the gradient, so the press hits no marker.
    press(QPointF(0.3 * w, 40));
    drag(QPointF(0.35 * w, 40));
    // Even over the marker strip, nothing is selected or moved mid-drag.
    drag(QPointF(0.4 * w, 5));
    EXPECT_EQ(editor->colors().size(), 6u) << "nothing changes during the drag";
    EXPECT_EQ(table()->GetMTime(), built);
    EXPECT_FALSE(view->needsDisplay());
    const QPointF releasedAt(0.45 * w, 20);
    // The new stop takes the release's x, not the press's.
    release(releasedAt);
    ASSERT_EQ(editor->colors().size(), 7u);
    EXPECT_EQ(editor->colors().back()->position,
              static_cast<float>(releasedAt.x()) / static_cast<float>(w));
    EXPECT_EQ(editor->colors().back()->color, white);
    EXPECT_EQ(editor->hitPoint(), editor->colors().back().get());
    EXPECT_TRUE(view->needsDisplay());

    // Shift makes no difference away from the markers.
    click(QPointF(0.7 * w, 40), Qt::ShiftModifier);
    // Shift does not delete away from the markers; it adds another white stop.
    EXPECT_EQ(editor->colors().size(), 8u);
    EXPECT_EQ(editor->colors().back()->color, white);
}

TEST_F(EditorInWindow, PanelChangesRecolourTheSelectedStopContinuouslyAlphaIncluded) {
    editor->loadBlueRed();
    // One point left of red's marker at w.
    click(marker(1.0f) - QPointF(1, 0)); // the red stop
    ASSERT_NE(editor->hitPoint(), nullptr);
    const Stop* redStop = editor->hitPoint();
    // The panel shows the selected stop's colour; red is exact in 8 bits.
    ASSERT_EQ(panel()->color(), red);

    QSpinBox* alpha = panelField(panel(), "Alpha channel:");
    ASSERT_NE(alpha, nullptr);
    // The stop's alpha follows each keystroke, and entry 255, 0.98046875 of the way from orange to
    // red, takes alpha 1 + 0.98046875 × (a − 1).
    typeInto(alpha, "128", [&](const QString& typed) {
        const float expected = typed.toFloat() / 255.0f;
        EXPECT_NEAR(redStop->color.alpha, expected, 1e-3) << "after typing " << typed.toStdString();
        EXPECT_NEAR(entry(table(), 255).alpha, 1.0f + 0.98046875f * (expected - 1.0f), 0.003)
            << "after typing " << typed.toStdString();
    });
    // Alpha edits leave the colour components alone.
    EXPECT_EQ(redStop->color.red, 1.0f);
    EXPECT_TRUE(view->needsDisplay());

    // After the preset nothing is selected: the panel's changes recolour no stop.
    editor->loadBlueRed();
    // The preset clears the selection, so the panel, still aimed at this editor, has no stop to
    // recolour.
    const std::vector<Color> preset = stopColors(*editor);
    settle();
    // Settled before recording, so needsDisplay false below means no request was made.
    const vtkMTimeType built = table()->GetMTime();
    typeInto(alpha, "7");
    EXPECT_EQ(stopColors(*editor), preset);
    EXPECT_EQ(table()->GetMTime(), built);
    EXPECT_FALSE(view->needsDisplay());
}

// Calling changeColor directly writes a line "hi" to standard error and leaves the stops and the
// table as they were; the panel's continuous updates, shown above, are what recolour a stop.
TEST_F(EditorInWindow, ChangeColorOnlyLogsHi) {
    editor->loadBlueRed();
    const vtkMTimeType built = table()->GetMTime();
    const std::vector<Color> before = stopColors(*editor);
    ::testing::internal::CaptureStderr();
    editor->changeColor(panel());
    const std::string logged = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(logged.find("hi\n"), std::string::npos) << logged;
    EXPECT_EQ(stopColors(*editor), before);
    EXPECT_EQ(table()->GetMTime(), built);
}

TEST_F(EditorInWindow, TwoEditorsInTwoWindowsWriteTheOneTable) {
    MyDocument* second = openDocumentWindow(*controller);
    ASSERT_NE(second, nullptr);
    LookupTableEditor* other = second->glyphColorEditor;
    ASSERT_TRUE(waitUntil([other] { return other->isVisible() && other->width() > 0; }));
    // The second window's editor is now the instance, and both editors use the one table.
    EXPECT_EQ(LookupTableEditor::instance(), other);

    vtkLookupTable* shared = LookupTableEditor::instance()->colorTable();
    // The first window's button loads the preset and rebuilds the shared table from the first
    // editor's stops.
    QTest::mouseClick(document->interface()->blueRedButton, Qt::LeftButton);
    EXPECT_EQ(entry(shared, 0), blue) << "the first window's stops";

    // A white stop in the second window makes the whole table white.
    std::swap(editor, other);
    // The helpers act on editor, and marker() uses w, so both are switched to the second window's
    // editor.
    w = editor->width();
    // One white stop in the second editor is rebuilt into the shared table.
    click(QPointF(0.5 * w, 30));
    ASSERT_EQ(editor->colors().size(), 1u);
    for (const Color& c : entries(shared))
        ASSERT_EQ(c, white);

    // Dragging in the first window writes its stops back.
    std::swap(editor, other);
    w = editor->width();
    // Back in the first editor, whose stops still hold the preset, blue moves from 0 to 0.1; entry
    // 0 now lies below every stop and takes the lowest, blue, and entry 255 matches the preset
    // because orange and red did not move.
    press(marker(0.0f));
    drag(QPointF(0.1 * w, 30));
    release(QPointF(0.1 * w, 30));
    EXPECT_EQ(entry(shared, 0), blue);
    EXPECT_TRUE(sameEntry(entry(shared, 255), {1, 0.5f * (1 - 0.98046875f), 0, 1}));
    EXPECT_EQ(other->colorTable(), shared);
    EXPECT_EQ(editor->colorTable(), shared);

    // Closing the second window leaves the first editor as the instance.
    controller->closeDocument(second);
    // Waits because the second window may be destroyed later in the event loop.
    EXPECT_TRUE(waitUntil([this] { return LookupTableEditor::instance() == editor; }));
}

TEST_F(EditorInWindow, PanelChangesAfterTheEditorIsGoneReachNoOne) {
    MyDocument* second = openDocumentWindow(*controller);
    ASSERT_NE(second, nullptr);
    // The QPointer turns null when the editor is destroyed, so the test can wait for that without
    // keeping a dangling pointer.
    QPointer<LookupTableEditor> other = second->glyphColorEditor.data();
    ASSERT_TRUE(waitUntil([&] { return other->isVisible() && other->width() > 0; }));
    other->loadBlueRed();
    // One point left of the width hits the red stop at 1; events are built here because the
    // fixture's helpers aim at the first editor.
    const QPointF redMarker(other->width() - 1.0, 5);
    QMouseEvent down(QEvent::MouseButtonPress, redMarker, redMarker, Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(other, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, redMarker, redMarker, Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    QApplication::sendEvent(other, &up);
    // The plain click opened the panel aimed at the second editor.
    ASSERT_EQ(panel()->target(), other.data());

    // The panel's target closes with its window; the panel stays, connected to no one.
    editor->loadBlueRed();
    // The first editor's preset fills the shared table; these entries are the reference.
    const std::vector<Color> entriesBefore = entries(table());
    controller->closeDocument(second);
    ASSERT_TRUE(waitUntil([&] { return other.isNull(); }));
    // Destroying the editor cleared the panel's target.
    EXPECT_EQ(panel()->target(), nullptr);
    QSpinBox* alpha = panelField(panel(), "Alpha channel:");
    ASSERT_NE(alpha, nullptr);
    // Typing into alpha now changes neither the shared table nor the first editor's red stop.
    typeInto(alpha, "9");
    EXPECT_EQ(entries(table()), entriesBefore);
    EXPECT_EQ(stopColors(*editor)[5], red);
}
