// How the glyph and volume layers are drawn: the unclipped glyphs, drawn as instances of one
// shape, give the picture of the glyph filter's own output; the load-time clip planes are the
// numbers of the filter's output bounds; a volume over points without values draws nothing.
#include "BasicVTKView.h"
#include "DataSet.h"
#include "DataSetTestSupport.h"
#include "DocumentController.h"
#include "LookupTableEditor.h"
#include "MyDocument.h"
#include "ScatterFile.h"
#include "TestSupport.h"
#include "ui_MyDocument.h"

#include <vtkActor.h>
#include <vtkCamera.h>
#include <vtkCubeSource.h>
#include <vtkGlyph3D.h>
#include <vtkImageData.h>
#include <vtkLookupTable.h>
#include <vtkNew.h>
#include <vtkPlanes.h>
#include <vtkPointData.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkPolyDataReader.h>
#include <vtkRenderer.h>
#include <vtkShepardMethod.h>
#include <vtkSphereSource.h>
#include <vtkTransform.h>
#include <vtkTransformFilter.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <functional>

using namespace testing_support;

namespace {

// `count` scattered points in 10 × 5 × 2 at coordinates no float holds exactly, with values
// from `low` to `high` (each passed through `value` with its index), written as a binary
// legacy file.
QString writeScatter(const QTemporaryDir& dir, const QString& name, int count, double low,
                     double high, const std::function<double(int, double)>& value = nullptr) {
    return scatterfile::writeScatterFile(dir.filePath(name), count, {10, 5, 2}, {-0.3, 0.1, -0.7},
                                         low, high, value);
}

vtkSmartPointer<vtkPolyDataAlgorithm> shape(const QString& name) {
    if (name == "Cube")
        return vtkSmartPointer<vtkCubeSource>::New();
    return vtkSmartPointer<vtkSphereSource>::New();
}

// The glyph filter's picture of a file: the glyphs built on the processor and drawn as one
// mesh, with the data set's table and range, its shape, glyph scale and z scale.
struct FilterGlyphs {
    vtkNew<vtkPolyDataReader> reader;
    vtkNew<vtkTransform> scale;
    vtkNew<vtkTransformFilter> transform;
    vtkNew<vtkGlyph3D> glyph;
    vtkNew<vtkPolyDataMapper> mapper;
    vtkNew<vtkActor> actor;

    FilterGlyphs(const QString& path, const QString& glyphShape, double factor, double zScale,
                 vtkLookupTable* table) {
        reader->SetFileName(QFile::encodeName(path).constData());
        reader->Update();
        scale->Scale(1, 1, zScale);
        transform->SetInputConnection(reader->GetOutputPort());
        transform->SetTransform(scale);
        glyph->SetInputConnection(transform->GetOutputPort());
        glyph->SetSourceConnection(shape(glyphShape)->GetOutputPort());
        glyph->SetScaleFactor(factor);
        glyph->SetColorMode(VTK_COLOR_BY_SCALAR);
        mapper->SetInputConnection(glyph->GetOutputPort());
        mapper->ScalarVisibilityOn();
        mapper->SetLookupTable(table);
        mapper->SetScalarRange(reader->GetOutput()->GetScalarRange());
        actor->SetMapper(mapper);
    }

    const double* bounds() {
        glyph->Update();
        return glyph->GetOutput()->GetBounds();
    }
};

std::array<double, 6> boundsOf(const double* b) {
    return {b[0], b[1], b[2], b[3], b[4], b[5]};
}

// The six planes as numbers: each plane's point and normal.
std::vector<double> planeValues(vtkPlanes* planes) {
    std::vector<double> values;
    for (int i = 0; i < planes->GetNumberOfPlanes(); ++i) {
        double point[3], normal[3];
        planes->GetPoints()->GetPoint(i, point);
        planes->GetNormals()->GetTuple(i, normal);
        values.insert(values.end(),
                      {point[0], point[1], point[2], normal[0], normal[1], normal[2]});
    }
    return values;
}

bool isBackground(const QColor& c) {
    return c.red() + c.green() + c.blue() < 30;
}

struct Difference {
    int drawn = 0;     // pixels that are not background in either picture
    int differing = 0; // pixels whose channels differ by more than the tolerance
    int largest = 0;   // the largest channel difference
};

Difference compare(const QImage& a, const QImage& b, int tolerance) {
    Difference d;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            if (!isBackground(p) || !isBackground(q))
                ++d.drawn;
            const int diff = std::max({std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
                                       std::abs(p.blue() - q.blue())});
            d.largest = std::max(d.largest, diff);
            if (diff > tolerance)
                ++d.differing;
        }
    return d;
}

} // namespace

