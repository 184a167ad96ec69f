// A data set on its own: what adding one leaves behind, the glyph shape, glyph scale and z scale,
// its description, the layer visibility rule, and files the reader cannot make sense of.
#include "BasicVTKView.h"
#include "DataSet.h"
#include "DataSetTestSupport.h"
#include "DocumentController.h"
#include "LookupTableEditor.h"
#include "MyDocument.h"
#include "TestSupport.h"
#include "ToolkitOutputWindow.h"

#include <vtkActor.h>
#include <vtkAlgorithmOutput.h>
#include <vtkCallbackCommand.h>
#include <vtkClipPolyData.h>
#include <vtkClipVolume.h>
#include <vtkCubeSource.h>
#include <vtkFloatArray.h>
#include <vtkImageData.h>
#include <vtkLookupTable.h>
#include <vtkMapper.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkPlanes.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataReader.h>
#include <vtkPolyDataWriter.h>
#include <vtkShepardMethod.h>
#include <vtkSphereSource.h>
#include <vtkTransform.h>
#include <vtkTransformFilter.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>

using namespace testing_support;

namespace {

// Input port 1, connection 0, of the glyph stage is where the shape source connects; its producer
// is that source algorithm, so the tests can check its class and whether a call replaced it.
vtkAlgorithm* glyphShape(const DataSet& dataSet) {
    return dataSet.glyph()->GetInputConnection(1, 0)->GetProducer();
}

// The box of six planes with outward normals, as x min, x max, y min, y max, z min, z max.
std::array<double, 6> box(vtkPlanes* planes) {
    // Zero-filled, so an axis with no plane facing along it reads 0 at both ends.
    std::array<double, 6> bounds{};
    for (int i = 0; i < planes->GetNumberOfPlanes(); ++i) {
        double point[3], normal[3];
        planes->GetPoints()->GetPoint(i, point);
        planes->GetNormals()->GetTuple(i, normal);
        for (int axis = 0; axis < 3; ++axis) {
            // The ±0.5 thresholds pick out the axis a normal mostly points along. For example, a
            // plane through (0, 0, 10.5) with normal (0, 0, 1) sets bounds[5] to 10.5, and one
            // with normal (-1, 0, 0) sets bounds[0] from its x. A plane with no component beyond
            // 0.5 changes nothing.
            if (normal[axis] < -0.5)
                bounds[2 * axis] = point[axis];
            if (normal[axis] > 0.5)
                bounds[2 * axis + 1] = point[axis];
        }
    }
    return bounds;
}

// GetModelBounds fills six doubles in the same order as box(). Returning them as an array lets the
// tests compare whole boxes with ==.
std::array<double, 6> modelBounds(vtkShepardMethod* shepard) {
    std::array<double, 6> bounds{};
    shepard->GetModelBounds(bounds.data());
    return bounds;
}

// The toolkit's output window, fresh for each test; it also keeps the messages off the log.
platform::ToolkitOutputWindow* freshOutputWindow() {
    return platform::ToolkitOutputWindow::install();
}

} // namespace

