// What data sets look like in the 3-D view, read back as pixels: glyph colours through the shared
// table over each data set's own range, the volume layer, the clipped layers, and data whose
// values the log table cannot take.
#include "BasicVTKView.h"
#include "DataSet.h"
#include "DataSetTestSupport.h"
#include "DocumentController.h"
#include "LookupTableEditor.h"
#include "MyDocument.h"
#include "TestSupport.h"
#include "ToolkitOutputWindow.h"
#include "ui_MyDocument.h"

#include <vtkCamera.h>
#include <vtkLookupTable.h>
#include <vtkNew.h>
#include <vtkRenderer.h>

#include <QTest>

#include <gtest/gtest.h>

using namespace testing_support;

namespace {

struct Vec {
    double x, y, z;
};

// A window with the blue-to-red colour table, and data sets added through its Add button.
class Scene : public DocumentScene {
public:
    DataSet* add(const QString& fixture) { return DocumentScene::add(dataPath(fixture)); }

    // Parallel projection, looking along `direction` at `centre`, `halfHeight` world units
    // from the centre to the top edge of the view.
    void look(Vec centre, Vec direction, Vec up, double halfHeight) {
        vtkCamera* camera = renderer->GetActiveCamera();
        camera->ParallelProjectionOn();
        camera->SetFocalPoint(centre.x, centre.y, centre.z);
        camera->SetPosition(centre.x - 100 * direction.x, centre.y - 100 * direction.y,
                            centre.z - 100 * direction.z);
        camera->SetViewUp(up.x, up.y, up.z);
        camera->SetParallelScale(halfHeight);
    }

    QImage image() { return renderedImage(view); }

    // The colour drawn where a world point projects; a point outside the image is a fault of
    // the test, not a background pixel.
    QColor colourAt(const QImage& image, Vec point) {
        renderer->SetWorldPoint(point.x, point.y, point.z, 1.0);
        renderer->WorldToDisplay();
        double display[3];
        renderer->GetDisplayPoint(display);
        const int x = static_cast<int>(display[0] + 0.5);
        const int y = image.height() - 1 - static_cast<int>(display[1] + 0.5);
        EXPECT_TRUE(image.rect().contains(x, y))
            << "(" << point.x << ", " << point.y << ", " << point.z << ") falls on pixel (" << x
            << ", " << y << "), outside the image";
        return image.pixelColor(x, y);
    }
};

vtkLookupTable* sharedTable() {
    return LookupTableEditor::instance()->colorTable();
}

// The table's colour for a value when the table spans `low` to `high`.
QColor tableColour(double value, double low, double high) {
    vtkNew<vtkLookupTable> table;
    table->DeepCopy(sharedTable());
    table->SetRange(low, high);
    double rgb[3];
    table->GetColor(value, rgb);
    return QColor::fromRgbF(rgb[0], rgb[1], rgb[2]);
}

QColor entry(int index) {
    double rgba[4];
    sharedTable()->GetTableValue(index, rgba);
    return QColor::fromRgbF(rgba[0], rgba[1], rgba[2]);
}

bool isBackground(const QColor& c) {
    return c.red() + c.green() + c.blue() < 30;
}

std::string describe(const QColor& c) {
    return c.name().toStdString();
}

void showGlyphs(DataSet* dataSet) {
    dataSet->setVisible(true);
    dataSet->setGlyphVisible(true);
}

} // namespace

TEST(DataSetRendering, GlyphHasTheTableColourOfItsValue) {
    Scene scene;
    DataSet* dataSet = scene.add("colours.vtk");
    dataSet->setGlyphSource("Cube"); // a face turned to the light shows the colour unshaded
    dataSet->setGlyphScale(0.1f);
    showGlyphs(dataSet);
    scene.look({7.5, 0, 0}, {0, 0, -1}, {0, 1, 0}, 9);
    const QImage image = scene.image();

    const double values[] = {10, 12, 14, 16, 18, 20};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(values[i]);
        const QColor drawn = scene.colourAt(image, {3.0 * i, 0, 0});
        const QColor expected = tableColour(values[i], 10, 20);
        EXPECT_TRUE(near(drawn, expected, 4)) << describe(drawn) << " " << describe(expected);
    }
    // Between the glyphs, nothing.
    EXPECT_TRUE(isBackground(scene.colourAt(image, {1.5, 0, 0})));
}

