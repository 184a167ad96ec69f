// How the glyph and volume layers are drawn: the glyphs, drawn as instances of one shape (cut by
// the clip planes on the graphics card for the clipped layer), give the picture of the glyph
// filter's own output (cut by the clip filter, each face of a glyph lit by its own normals); the
// load-time clip planes are the numbers of the filter's output bounds; a volume over points
// without values draws nothing.
#include "BasicVTKView.h"
#include "BoxPlacement.h"
#include "ClippedGlyphMapper.h"
#include "DataSet.h"
#include "DataSetTestSupport.h"
#include "DocumentController.h"
#include "LookupTableEditor.h"
#include "MyDocument.h"
#include "ScatterFile.h"
#include "TestSupport.h"
#include "ui_MyDocument.h"

#include <vtkActor.h>
#include <vtkBoxWidget.h>
#include <vtkCamera.h>
#include <vtkClipPolyData.h>
#include <vtkCubeSource.h>
#include <vtkDataSetMapper.h>
#include <vtkGlyph3D.h>
#include <vtkImageData.h>
#include <vtkLookupTable.h>
#include <vtkMath.h>
#include <vtkNew.h>
#include <vtkNonMergingPointLocator.h>
#include <vtkPlanes.h>
#include <vtkPointData.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkPolyDataReader.h>
#include <vtkProperty.h>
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
#include <cstdio>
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

// The clipped layer as the clip filter draws it: the filter's glyphs cut to the inside of the
// planes on the processor, drawn by a data set mapper. The filter merges coincident points, which
// leaves each corner of a cube with the normal of one of its faces and draws the faces looking
// along y or z black; a cube's faces are cut with points of their own, each face keeping its
// normal. A sphere has no coincident points: its cut is the filter's as it stands.
struct FilterClippedGlyphs {
    FilterGlyphs glyphs;
    vtkNew<vtkClipPolyData> clipper;
    vtkNew<vtkDataSetMapper> mapper;
    vtkNew<vtkActor> actor;

    FilterClippedGlyphs(const QString& path, const QString& glyphShape, double factor,
                        double zScale, vtkLookupTable* table, vtkPlanes* planes)
        : glyphs(path, glyphShape, factor, zScale, table) {
        clipper->SetInputConnection(glyphs.glyph->GetOutputPort());
        if (glyphShape == "Cube")
            clipper->SetLocator(vtkNew<vtkNonMergingPointLocator>());
        clipper->SetClipFunction(planes);
        clipper->InsideOutOn();
        mapper->SetInputConnection(clipper->GetOutputPort());
        mapper->ScalarVisibilityOn();
        mapper->SetLookupTable(table);
        mapper->SetScalarRange(glyphs.mapper->GetScalarRange());
        actor->SetMapper(mapper);
    }

    const double* bounds() {
        clipper->Update();
        return clipper->GetOutput()->GetBounds();
    }
};

// Sets the box of the clipping box widget, as a drag that ends there does, and hides the box.
void clipTo(MyDocument* document, std::array<double, 6> box) {
    document->setClippingBox(true);
    moveBoxTo(document->boxWidget(), box);
    document->setClippingBox(false);
}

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
    int onOutline = 0; // differing pixels next to the background in either picture
};

// Whether a pixel lies next to the background in either picture: on the outline of a glyph.
bool onOutline(const QImage& a, const QImage& b, int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int u = x + dx, v = y + dy;
            if (u < 0 || v < 0 || u >= a.width() || v >= a.height())
                continue;
            if (isBackground(a.pixelColor(u, v)) || isBackground(b.pixelColor(u, v)))
                return true;
        }
    return false;
}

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
            if (diff > tolerance) {
                ++d.differing;
                d.onOutline += onOutline(a, b, x, y);
            }
        }
    return d;
}