TEST(DataSet, NewDataSetAsksForOneVtkFileAndShowsNothing) {
    auto controller = makeDocumentController();
    MyDocument* document = openDocumentWindow(*controller);
    const QString path = dataPath("layers.vtk");
    // The scripted panel must be in place before init(), because init() runs the open panel and
    // takes the first answer as the file.
    ScriptedOpenPanel panel({path});
    auto dataSet = std::make_shared<DataSet>();
    ASSERT_TRUE(dataSet->init());

    // One panel for one data set, asking for a single vtk file.
    ASSERT_EQ(panel.requests.size(), 1u);
    EXPECT_EQ(panel.requests[0].types, QStringList{"vtk"});
    EXPECT_FALSE(panel.requests[0].multiple);

    EXPECT_EQ(dataSet->path(), path);
    EXPECT_FALSE(dataSet->visible());
    EXPECT_FALSE(dataSet->glyphVisible());
    EXPECT_FALSE(dataSet->volumeVisible());
    EXPECT_FALSE(dataSet->glyphClip());
    EXPECT_FALSE(dataSet->volumeClip());
    // All four layers exist after loading but start hidden, since every visibility flag starts
    // off.
    for (vtkActor* actor : {dataSet->glyphActor(), dataSet->volumeActor(),
                            dataSet->clippedGlyphActor(), dataSet->clippedVolumeActor()}) {
        ASSERT_NE(actor, nullptr);
        EXPECT_FALSE(actor->GetVisibility());
        // Every layer colours through the shared table over the file's own range.
        vtkMapper* mapper = actor->GetMapper();
        EXPECT_TRUE(mapper->GetScalarVisibility());
        EXPECT_EQ(mapper->GetLookupTable(), document->glyphColorEditor->colorTable());
        EXPECT_EQ(mapper->GetLookupTable(), dataSet->colorTable());
        // With the table's own range switched off, each mapper uses its scalar range, which is 1
        // to 2 for layers.vtk. Data sets with different ranges therefore share one table.
        EXPECT_FALSE(mapper->GetUseLookupTableScalarRange());
        EXPECT_DOUBLE_EQ(mapper->GetScalarRange()[0], 1.0);
        EXPECT_DOUBLE_EQ(mapper->GetScalarRange()[1], 2.0);
    }

    EXPECT_EQ(dataSet->glyphSource(), "Sphere");
    EXPECT_TRUE(glyphShape(*dataSet)->IsA("vtkSphereSource"));
    EXPECT_EQ(dataSet->glyphScale(), 0.2f);
    // The float 0.2 is widened to double before comparing, because the stored factor is the float
    // value, not the double 0.2.
    EXPECT_EQ(dataSet->glyph()->GetScaleFactor(), static_cast<double>(0.2f));
    EXPECT_EQ(dataSet->glyph()->GetColorMode(), VTK_COLOR_BY_SCALAR);
    EXPECT_EQ(dataSet->zScale(), 5.0f);
    // Only the z diagonal of the scale matrix holds the z scale; x stays 1.
    EXPECT_EQ(dataSet->scale()->GetMatrix()->GetElement(2, 2), 5.0);
    EXPECT_EQ(dataSet->scale()->GetMatrix()->GetElement(0, 0), 1.0);

    // The grid spans the points stretched by 5; the clip box the glyphs as loaded, unstretched.
    int dimensions[3];
    dataSet->shepard()->GetSampleDimensions(dimensions);
    EXPECT_EQ((std::array<int, 3>{dimensions[0], dimensions[1], dimensions[2]}),
              (std::array<int, 3>{30, 38, 6}));
    // The high points sit at z 10, and 10 × 5 gives the grid's top of 50; x and y keep the file's
    // extent.
    EXPECT_EQ(modelBounds(dataSet->shepard()), (std::array<double, 6>{0, 6, 0, 4, 0, 50}));
    const std::array<double, 6> clipBox = box(dataSet->planes());
    // The clip box is checked within a margin rather than exactly: its top lies between 10 and 11
    // and its bottom between -0.5 and 0. The unstretched points at z 0 and 10 fall inside it,
    // while the stretched high points at z 50 do not.
    EXPECT_GT(clipBox[5], 10.0);
    EXPECT_LE(clipBox[5], 11.0);
    EXPECT_LT(clipBox[4], 0.0);
    EXPECT_GE(clipBox[4], -0.5);
}

TEST(DataSet, CancelledPanelBuildsNothing) {
    ScriptedOpenPanel panel;
    // A null answer makes the runner return an empty list, which init() treats as a cancel.
    panel.cancel();
    DataSet dataSet;
    EXPECT_FALSE(dataSet.init());
    // The panel is still asked once even though nothing is built. The path stays null and no
    // actors or shape name are set.
    EXPECT_EQ(panel.requests.size(), 1u);
    EXPECT_TRUE(dataSet.path().isNull());
    EXPECT_EQ(dataSet.glyphActor(), nullptr);
    EXPECT_EQ(dataSet.glyphSource(), QString());
}