TEST(DataSetRendering, TwoDataSetsWithDifferentRangesEachSpanTheWholeTable) {
    Scene scene;
    DataSet* narrow = scene.add("colours.vtk");    // values 10 to 20, at y = 0
    DataSet* wide = scene.add("colours-wide.vtk"); // values 100 to 400, at y = 5
    for (DataSet* dataSet : {narrow, wide}) {
        dataSet->setGlyphSource("Cube");
        showGlyphs(dataSet);
    }
    narrow->setGlyphScale(0.1f);
    wide->setGlyphScale(0.005f);
    scene.look({7.5, 2.5, 0}, {0, 0, -1}, {0, 1, 0}, 9);
    const QImage image = scene.image();

    ASSERT_FALSE(near(entry(0), entry(255), 40));
    struct Case {
        const char* what;
        Vec point;
        int index;
    };
    const Case cases[] = {
        {"narrow minimum", {0, 0, 0}, 0},
        {"narrow maximum", {15, 0, 0}, 255},
        {"wide minimum", {0, 5, 0}, 0},
        {"wide maximum", {15, 5, 0}, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QColor drawn = scene.colourAt(image, c.point);
        EXPECT_TRUE(near(drawn, entry(c.index), 4))
            << describe(drawn) << " " << describe(entry(c.index));
    }
}

// layers.vtk: two points low (z 0) and two high (z 10); the z scale 5 lifts the high ones out
// of the clip box the data set was loaded with.
TEST(DataSetRendering, ClippedGlyphLayerKeepsWhatLiesInsideTheLoadTimeBox) {
    Scene scene;
    DataSet* dataSet = scene.add("layers.vtk");
    showGlyphs(dataSet);
    scene.look({3, 2, 0}, {0, 0, -1}, {0, 1, 0}, 4);
    const Vec low[] = {{0, 0, 0}, {6, 4, 0}};
    const Vec high[] = {{0, 4, 50}, {6, 0, 50}};

    QImage image = scene.image();
    for (const Vec& p : low)
        EXPECT_FALSE(isBackground(scene.colourAt(image, p)));
    for (const Vec& p : high)
        EXPECT_FALSE(isBackground(scene.colourAt(image, p)));
    EXPECT_TRUE(isBackground(scene.colourAt(image, {3, 2, 0})));

    dataSet->setGlyphClip(true);
    image = scene.image();
    for (const Vec& p : low)
        EXPECT_FALSE(isBackground(scene.colourAt(image, p)));
    for (const Vec& p : high)
        EXPECT_TRUE(isBackground(scene.colourAt(image, p)));
}

TEST(DataSetRendering, VolumeLayerFillsTheStretchedGridAndClipsToTheLoadTimeBox) {
    Scene scene;
    DataSet* dataSet = scene.add("layers.vtk");
    dataSet->setVisible(true);
    dataSet->setVolumeVisible(true);
    // From the front: x across, the stretched z (0 to 50) upwards, with room above it.
    scene.look({3, 2, 25}, {0, 1, 0}, {0, 0, 1}, 35);

    QImage image = scene.image();
    EXPECT_FALSE(isBackground(scene.colourAt(image, {3, 0, 5})));
    EXPECT_FALSE(isBackground(scene.colourAt(image, {3, 0, 45})));
    EXPECT_TRUE(isBackground(scene.colourAt(image, {12, 0, 25})));
    EXPECT_TRUE(isBackground(scene.colourAt(image, {3, 0, 55})));

    dataSet->setVolumeClip(true);
    image = scene.image();
    EXPECT_FALSE(isBackground(scene.colourAt(image, {3, 0, 5})));
    EXPECT_TRUE(isBackground(scene.colourAt(image, {3, 0, 45})));

    // Hidden again, the layer leaves nothing behind.
    dataSet->setVolumeVisible(false);
    image = scene.image();
    EXPECT_TRUE(isBackground(scene.colourAt(image, {3, 0, 5})));
}

TEST(DataSetRendering, ValuesOnBothSidesOfZeroGiveOneFoldedMessageAndDrawingGoesOn) {
    platform::ToolkitOutputWindow* output = platform::ToolkitOutputWindow::install();
    Scene scene;
    DataSet* dataSet = scene.add("signed-scalars.vtk");
    showGlyphs(dataSet);
    // Each new glyph scale makes the mapper map its colours again.
    for (float scale : {0.1f, 0.2f, 0.3f, 0.4f}) {
        dataSet->setGlyphScale(scale);
        scene.image();
    }
    const QStringList lines = output->text().split('\n');
    EXPECT_EQ(lines.filter("Bad table range for log scale").size(), 1)
        << output->text().toStdString();
    EXPECT_GE(output->repeatCount(), 2);

    // The program carries on: another data set still draws in its colours.
    DataSet* other = scene.add("colours.vtk");
    other->setGlyphSource("Cube");
    other->setGlyphScale(0.1f);
    dataSet->setVisible(false);
    showGlyphs(other);
    scene.look({7.5, 0, 0}, {0, 0, -1}, {0, 1, 0}, 9);
    const QImage image = scene.image();
    EXPECT_TRUE(near(scene.colourAt(image, {15, 0, 0}), tableColour(20, 10, 20), 4));
}