// The program's picture against the reference: enough drawn to compare, and few pixels that
// differ: at most 1 in 2000 drawn by more than 24/255, 1 in 500 by more than 3/255. Where `name`
// is given, the counts are printed under it.
void expectSamePicture(const QImage& program, const QImage& reference, const char* name = nullptr) {
    const Difference d = compare(program, reference, 24);
    const Difference slight = compare(program, reference, 3);
    if (name)
        std::printf("%s: %d drawn, %d differ by more than 24 (%d on an outline), %d by more "
                    "than 3 (%d on an outline), largest %d\n",
                    name, d.drawn, d.differing, d.onOutline, slight.differing, slight.onOutline,
                    d.largest);
    ASSERT_GT(d.drawn, 2000);
    EXPECT_LE(d.differing, d.drawn / 2000) << d.differing << " of " << d.drawn;
    EXPECT_LE(slight.differing, d.drawn / 500) << slight.differing << " of " << d.drawn;
}

// A grid of `n` points one apart from the origin, x running fastest, with values rising evenly
// from 1 to 2 in that order, written as an ASCII legacy file; with `vectors`, every point carries
// the vector (1, 0, 0), along which the glyph filter turns no glyph.
QString writeGrid(const QTemporaryDir& dir, const QString& name, const std::array<int, 3>& n,
                  bool vectors = false) {
    const int count = n[0] * n[1] * n[2];
    QByteArray text = "# vtk DataFile Version 3.0\ngrid\nASCII\nDATASET POLYDATA\n";
    text += "POINTS " + QByteArray::number(count) + " float\n";
    for (int z = 0; z < n[2]; ++z)
        for (int y = 0; y < n[1]; ++y)
            for (int x = 0; x < n[0]; ++x)
                text += QByteArray::number(x) + " " + QByteArray::number(y) + " " +
                        QByteArray::number(z) + "\n";
    text += "POINT_DATA " + QByteArray::number(count) + "\nSCALARS value float 1\n";
    text += "LOOKUP_TABLE default\n";
    for (int i = 0; i < count; ++i)
        text += QByteArray::number(1.0 + double(i) / (count - 1)) + "\n";
    if (vectors) {
        text += "VECTORS direction float\n";
        for (int i = 0; i < count; ++i)
            text += "1 0 0\n";
    }
    const QString path = dir.filePath(name);
    EXPECT_TRUE(writeFile(path, text));
    return path;
}

void lookAt(DocumentScene& scene, const std::array<double, 3>& focus,
            const std::array<double, 3>& eye, const std::array<double, 3>& up) {
    vtkCamera* camera = scene.renderer->GetActiveCamera();
    camera->SetFocalPoint(focus.data());
    camera->SetPosition(eye.data());
    camera->SetViewUp(up.data());
}