TEST(DataSet, GlyphShapeFollowsSphereAndCubeOnlyAndEveryCallRedisplays) {
    auto controller = makeDocumentController();
    MyDocument* document = openDocumentWindow(*controller);
    BasicVTKView* view = document->leftVTKView;
    auto dataSet = loadDataSet(dataPath("layers.vtk"));

    struct Case {
        QString shape;
        const char* storedShape;
        const char* sourceClass; // null: the shape before stays
        bool redisplays;
    };
    // Cube is given twice to show that a repeated call still builds a fresh source. Lowercase
    // "sphere", "" and "Cone" are stored but keep the old shape, so the names match case by case.
    // Only a null string leaves the stored name empty without asking for a redisplay.
    const Case cases[] = {
        {"Cube", "Cube", "vtkCubeSource", true}, {"Cube", "Cube", "vtkCubeSource", true},
        {"sphere", "sphere", nullptr, true},     {"", "", nullptr, true},
        {QString(), "", nullptr, false},         {"Sphere", "Sphere", "vtkSphereSource", true},
        {"Cone", "Cone", nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape.isNull() ? "null" : c.shape.toStdString());
        // Waiting until the view has drawn makes the needsDisplay check below reflect this setter
        // alone.
        ASSERT_TRUE(waitUntil([view] { return !view->needsDisplay(); }));
        vtkAlgorithm* before = glyphShape(*dataSet);
        dataSet->setGlyphSource(c.shape);
        EXPECT_EQ(dataSet->glyphSource(), c.storedShape);
        EXPECT_EQ(view->needsDisplay(), c.redisplays);
        if (c.sourceClass) {
            EXPECT_TRUE(glyphShape(*dataSet)->IsA(c.sourceClass));
            EXPECT_NE(glyphShape(*dataSet), before); // a new source every time
        } else {
            EXPECT_EQ(glyphShape(*dataSet), before);
        }
    }
}