TEST(GlyphDrawing, LoadTimePlanesAreTheGlyphFiltersBoundsAtScaleOne) {
    QTemporaryDir dir;
    const QString files[] = {
        dataPath("range.vtk"),
        dataPath("layers.vtk"),
        dataPath("signed-scalars.vtk"),
        dataPath("no-scalars.vtk"),
        dataPath("version-5.1.vtk"),
        dataPath("empty.vtk"),
        writeScatter(dir, "scatter.vtk", 2000, 0.5, 100),
        // Zero and negative values among the others.
        writeScatter(dir, "signed-zero.vtk", 500, 0.5, 60,
                     [](int i, double v) { return i % 7 == 0 ? 0.0 : (i % 5 == 0 ? -v : v); }),
    };
    for (const QString& path : files) {
        SCOPED_TRACE(path.toStdString());
        auto dataSet = loadDataSet(path);
        ASSERT_NE(dataSet, nullptr);
        FilterGlyphs reference(path, "Sphere", 1.0, 1.0, nullptr);
        vtkNew<vtkPlanes> expected;
        expected->SetBounds(const_cast<double*>(reference.bounds()));
        EXPECT_EQ(planeValues(dataSet->planes()), planeValues(expected));
    }
}

// The unclipped glyph actor has the bounds of the filter's glyphs: the clipping box is placed
// on them and the view's depth range follows them.
TEST(GlyphDrawing, GlyphActorHasTheFiltersBoundsForEveryShapeScaleAndZScale) {
    QTemporaryDir dir;
    const QString path = writeScatter(dir, "scatter.vtk", 1000, 0.5, 100);
    auto dataSet = loadDataSet(path);
    for (const char* glyphShape : {"Sphere", "Cube"})
        for (float factor : {0.02f, 0.2f, 0.0f})
            for (float zScale : {1.0f, 5.0f}) {
                SCOPED_TRACE(std::string(glyphShape) + " " + std::to_string(factor) + " " +
                             std::to_string(zScale));
                dataSet->setGlyphSource(glyphShape);
                dataSet->setGlyphScale(factor);
                dataSet->setZScale(zScale);
                FilterGlyphs reference(path, glyphShape, factor, zScale, nullptr);
                EXPECT_EQ(boundsOf(dataSet->glyphActor()->GetBounds()),
                          boundsOf(reference.bounds()));
            }
}

// The program's unclipped glyphs against the filter's, drawn in the same view from a camera
// outside the glyphs; only pixels on glyph edges may differ, and only by a little.
TEST(GlyphDrawing, UnclippedGlyphsDrawTheFiltersPicture) {
    QTemporaryDir dir;
    const QString path = writeScatter(dir, "scatter.vtk", 400, 0.5, 100);
    DocumentScene scene;
    DataSet* dataSet = scene.add(path);
    dataSet->setVisible(true);
    dataSet->setGlyphVisible(true);
    struct Case {
        const char* shape;
        float factor;
        float zScale;
        bool fog;
    };
    const Case cases[] = {
        {"Sphere", 0.2f, 5, false}, {"Sphere", 0.02f, 5, false}, {"Sphere", 0.2f, 1, false},
        {"Cube", 0.2f, 5, false},   {"Cube", 0.02f, 1, false},   {"Sphere", 0.2f, 5, true},
        {"Cube", 0.2f, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.shape) + " " + std::to_string(c.factor) + " z " +
                     std::to_string(c.zScale) + (c.fog ? " fog" : ""));
        dataSet->setGlyphSource(c.shape);
        dataSet->setGlyphScale(c.factor);
        dataSet->setZScale(c.zScale);
        scene.document->setDepthCueing(c.fog);
        dataSet->glyphActor()->VisibilityOn();
        vtkCamera* camera = scene.renderer->GetActiveCamera();
        camera->SetFocalPoint(5, 2.5, 0);
        camera->SetPosition(5, -20, 10);
        camera->SetViewUp(0, 0, 1);
        scene.renderer->ResetCamera();
        const QImage program = renderedImage(scene.view);

        FilterGlyphs filter(path, c.shape, c.factor, c.zScale,
                            LookupTableEditor::instance()->colorTable());
        scene.renderer->AddActor(filter.actor);
        dataSet->glyphActor()->VisibilityOff();
        const QImage reference = renderedImage(scene.view);
        scene.renderer->RemoveActor(filter.actor);

        const Difference d = compare(program, reference, 24);
        ASSERT_GT(d.drawn, 2000);
        EXPECT_LE(d.differing, d.drawn / 2000) << d.differing << " of " << d.drawn;
        const Difference slight = compare(program, reference, 3);
        EXPECT_LE(slight.differing, d.drawn / 500) << slight.differing << " of " << d.drawn;
    }
}