int drawnPixels(const QImage& image) {
    int drawn = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            drawn += !isBackground(image.pixelColor(x, y));
    return drawn;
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
        lookAt(scene, {5, 2.5, 0}, {5, -20, 10}, {0, 0, 1});
        scene.renderer->ResetCamera();
        const QImage program = renderedImage(scene.view);

        FilterGlyphs filter(path, c.shape, c.factor, c.zScale,
                            LookupTableEditor::instance()->colorTable());
        scene.renderer->AddActor(filter.actor);
        dataSet->glyphActor()->VisibilityOff();
        const QImage reference = renderedImage(scene.view);
        scene.renderer->RemoveActor(filter.actor);

        expectSamePicture(program, reference);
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
    lookAt(scene, {5, 2.5, 0}, {5, -20, 10}, {0, 0, 1});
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

// Changing the glyphs, their colours and the box while either glyph layer is shown never builds
// the filter's glyphs where instances fit; where they do not (negative values), the clipped
// layer still cuts the filter's glyphs.
TEST(GlyphDrawing, GlyphLayersBuildGlyphsOnTheProcessorOnlyWhereInstancesDoNotFit) {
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
    dataSet->setGlyphClip(true);
    renderedImage(scene.view);
    clipTo(scene.document, {2, 6, 1, 4, -1, 2});
    dataSet->setGlyphScale(0.3f);
    renderedImage(scene.view);
    EXPECT_EQ(dataSet->glyph()->GetOutput()->GetNumberOfPoints(), 0);

    DataSet* signedValues = scene.add(dataPath("signed-scalars.vtk"));
    signedValues->setVisible(true);
    signedValues->setGlyphVisible(true);
    signedValues->setGlyphClip(true);
    renderedImage(scene.view);
    EXPECT_GT(signedValues->glyph()->GetOutput()->GetNumberOfPoints(), 0);
}

// Only the glyphs where two faces of the box meet are cut on the processor (the clip filter's cut
// rounds the box's edges and corners off, which clipping planes do not); all others are drawn as
// instances, cut by the planes on the graphics card, the ones outside wholly. Cubes as spheres:
// a cube cut by one face of the box is cut on the graphics card too.
TEST(GlyphDrawing, OnlyGlyphsWhereFacesMeetAreCutOnTheProcessor) {
    QTemporaryDir dir;
    DocumentScene scene;
    DataSet* dataSet = scene.add(writeScatter(dir, "scatter.vtk", 2000, 0.5, 100));
    dataSet->setVisible(true);
    dataSet->setGlyphVisible(true);
    dataSet->setGlyphClip(true);
    dataSet->setGlyphScale(0.02f); // glyphs 2 across at most
    dataSet->setZScale(1.0f);
    auto* mapper = ClippedGlyphMapper::SafeDownCast(dataSet->clippedGlyphActor()->GetMapper());
    ASSERT_NE(mapper, nullptr);
    // The points lie in x -0.3...9.7, y 0.1...5.1, z -0.7...1.3.
    const std::array<double, 6> all = {-5, 15, -5, 10, -5, 5};
    const std::array<double, 6> lowX = {-5, 4.6, -5, 10, -5, 5};
    const std::array<double, 6> corner = {4.6, 15, 2.4, 10, -5, 5};
    const std::array<double, 6> none = {20, 30, -5, 10, -5, 5};

    for (const char* glyphShape : {"Sphere", "Cube"}) {
        SCOPED_TRACE(glyphShape);
        dataSet->setGlyphSource(glyphShape);
        for (const auto& box : {all, lowX, none}) {
            clipTo(scene.document, box);
            renderedImage(scene.view);
            EXPECT_EQ(mapper->GetNumberOfInstancedGlyphs(), 2000);
            EXPECT_EQ(mapper->GetNumberOfCutGlyphs(), 0);
        }

        clipTo(scene.document, corner);
        renderedImage(scene.view);
        EXPECT_GT(mapper->GetNumberOfCutGlyphs(), 0);
        EXPECT_LT(mapper->GetNumberOfCutGlyphs(), 2000 / 10);
        EXPECT_EQ(mapper->GetNumberOfInstancedGlyphs() + mapper->GetNumberOfCutGlyphs(), 2000);
    }
    EXPECT_EQ(dataSet->glyph()->GetOutput()->GetNumberOfPoints(), 0);
}

// The program's clipped glyphs against the clip filter's cut of the filter's glyphs, in the same
// view from a camera outside the box, with boxes whose faces and corners cut through glyphs.
// Both draw the faces behind a cut, so the inside of every cut glyph is in the picture; only
// pixels on the outlines of glyphs and cuts may differ, and only by a little. The clipped
// actor's bounds, which frame the view and set the depth range and so the fog, are the filter's.
TEST(GlyphDrawing, ClippedGlyphsDrawTheClipFiltersPicture) {
    QTemporaryDir dir;
    const QString path = writeScatter(dir, "scatter.vtk", 400, 0.5, 100);
    DocumentScene scene;
    DataSet* dataSet = scene.add(path);
    dataSet->setVisible(true);
    dataSet->setGlyphVisible(true);
    dataSet->setGlyphClip(true);
    struct Box {
        const char* name;
        std::array<double, 6> box; // z in units of the z scale
    };
    // The points lie in x -0.3...9.7, y 0.1...5.1, z -0.7...1.3. The camera looks from -x, -y
    // and +z, so it sees the box's faces on those sides, and the corner where they meet.
    const Box boxes[] = {
        {"faces", {2.1, 7.3, 1.2, 3.9, -0.2, 0.9}},
        {"corner", {4.6, 30, 2.4, 30, -30, 0.3}},
    };
    for (const Box& box : boxes)
        for (const char* glyphShape : {"Sphere", "Cube"})
            for (float factor : {0.2f, 0.02f})
                for (float zScale : {1.0f, 5.0f})
                    for (bool fog : {false, true}) {
                        char name[120];
                        std::snprintf(name, sizeof name, "%s box, %s, scale %g, z scale %g%s",
                                      box.name, glyphShape, double(factor), double(zScale),
                                      fog ? ", fog" : "");
                        SCOPED_TRACE(name);
                        dataSet->setGlyphSource(glyphShape);
                        dataSet->setGlyphScale(factor);
                        dataSet->setZScale(zScale);
                        scene.document->setDepthCueing(fog);
                        std::array<double, 6> cut = box.box;
                        cut[4] *= zScale;
                        cut[5] *= zScale;
                        clipTo(scene.document, cut);
                        lookAt(scene, {5, 2.5, 0}, {-12, -18, 14}, {0, 0, 1});
                        scene.renderer->ResetCamera();
                        const QImage program = renderedImage(scene.view);

                        FilterClippedGlyphs filter(path, glyphShape, factor, zScale,
                                                   LookupTableEditor::instance()->colorTable(),
                                                   dataSet->planes());
                        const std::array<double, 6> expected = boundsOf(filter.bounds());
                        const std::array<double, 6> actual =
                            boundsOf(dataSet->clippedGlyphActor()->GetBounds());
                        for (int k = 0; k < 6; ++k)
                            EXPECT_NEAR(actual[k], expected[k], 1e-5) << k;
                        scene.renderer->AddActor(filter.actor);
                        dataSet->clippedGlyphActor()->VisibilityOff();
                        const QImage reference = renderedImage(scene.view);
                        scene.renderer->RemoveActor(filter.actor);
                        dataSet->clippedGlyphActor()->VisibilityOn();

                        expectSamePicture(program, reference, name);
                    }
}

// One sphere glyph cut in half by the box, seen through the cut: the inner face of the far half
// shows, lit, in the glyph's colour, as the clip filter's cut shows it.
TEST(GlyphDrawing, ABoxThatCutsAGlyphShowsItsInside) {
    QTemporaryDir dir;
    const QString path =
        scatterfile::writeScatterFile(dir.filePath("one.vtk"), 1, {0, 0, 0}, {0, 0, 0}, 10, 10);
    DocumentScene scene;
    DataSet* dataSet = scene.add(path);
    dataSet->setVisible(true);
    dataSet->setGlyphVisible(true);
    dataSet->setGlyphClip(true);
    dataSet->setGlyphScale(0.2f); // a sphere of radius 1 about the origin
    lookAt(scene, {0, 0, 0}, {0.3, -0.4, 10}, {0, 1, 0});
    scene.renderer->ResetCamera(-2, 2, -2, 2, -2, 2);
    clipTo(scene.document, {-5, 5, -5, 5, -5, 0}); // keeps the half away from the camera
    const QImage cut = renderedImage(scene.view);

    FilterClippedGlyphs filter(path, "Sphere", 0.2, 5, LookupTableEditor::instance()->colorTable(),
                               dataSet->planes());
    scene.renderer->AddActor(filter.actor);
    dataSet->clippedGlyphActor()->VisibilityOff();
    const QImage reference = renderedImage(scene.view);
    scene.renderer->RemoveActor(filter.actor);

    // The middle of the picture looks through the cut onto the inside of the bowl's bottom.
    const QPoint centre(cut.width() / 2, cut.height() / 2);
    const QColor inside = cut.pixelColor(centre);
    EXPECT_GT(inside.blue(), 200) << inside.name().toStdString();
    EXPECT_TRUE(near(inside, reference.pixelColor(centre), 3))
        << inside.name().toStdString() << " " << reference.pixelColor(centre).name().toStdString();
    expectSamePicture(cut, reference);
}

// A box around every glyph draws the unclipped picture, with the unclipped bounds; a box beside
// them all draws nothing and has no bounds, so it neither frames the view nor sets its depth.
TEST(GlyphDrawing, BoxesHoldingEveryGlyphOrNoneDrawAllOrNothing) {
    QTemporaryDir dir;
    const QString path = writeScatter(dir, "scatter.vtk", 400, 0.5, 100);
    DocumentScene scene;
    DataSet* dataSet = scene.add(path);
    dataSet->setVisible(true);
    dataSet->setGlyphVisible(true);
    dataSet->setGlyphScale(0.02f);
    lookAt(scene, {5, 2.5, 0}, {5, -20, 10}, {0, 0, 1});
    scene.renderer->ResetCamera();
    const QImage unclipped = renderedImage(scene.view);
    const std::array<double, 6> glyphBounds = boundsOf(dataSet->glyphActor()->GetBounds());

    dataSet->setGlyphClip(true);
    clipTo(scene.document, {-5, 15, -5, 10, -10, 15});
    const QImage all = renderedImage(scene.view);
    EXPECT_EQ(boundsOf(dataSet->clippedGlyphActor()->GetBounds()), glyphBounds);
    expectSamePicture(all, unclipped);

    clipTo(scene.document, {20, 30, -5, 10, -10, 15});
    const QImage none = renderedImage(scene.view);
    EXPECT_EQ(drawnPixels(none), 0);
    EXPECT_FALSE(vtkMath::AreBoundsInitialized(dataSet->clippedGlyphActor()->GetBounds()));
    FilterClippedGlyphs filter(path, "Sphere", 0.02, 5, nullptr, dataSet->planes());
    EXPECT_FALSE(vtkMath::AreBoundsInitialized(filter.bounds()));
}

// The cube grid the clipped cube pictures are drawn from: 9 × 5 × 3 points one apart (values 1 to
// 2), each as cubes of glyph scale 0.3 at z scale 1, the clipped layer shown; on both paths of
// the clipped layer: instances, and the filter's glyphs where point vectors keep instances from
// fitting.
struct CubeGrid {
    const char* path;
    bool instanced;
    DataSet* dataSet;
};

std::vector<CubeGrid> addCubeGrids(const QTemporaryDir& dir, DocumentScene& scene) {
    std::vector<CubeGrid> grids = {
        {"instances", true, scene.add(writeGrid(dir, "grid.vtk", {9, 5, 3}))},
        {"filter", false, scene.add(writeGrid(dir, "vectors.vtk", {9, 5, 3}, true))},
    };
    for (const CubeGrid& grid : grids) {
        grid.dataSet->setGlyphSource("Cube");
        grid.dataSet->setGlyphScale(0.3f);
        grid.dataSet->setZScale(1.0f);
        grid.dataSet->setGlyphVisible(true);
        grid.dataSet->setGlyphClip(true);
        EXPECT_EQ(ClippedGlyphMapper::SafeDownCast(
                      grid.dataSet->clippedGlyphActor()->GetMapper()) != nullptr,
                  grid.instanced)
            << grid.path;
    }
    return grids;
}

// The clipped and the unclipped picture of the shown glyphs, in that order.
std::pair<QImage, QImage> clippedAndUnclipped(DocumentScene& scene, DataSet* dataSet) {
    const QImage clipped = renderedImage(scene.view);
    dataSet->setGlyphClip(false);
    const QImage unclipped = renderedImage(scene.view);
    dataSet->setGlyphClip(true);
    return {clipped, unclipped};
}

// A box that holds every cube draws the unclipped cubes, on every face: from the six axis
// directions, each showing the faces that look along it, and from an oblique one.
TEST(GlyphDrawing, ABoxHoldingEveryCubeDrawsTheUnclippedCubes) {
    QTemporaryDir dir;
    DocumentScene scene;
    const std::vector<CubeGrid> grids = addCubeGrids(dir, scene);
    clipTo(scene.document, {-2, 10, -2, 6, -2, 4});
    struct View {
        const char* name;
        std::array<double, 3> direction, up;
    };
    const View views[] = {
        {"-x", {-1, 0, 0}, {0, 0, 1}},           {"+x", {1, 0, 0}, {0, 0, 1}},
        {"-y", {0, -1, 0}, {0, 0, 1}},           {"+y", {0, 1, 0}, {0, 0, 1}},
        {"-z", {0, 0, -1}, {0, 1, 0}},           {"+z", {0, 0, 1}, {0, 1, 0}},
        {"oblique", {-0.6, -1, 0.8}, {0, 0, 1}},
    };
    for (const CubeGrid& grid : grids) {
        grid.dataSet->setVisible(true);
        for (const View& view : views) {
            char name[80];
            std::snprintf(name, sizeof name, "%s, from %s", grid.path, view.name);
            SCOPED_TRACE(name);
            const std::array<double, 3> focus = {4, 2, 1};
            lookAt(scene, focus,
                   {focus[0] + 20 * view.direction[0], focus[1] + 20 * view.direction[1],
                    focus[2] + 20 * view.direction[2]},
                   view.up);
            scene.renderer->ResetCamera();
            const auto [clipped, unclipped] = clippedAndUnclipped(scene, grid.dataSet);
            expectSamePicture(clipped, unclipped, name);
        }
        grid.dataSet->setVisible(false);
    }
}

// A box whose +x face cuts the middle column of cubes, seen from an eye in the plane of that
// face: left of the middle of the picture lies what the box keeps, right of it what it cuts away.
// The left half is the unclipped picture, the kept faces of the cut cubes lit as the same faces
// of the uncut cubes; the right half is empty.
TEST(GlyphDrawing, ABoxThatCutsCubesLightsTheirKeptFacesAsUncut) {
    QTemporaryDir dir;
    DocumentScene scene;
    const std::vector<CubeGrid> grids = addCubeGrids(dir, scene);
    const double cut = 4.1; // the column at x = 4 is cut right of its middle
    clipTo(scene.document, {-2, cut, -2, 6, -2, 4});
    // Looking from -y and above at the middle column: x runs from left to right in the picture.
    lookAt(scene, {cut, 2, 1}, {cut, -14, 12}, {0, 0, 1});
    for (const CubeGrid& grid : grids) {
        SCOPED_TRACE(grid.path);
        grid.dataSet->setVisible(true);
        const auto [clipped, unclipped] = clippedAndUnclipped(scene, grid.dataSet);
        // The smoothing of the picture's edges reaches a few pixels into the left half.
        const int middle = clipped.width() / 2, margin = 12;
        const QRect left(0, 0, middle - margin, clipped.height());
        const QRect right(middle + margin, 0, clipped.width() - middle - margin, clipped.height());
        expectSamePicture(clipped.copy(left), unclipped.copy(left), grid.path);
        EXPECT_GT(drawnPixels(unclipped.copy(right)), 2000);
        EXPECT_EQ(drawnPixels(clipped.copy(right)), 0);

        // The -y faces of the front row and the +z faces of the top layer of the cut column, a
        // quarter into what is kept of them: clear of the cube's edge and of the cut.
        auto keptFacePoint = [&](int y, int z, int axis) {
            const double side = 0.3 * (1.0 + (4 + 9 * (y + 5 * z)) / 134.0);
            const double keptFrom = 4 - side / 2;
            std::array<double, 3> p = {keptFrom + (cut - keptFrom) / 4, double(y), double(z)};
            p[static_cast<size_t>(axis)] += axis == 1 ? -side / 2 : side / 2;
            scene.renderer->SetWorldPoint(p[0], p[1], p[2], 1.0);
            scene.renderer->WorldToDisplay();
            const double* display = scene.renderer->GetDisplayPoint();
            return QPoint(int(display[0]), clipped.height() - 1 - int(display[1]));
        };
        std::vector<QPoint> keptFaces;
        for (int z = 0; z < 3; ++z)
            keptFaces.push_back(keptFacePoint(0, z, 1));
        for (int y = 0; y < 5; ++y)
            keptFaces.push_back(keptFacePoint(y, 2, 2));
        for (const QPoint& at : keptFaces) {
            const QColor kept = clipped.pixelColor(at), whole = unclipped.pixelColor(at);
            EXPECT_LT(at.x(), middle - margin);
            EXPECT_GT(whole.red() + whole.green() + whole.blue(), 150)
                << whole.name().toStdString();
            EXPECT_TRUE(near(kept, whole, 24))
                << at.x() << "," << at.y() << ": " << kept.name().toStdString() << " cut, "
                << whole.name().toStdString() << " whole";
        }
        grid.dataSet->setVisible(false);
    }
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