TEST(DataSet, GlyphScaleAndZScaleActOnTheirStagesOnly) {
    auto controller = makeDocumentController();
    MyDocument* document = openDocumentWindow(*controller);
    BasicVTKView* view = document->leftVTKView;
    auto dataSet = loadDataSet(dataPath("layers.vtk"));
    // The description, clip box and grid are taken first, to show that glyph scale changes leave
    // all three alone.
    const QString description = dataSet->description();
    const std::array<double, 6> clipBox = box(dataSet->planes());
    const std::array<double, 6> grid = modelBounds(dataSet->shepard());

    // No value is refused, zero and negative ones included.
    for (float scale : {0.5f, 0.0f, -1.0f}) {
        ASSERT_TRUE(waitUntil([view] { return !view->needsDisplay(); }));
        dataSet->setGlyphScale(scale);
        EXPECT_EQ(dataSet->glyphScale(), scale);
        EXPECT_EQ(dataSet->glyph()->GetScaleFactor(), static_cast<double>(scale));
        EXPECT_TRUE(view->needsDisplay());
        EXPECT_EQ(modelBounds(dataSet->shepard()), grid);
        EXPECT_EQ(box(dataSet->planes()), clipBox);
    }

    struct Case {
        float zScale;
        std::array<double, 6> grid;
    };
    // The grid's z range is the file's 0 to 10 times the scale. For example, 2.5 gives 0 to 25,
    // and -1 flips it to -10 to 0.
    const Case cases[] = {
        {1.0f, {0, 6, 0, 4, 0, 10}},
        {2.5f, {0, 6, 0, 4, 0, 25}},
        {-1.0f, {0, 6, 0, 4, -10, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zScale);
        ASSERT_TRUE(waitUntil([view] { return !view->needsDisplay(); }));
        dataSet->setZScale(c.zScale);
        EXPECT_EQ(dataSet->zScale(), c.zScale);
        EXPECT_EQ(dataSet->scale()->GetMatrix()->GetElement(2, 2), c.zScale);
        EXPECT_EQ(modelBounds(dataSet->shepard()), c.grid);
        EXPECT_TRUE(view->needsDisplay());
        // The z scale stretches only the grid. The clip box and the description keep the file's
        // unstretched values.
        EXPECT_EQ(box(dataSet->planes()), clipBox);
        EXPECT_EQ(dataSet->description(), description);
    }
    dataSet->setZScale(1.0f);
    // Going back to 1 leaves an identity matrix, not merely a matrix with a 1 in the z slot.
    EXPECT_TRUE(dataSet->scale()->GetMatrix()->IsIdentity());
}

// A z-scale change interpolates the grid once, over the stretched points, and the volume drawn
// next shows that grid without interpolating again: the same values the toolkit's interpolation
// gives over the stretched file.
TEST(DataSet, ZScaleInterpolatesTheStretchedGridOnce) {
    DocumentScene scene;
    const QString path = dataPath("layers.vtk");
    DataSet* dataSet = scene.add(path);
    dataSet->setVisible(true);
    dataSet->setVolumeVisible(true);
    // One render first brings the pipeline up to date, so the counter below sees only the runs a
    // z-scale change causes.
    renderedImage(scene.view);
    int runs = 0;
    vtkNew<vtkCallbackCommand> countRun;
    countRun->SetClientData(&runs);
    countRun->SetCallback(
        [](vtkObject*, unsigned long, void* count, void*) { ++*static_cast<int*>(count); });
    // EndEvent fires once each time the interpolation executes, so runs counts executions.
    dataSet->shepard()->AddObserver(vtkCommand::EndEvent, countRun);

    for (float zScale : {2.0f, 0.5f}) {
        SCOPED_TRACE(zScale);
        runs = 0;
        dataSet->setZScale(zScale);
        EXPECT_EQ(runs, 1);
        renderedImage(scene.view);
        // Still 1 after drawing: the render reuses the grid computed by setZScale rather than
        // interpolating again.
        EXPECT_EQ(runs, 1);

        // An independent pipeline builds the reference: read the same file, stretch z, and
        // interpolate with the same sample dimensions over the stretched bounds.
        vtkNew<vtkPolyDataReader> reader;
        reader->SetFileName(path.toLocal8Bit().constData());
        vtkNew<vtkTransform> stretch;
        stretch->Scale(1, 1, zScale);
        vtkNew<vtkTransformFilter> stretched;
        stretched->SetInputConnection(reader->GetOutputPort());
        stretched->SetTransform(stretch);
        stretched->Update();
        vtkNew<vtkShepardMethod> reference;
        reference->SetInputConnection(stretched->GetOutputPort());
        reference->SetSampleDimensions(30, 38, 6);
        reference->SetModelBounds(stretched->GetOutput()->GetBounds());
        reference->Update();
        EXPECT_EQ(modelBounds(dataSet->shepard()), modelBounds(reference));
        vtkDataArray* drawn = dataSet->shepard()->GetOutput()->GetPointData()->GetScalars();
        vtkDataArray* expected = reference->GetOutput()->GetPointData()->GetScalars();
        ASSERT_NE(drawn, nullptr);
        ASSERT_EQ(drawn->GetNumberOfTuples(), expected->GetNumberOfTuples());
        // ASSERT stops at the first index that differs instead of reporting every sample of the
        // grid.
        for (vtkIdType i = 0; i < drawn->GetNumberOfTuples(); ++i)
            ASSERT_FLOAT_EQ(drawn->GetTuple1(i), expected->GetTuple1(i)) << i;
    }
}

TEST(DataSet, DescriptionGivesPathBoundsAndRangeAndLogsEveryRequest) {
    const QString path = dataPath("range.vtk");
    auto dataSet = loadDataSet(path);
    // The format is the path, then x, y and z as low...high with six decimals, then the scalar
    // range in the same form.
    const QString expected = path +
                             " [0.000000...10.000000, 0.000000...5.000000, -1.000000...1.000000] "
                             "[0.500000...100.000000]";
    QString first, second;
    // Both calls run inside the capture, so the log holds what each one wrote to standard error.
    const QByteArray log = capturedStderr([&] {
        first = dataSet->description();
        second = dataSet->description();
    });
    EXPECT_EQ(first, expected);
    EXPECT_EQ(second, expected);
    // Each call writes the full description and a newline, so two calls give exactly two copies.
    EXPECT_EQ(log.count(expected.toLocal8Bit() + '\n'), 2);
    // Key-value reading asks the same getter.
    EXPECT_EQ(dataSet->property("description").toString(), expected);
}

// The rule for one layer: shown when visible and the layer's flag are on, clipped or not by
// its clip flag.
TEST(DataSet, LayerVisibilityRuleForEveryCombinationOfFlags) {
    auto dataSet = loadDataSet(dataPath("layers.vtk"));
    struct Layer {
        const char* visibleKey;
        const char* clipKey;
        vtkActor* clipped;
        vtkActor* unclipped;
        vtkActor* otherClipped;
        vtkActor* otherUnclipped;
    };
    const Layer layers[] = {
        {"glyphVisible", "glyphClip", dataSet->clippedGlyphActor(), dataSet->glyphActor(),
         dataSet->clippedVolumeActor(), dataSet->volumeActor()},
        {"volumeVisible", "volumeClip", dataSet->clippedVolumeActor(), dataSet->volumeActor(),
         dataSet->clippedGlyphActor(), dataSet->glyphActor()},
    };
    for (const Layer& layer : layers) {
        // The three bits of flags enumerate every combination: bit 0 is visible, bit 1 the layer
        // flag, bit 2 the clip flag. For example, 5 sets visible and clip but not the layer, so
        // both of the layer's actors must be hidden.
        for (int flags = 0; flags < 8; ++flags) {
            const bool visible = flags & 1, layerVisible = flags & 2, clip = flags & 4;
            SCOPED_TRACE(testing::Message() << layer.visibleKey << " visible=" << visible
                                            << " layer=" << layerVisible << " clip=" << clip);
            // Leave the other layer shown, to see that it is not touched.
            for (const char* key : {"visible", "glyphVisible", "volumeVisible"})
                dataSet->setProperty(key, true);
            for (const char* key : {"glyphClip", "volumeClip"})
                dataSet->setProperty(key, false);
            // The flags are set in an order that ends on each setter in turn.
            const std::vector<std::pair<const char*, bool>> order[] = {
                {{"visible", visible}, {layer.visibleKey, layerVisible}, {layer.clipKey, clip}},
                {{layer.clipKey, clip}, {layer.visibleKey, layerVisible}, {"visible", visible}},
                {{"visible", visible}, {layer.clipKey, clip}, {layer.visibleKey, layerVisible}},
            };
            // Each order ends on a different setter, which shows that every setter applies the
            // whole rule and not just its own flag.
            for (const auto& steps : order) {
                for (const auto& [key, value] : steps)
                    dataSet->setProperty(key, value);
                EXPECT_EQ(layer.clipped->GetVisibility() != 0, visible && layerVisible && clip);
                EXPECT_EQ(layer.unclipped->GetVisibility() != 0, visible && layerVisible && !clip);
                EXPECT_EQ(layer.otherUnclipped->GetVisibility() != 0, visible);
                EXPECT_FALSE(layer.otherClipped->GetVisibility());
            }
        }
    }
}

TEST(DataSet, SettingAFlagAgainRederivesItsLayersClippedActorFirst) {
    auto controller = makeDocumentController();
    MyDocument* document = openDocumentWindow(*controller);
    BasicVTKView* view = document->leftVTKView;
    auto dataSet = loadDataSet(dataPath("layers.vtk"));
    auto other = loadDataSet(dataPath("layers.vtk"));
    dataSet->setVisible(true);
    dataSet->setGlyphVisible(true);
    dataSet->setVolumeVisible(true);
    other->setVisible(true);
    other->setGlyphVisible(true);

    // Something else showed the wrong actors; setting a flag to its value puts them right.
    dataSet->clippedGlyphActor()->VisibilityOn();
    dataSet->volumeActor()->VisibilityOff();
    ASSERT_TRUE(waitUntil([view] { return !view->needsDisplay(); }));
    // "visible" is already true, yet setting it again recomputes every actor from the flags and
    // asks for a redisplay.
    dataSet->setVisible(true);
    EXPECT_FALSE(dataSet->clippedGlyphActor()->GetVisibility());
    EXPECT_TRUE(dataSet->volumeActor()->GetVisibility());
    EXPECT_TRUE(view->needsDisplay());

    // The order of the switches: each layer's clipped actor, then its unclipped one.
    std::vector<vtkObject*> switched;
    vtkNew<vtkCallbackCommand> record;
    record->SetClientData(&switched);
    record->SetCallback([](vtkObject* caller, unsigned long, void* clientData, void*) {
        static_cast<std::vector<vtkObject*>*>(clientData)->push_back(caller);
    });
    // A ModifiedEvent is recorded only when an actor's state actually changes, so switched lists
    // the actors whose visibility flipped, in order. The other data set's actors are watched too,
    // so any change to them would show up.
    for (vtkActor* actor :
         {dataSet->glyphActor(), dataSet->volumeActor(), dataSet->clippedGlyphActor(),
          dataSet->clippedVolumeActor(), other->glyphActor(), other->clippedGlyphActor()})
        actor->AddObserver(vtkCommand::ModifiedEvent, record);

    dataSet->setGlyphClip(true);
    dataSet->setVolumeClip(true);
    EXPECT_EQ(switched,
              (std::vector<vtkObject*>{dataSet->clippedGlyphActor(), dataSet->glyphActor(),
                                       dataSet->clippedVolumeActor(), dataSet->volumeActor()}));
    switched.clear();
    // Only the two clipped actors were on, so hiding the data set switches just those two, glyph
    // before volume. The unclipped actors were already off.
    dataSet->setVisible(false);
    EXPECT_EQ(switched, (std::vector<vtkObject*>{dataSet->clippedGlyphActor(),
                                                 dataSet->clippedVolumeActor()}));
    EXPECT_TRUE(other->glyphActor()->GetVisibility());
}

// Files the reader cannot make sense of still give a data set, with the toolkit's message in
// its output window.
TEST(DataSet, UnreadableFilesGiveEmptyDataSetsAndTheToolkitsMessage) {
    platform::ToolkitOutputWindow* output = freshOutputWindow();
    QTemporaryDir dir;
    // These are the bounds an empty data set reports, with min above max on each axis, followed by
    // a 0 to 1 range.
    const QString unset = "[1.000000...-1.000000, 1.000000...-1.000000, 1.000000...-1.000000] "
                          "[0.000000...1.000000]";
    struct Case {
        QString path;
        const char* message;
        QString bounds;
    };
    // One case per failure: a file missing from an empty directory, a non-legacy file, a dataset
    // type the reader refuses, an empty file, and points without scalars. The last case still has
    // real bounds.
    const Case cases[] = {
        {dir.filePath("missing.vtk"), "Unable to open file", unset},
        {dataPath("not-legacy.vtk"), "Unrecognized file type", unset},
        {dataPath("unstructured-grid.vtk"), "Cannot read dataset type", unset},
        {dataPath("empty.vtk"), "Premature EOF", unset},
        {dataPath("no-scalars.vtk"), "Scalars must be defined",
         "[0.000000...2.000000, 0.000000...2.000000, 0.000000...1.000000] "
         "[0.000000...1.000000]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        auto dataSet = loadDataSet(c.path);
        // A reader failure does not fail init(); a data set with all its actors is still built.
        ASSERT_NE(dataSet, nullptr);
        EXPECT_TRUE(output->text().contains(c.message)) << output->text().toStdString();
        EXPECT_EQ(dataSet->description(), c.path + " " + c.bounds);
        ASSERT_NE(dataSet->clippedVolumeActor(), nullptr);
        dataSet->setVisible(true);
        dataSet->setGlyphVisible(true);
        // For point-less files, the glyph stage has already reported missing points by this step,
        // and after an update it gives no points.
        if (c.bounds == unset) {
            EXPECT_TRUE(output->text().contains("Points must be defined"));
            dataSet->glyph()->Update();
            EXPECT_EQ(dataSet->glyph()->GetOutput()->GetNumberOfPoints(), 0);
        }
    }
}

TEST(DataSet, PathOutsideAsciiLoadsTheFileItNames) {
    QTemporaryDir dir;
    // A name with accented and Greek letters; the file is a copy of range.vtk.
    const QString path = dir.filePath(QString::fromUtf8("mesures-été-β.vtk"));
    ASSERT_TRUE(QFile::copy(dataPath("range.vtk"), path));
    auto dataSet = loadDataSet(path);
    // The description carries range.vtk's bounds, which shows that the named copy really was read
    // through that name.
    EXPECT_EQ(dataSet->path(), path);
    EXPECT_EQ(dataSet->description(),
              path + " [0.000000...10.000000, 0.000000...5.000000, -1.000000...1.000000] "
                     "[0.500000...100.000000]");
}

// Versions 1.0 to 5.1 of the legacy format, ASCII and binary, and several value types.
TEST(DataSet, ReadsEveryLegacyVersionAsciiAndBinary) {
    // The window gathers any toolkit messages, so the last check can require that none of the
    // files produced one.
    platform::ToolkitOutputWindow* output = freshOutputWindow();
    QTemporaryDir dir;
    QStringList paths;
    for (const char* version : {"1.0", "2.0", "3.0", "4.2", "5.1"})
        paths << dataPath(QStringLiteral("version-%1.vtk").arg(version));
    // Binary files as the toolkit writes them, from the ASCII fixture.
    vtkNew<vtkPolyDataReader> reader;
    // QFile::encodeName gives the file name in the local file system's 8-bit encoding, which the
    // reader's char path needs.
    reader->SetFileName(QFile::encodeName(dataPath("version-3.0.vtk")).constData());
    reader->Update();
    // Binary copies of the 3.0 fixture, written at the two file versions named in their file
    // names.
    for (int version : {42, 51}) {
        vtkNew<vtkPolyDataWriter> writer;
        writer->SetInputData(reader->GetOutput());
        writer->SetFileTypeToBinary();
        writer->SetFileVersion(version);
        const QString path = dir.filePath(QStringLiteral("binary-%1.vtk").arg(version));
        writer->SetFileName(QFile::encodeName(path).constData());
        // Write() returns 1 on success; a failed write would leave no file for the loop below.
        ASSERT_EQ(writer->Write(), 1);
        paths << path;
    }
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        auto dataSet = loadDataSet(path);
        EXPECT_EQ(dataSet->description(),
                  path + " [0.000000...4.000000, 0.000000...3.000000, 0.000000...2.000000] "
                         "[1.000000...32.000000]");
        dataSet->glyph()->Update();
        vtkPolyData* glyphs = dataSet->glyph()->GetOutput();
        vtkNew<vtkSphereSource> sphere;
        sphere->Update();
        // Each of the six points becomes one copy of the default glyph sphere, so the output has
        // six times a default sphere's points.
        EXPECT_EQ(glyphs->GetNumberOfPoints(), 6 * sphere->GetOutput()->GetNumberOfPoints());
        double range[2];
        glyphs->GetPointData()->GetScalars()->GetRange(range);
        // The glyph points carry the file's scalars through unchanged, from 1 to 32.
        EXPECT_EQ(range[0], 1.0);
        EXPECT_EQ(range[1], 32.0);
    }
    // None of the seven files, ASCII or binary, produced any toolkit message.
    EXPECT_EQ(output->text(), QString());
}