// Fog darkens the instanced glyphs with depth: the far glyphs are darker with fog than without,
// the near ones keep their colour.
TEST(GlyphDrawing, FogDarkensDistantInstancedGlyphs) {
    QTemporaryDir dir;
    const QString path = writeScatter(dir, "scatter.vtk", 400, 50, 50.001);
    DocumentScene scene;
    DataSet* dataSet = scene.add(path);
    dataSet->setVisible(true);
    dataSet->setGlyphVisible(true);
    dataSet->setGlyphSource("Cube");
    dataSet->setGlyphScale(0.01f);
    // Looking down at the points from the side, so that they lie at many depths.
    vtkCamera* camera = scene.renderer->GetActiveCamera();
    camera->SetFocalPoint(5, 2.5, 0);
    camera->SetPosition(5, -20, 10);
    camera->SetViewUp(0, 0, 1);
    scene.renderer->ResetCamera();
    const QImage clear = renderedImage(scene.view);
    scene.document->setDepthCueing(true);
    const QImage fogged = renderedImage(scene.view);
    int darker = 0, drawn = 0, lighter = 0;
    for (int y = 0; y < clear.height(); ++y)
        for (int x = 0; x < clear.width(); ++x) {
            const QColor a = clear.pixelColor(x, y), b = fogged.pixelColor(x, y);
            if (isBackground(a))
                continue;
            ++drawn;
            const int sumA = a.red() + a.green() + a.blue(), sumB = b.red() + b.green() + b.blue();
            darker += sumB < sumA - 30;
            lighter += sumB > sumA + 3;
        }
    ASSERT_GT(drawn, 2000);
    EXPECT_GT(darker, drawn / 10);
    EXPECT_LT(darker, drawn);
    // Fog never lightens; only the smoothing of an edge next to a darkened glyph may move.
    EXPECT_LT(lighter, drawn / 100);
}

// Changing the glyphs and their colours while only the unclipped layer is shown never builds
// the filter's glyphs; showing the clipped layer does.
TEST(GlyphDrawing, UnclippedLayerNeverBuildsGlyphsOnTheProcessor) {
    QTemporaryDir dir;
    DocumentScene scene;
    DataSet* dataSet = scene.add(writeScatter(dir, "scatter.vtk", 400, 0.5, 100));
    dataSet->setVisible(true);
    dataSet->setGlyphVisible(true);
    renderedImage(scene.view);
    dataSet->setGlyphScale(0.5f);
    dataSet->setZScale(2.0f);
    dataSet->setGlyphSource("Cube");
    LookupTableEditor::instance()->colorTable()->Modified();
    renderedImage(scene.view);
    EXPECT_EQ(dataSet->glyph()->GetOutput()->GetNumberOfPoints(), 0);

    dataSet->setGlyphClip(true);
    renderedImage(scene.view);
    EXPECT_GT(dataSet->glyph()->GetOutput()->GetNumberOfPoints(), 0);
}

// Over no points, or points without values, the interpolation has nothing to draw: both volume
// actors draw nothing at all, never a grid of values that were not computed.
TEST(GlyphDrawing, VolumeOverPointsWithoutValuesIsEmpty) {
    DocumentScene scene;
    for (const char* fixture : {"empty.vtk", "no-scalars.vtk"})
        for (bool clip : {false, true}) {
            SCOPED_TRACE(std::string(fixture) + (clip ? " clipped" : ""));
            DataSet* dataSet = scene.add(dataPath(fixture));
            dataSet->setVisible(true);
            dataSet->setVolumeVisible(true);
            dataSet->setVolumeClip(clip);
            scene.renderer->ResetCamera(-5, 5, -5, 5, -5, 5);
            const QImage image = renderedImage(scene.view);
            EXPECT_EQ(dataSet->shepard()->GetOutput()->GetNumberOfPoints(), 0);
            int drawn = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    drawn += !isBackground(image.pixelColor(x, y));
            EXPECT_EQ(drawn, 0);
            dataSet->setVisible(false);
        }
}
