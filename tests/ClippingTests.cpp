// The clipping box and the scalar bar of a document window, driven through the window's
// switches and synthetic mouse drags, checked on the data sets' planes and on rendered pixels.
#include "BasicVTKView.h"
#include "DataSet.h"
#include "DocumentController.h"
#include "LinearFog.h"
#include "LookupTableEditor.h"
#include "MyDocument.h"
#include "OpenPanel.h"
#include "TestSupport.h"
#include "ui_MyDocument.h"

#include <vtkActorCollection.h>
#include <vtkBoxWidget.h>
#include <vtkCallbackCommand.h>
#include <vtkCamera.h>
#include <vtkLookupTable.h>
#include <vtkPlanes.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkScalarBarActor.h>

#include <QCheckBox>
#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

using namespace testing_support;

namespace {

// A document window with data sets loaded from fixtures through the open panel.
struct Window {
    // Builds a controller, opens one document window through it and keeps that window's left view,
    // the view that every test below renders, clicks and drags in.
    Window() {
        controller = makeDocumentController();
        document = openDocumentWindow(*controller);
        view = document->leftVTKView;
    }
    // Clears the open-panel runner that add installs, so that no later window is answered with
    // this window's last fixture path.
    ~Window() { platform::OpenPanel::setRunner(nullptr); }

    // The runner answers any open panel with the fixture's path and is installed before init, so
    // that the file init loads is that fixture. The returned raw pointer stays valid only while
    // the document holds the data set, because the local shared pointer ends here. A failed init
    // is only an EXPECT, so the data set is still inserted.
    DataSet* add(const QString& fixture) {
        const QString path = dataPath(fixture);
        platform::OpenPanel::setRunner(
            [path](const platform::OpenPanel&) { return QStringList{path}; });
        auto dataSet = std::make_shared<DataSet>();
        EXPECT_TRUE(dataSet->init());
        // Using the current count as the index appends the new data set after all the loaded ones,
        // so the first add stays at index 0.
        const int index = int(document->dataSets()->size());
        document->insertDataSets({dataSet}, {index});
        return dataSet.get();
    }

    // Turns on the layer, its glyphs and glyph clipping together; a box event then shows the
    // clipped glyph actor in place of the plain one, as the box event test checks.
    void showClippedGlyphs(DataSet* dataSet) {
        dataSet->setVisible(true);
        dataSet->setGlyphVisible(true);
        dataSet->setGlyphClip(true);
    }

    // Looks straight down at the x axis, from above, all five fixture points in view.
    void lookAtLine() {
        vtkCamera* camera = view->getRenderer()->GetActiveCamera();
        // A focal point at x = 5 with the eye 30 above it on z and y up lays the x axis flat
        // across the view. The display call renders once, so later pixel reads and projections see
        // this camera.
        camera->SetFocalPoint(5, 0, 0);
        camera->SetPosition(5, 0, 30);
        camera->SetViewUp(0, 1, 0);
        view->display();
    }

    // Projects a world point to widget pixels. The display origin is at the bottom left and Qt's
    // is at the top left, so y is flipped as height - 1 - y: display y 0 in a 300-pixel-high view
    // becomes row 299. Both coordinates are truncated, not rounded.
    QPoint toView(double x, double y, double z) const {
        vtkRenderer* renderer = view->getRenderer();
        renderer->SetWorldPoint(x, y, z, 1.0);
        renderer->WorldToDisplay();
        const double* display = renderer->GetDisplayPoint();
        return QPoint(int(display[0]), view->height() - 1 - int(display[1]));
    }

    // Clicks 8 pixels from the left edge at half the height, which is a point inside the control
    // whatever the length of its label.
    void click(QCheckBox* control) {
        QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier,
                          QPoint(8, control->height() / 2));
    }

    std::unique_ptr<platform::DocumentController> controller;
    MyDocument* document = nullptr;
    BasicVTKView* view = nullptr;
};

using PlaneValues = std::array<double, 36>;

// Packs up to six planes as an origin and then a normal, six doubles each, so that two plane sets
// can be compared with == on std::array. Slots past the plane count stay zero; with no planes the
// result is all zeros.
PlaneValues valuesOf(vtkPlanes* planes) {
    PlaneValues values{};
    for (int k = 0; k < 6 && k < planes->GetNumberOfPlanes(); ++k) {
        planes->GetPoints()->GetPoint(k, &values[6 * k]);
        planes->GetNormals()->GetTuple(k, &values[6 * k + 3]);
    }
    return values;
}

// The callbacks that observe the widget, found by their observer tags.
int observerCount(vtkBoxWidget* widget, unsigned long event) {
    // Tries the tags 1 to 999 with GetCommand and counts each tag whose command observes the
    // event, at most once per tag. Observers whose tags fall outside that range are not counted.
    int count = 0;
    for (unsigned long tag = 1; tag < 1000; ++tag) {
        if (widget->GetCommand(tag) && widget->HasObserver(event, widget->GetCommand(tag)))
            ++count;
    }
    return count;
}

// The screen position of the handle in the middle of the box's +x face.
QPoint rightFaceHandle(Window& window) {
    // Points 8 to 13 of the widget's poly data are taken as the six face handles, and the one with
    // the largest x is the +x face. best starts at -1e300 so that the first handle always replaces
    // it.
    vtkNew<vtkPolyData> box;
    window.document->boxWidget()->GetPolyData(box);
    double best[3] = {-1e300, 0, 0};
    for (vtkIdType k = 8; k < 14; ++k) {
        double p[3];
        box->GetPoint(k, p);
        if (p[0] > best[0])
            std::copy(p, p + 3, best);
    }
    return window.toView(best[0], best[1], best[2]);
}

// Background means black within a tolerance of 10; a glyph that has been clipped away leaves only
// background at its pixel.
bool isBackground(const QColor& color) {
    return near(color, Qt::black, 10);
}

// The centre of the box's face handle on the low or the high side of x.
std::array<double, 3> xFaceHandle(vtkBoxWidget* widget, bool high) {
    vtkNew<vtkPolyData> box;
    widget->GetPolyData(box);
    std::array<double, 3> best{};
    for (vtkIdType k = 8; k < 14; ++k) {
        double p[3];
        box->GetPoint(k, p);
        if (k == 8 || (high ? p[0] > best[0] : p[0] < best[0]))
            best = {p[0], p[1], p[2]};
    }
    return best;
}

// Where a point lies between the camera's clipping planes: 0 on the near one, 1 on the far one.
double depthInRange(vtkCamera* camera, const std::array<double, 3>& p) {
    double eye[3], direction[3];
    camera->GetPosition(eye);
    camera->GetDirectionOfProjection(direction);
    double depth = 0;
    for (int k = 0; k < 3; ++k)
        depth += (p[k] - eye[k]) * direction[k];
    const double* range = camera->GetClippingRange();
    return (depth - range[0]) / (range[1] - range[0]);
}

// The fog of every actor in the renderer that is not one of the data set's, read as the first
// render that draws such actors ends.
class FirstRenderOfOtherActors {
public:
    // hasFog holds what LinearFog::settings returned for the actor; on, start and end hold what it
    // wrote through its pointers.
    struct Fog {
        bool hasFog = false, on = false;
        float start = 0, end = 0;
    };

    // A callback command takes a plain function, so the lambda captures nothing and reaches this
    // object through the client data. The object must therefore stay at its address while it
    // observes, and the destructor removes the observer by its tag.
    FirstRenderOfOtherActors(vtkRenderer* renderer, DataSet* dataSet)
        : renderer(renderer), dataSet(dataSet) {
        callback->SetClientData(this);
        callback->SetCallback([](vtkObject*, unsigned long, void* self, void*) {
            static_cast<FirstRenderOfOtherActors*>(self)->record();
        });
        tag = renderer->AddObserver(vtkCommand::EndEvent, callback);
    }
    ~FirstRenderOfOtherActors() { renderer->RemoveObserver(tag); }

    bool seen = false;
    double range[2] = {0, 0};
    std::vector<Fog> fogs;

private:
    // Runs at the end of every render but stops recording once a render has drawn at least one
    // actor that is not among the data set's four. A render with only the data set's actors leaves
    // fogs empty and seen false, so the next EndEvent tries again. The clipping range is read at
    // the same render, so the fog can be compared with the planes in force at that moment.
    void record() {
        if (seen)
            return;
        vtkActorCollection* actors = renderer->GetActors();
        vtkCollectionSimpleIterator it;
        actors->InitTraversal(it);
        while (vtkActor* actor = actors->GetNextActor(it)) {
            if (actor == dataSet->glyphActor() || actor == dataSet->volumeActor() ||
                actor == dataSet->clippedGlyphActor() || actor == dataSet->clippedVolumeActor())
                continue;
            Fog fog;
            fog.hasFog = platform::LinearFog::settings(actor, &fog.on, &fog.start, &fog.end);
            fogs.push_back(fog);
        }
        seen = !fogs.empty();
        renderer->GetActiveCamera()->GetClippingRange(range);
    }

    vtkRenderer* renderer;
    DataSet* dataSet;
    vtkNew<vtkCallbackCommand> callback;
    unsigned long tag = 0;
};

} // namespace

// Both switches are clicked with no data sets loaded. They must come back unchecked, the widget
// must stay disabled and the bar must not enter the renderer.
TEST(ClippingBox, SwitchesSpringBackWithoutDataSets) {
    Window window;
    Ui::MyDocument* ui = window.document->interface();
    EXPECT_EQ(ui->clippingBoxSwitch->text(), "Clipping box");
    EXPECT_EQ(ui->continuousClippingSwitch->text(), "Continuous clipping");
    EXPECT_EQ(ui->showScaleSwitch->text(), "Show scale");

    window.click(ui->clippingBoxSwitch);
    window.click(ui->showScaleSwitch);
    EXPECT_FALSE(window.document->clippingBox());
    EXPECT_FALSE(ui->clippingBoxSwitch->isChecked());
    EXPECT_FALSE(window.document->showScale());
    EXPECT_FALSE(ui->showScaleSwitch->isChecked());
    EXPECT_FALSE(window.document->boxWidget()->GetEnabled());
    EXPECT_FALSE(window.view->getRenderer()->HasViewProp(window.document->scalarBar()));

    // Continuous clipping is stored with or without data sets.
    window.click(ui->continuousClippingSwitch);
    EXPECT_TRUE(window.document->continuousClipping());
    EXPECT_TRUE(ui->continuousClippingSwitch->isChecked());
}

// After set-up the widget must have exactly one observer, on release. With on when k is not a
// multiple of three, the 25 steps go from on to on, on to off and off to on, so a switch that
// stacked observers instead of replacing them would show a count above one.
TEST(ClippingBox, SetUpGivesOneCallbackOnReleaseAndEachSwitchReplacesIt) {
    Window window;
    vtkBoxWidget* widget = window.document->boxWidget();
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->GetInteractor(), window.view->getInteractor());
    EXPECT_DOUBLE_EQ(widget->GetPlaceFactor(), 1.25);
    EXPECT_FALSE(widget->GetRotationEnabled());
    EXPECT_FALSE(widget->GetEnabled());
    EXPECT_EQ(observerCount(widget, vtkCommand::EndInteractionEvent), 1);
    EXPECT_EQ(observerCount(widget, vtkCommand::InteractionEvent), 0);

    for (int k = 0; k < 25; ++k) {
        const bool on = k % 3 != 0;
        window.document->setContinuousClipping(on);
        EXPECT_EQ(observerCount(widget, vtkCommand::InteractionEvent), on ? 1 : 0);
        EXPECT_EQ(observerCount(widget, vtkCommand::EndInteractionEvent), on ? 0 : 1);
    }
}

// Switching the box on only places the widget on the first data set's glyphs. The second data
// set's planes must compare equal before, while the box is on and after it is off.
TEST(ClippingBox, SwitchingOnFitsTheFirstGlyphsAndChangesNoPlanes) {
    Window window;
    DataSet* first = window.add("clip-line.vtk");
    DataSet* second = window.add("clip-line.vtk");
    const PlaneValues before = valuesOf(second->planes());

    window.click(window.document->interface()->clippingBoxSwitch);
    ASSERT_TRUE(window.document->clippingBox());
    vtkBoxWidget* widget = window.document->boxWidget();
    EXPECT_TRUE(widget->GetEnabled());
    EXPECT_EQ(widget->GetProp3D(), first->glyphActor());

    // The box is the glyphs' bounds, each side 1.25 times as long about the same centre.
    double glyphBounds[6];
    first->glyphActor()->GetBounds(glyphBounds);
    vtkNew<vtkPolyData> box;
    widget->GetPolyData(box);
    double boxBounds[6];
    box->GetBounds(boxBounds);
    // Each expected side is the centre plus or minus 1.25 times the half extent. For example,
    // glyph x bounds of 0 to 10 give centre 5 and half 6.25, so the box runs from -1.25 to 11.25.
    for (int axis = 0; axis < 3; ++axis) {
        const double lo = glyphBounds[2 * axis], hi = glyphBounds[2 * axis + 1];
        const double centre = (lo + hi) / 2, half = 1.25 * (hi - lo) / 2;
        EXPECT_NEAR(boxBounds[2 * axis], centre - half, 1e-6) << axis;
        EXPECT_NEAR(boxBounds[2 * axis + 1], centre + half, 1e-6) << axis;
    }
    EXPECT_EQ(valuesOf(second->planes()), before);

    window.click(window.document->interface()->clippingBoxSwitch);
    EXPECT_FALSE(widget->GetEnabled());
    EXPECT_EQ(valuesOf(second->planes()), before);
}

TEST(ClippingBox, ABoxEventClipsEveryShownClippedLayerToTheBox) {
    Window window;
    DataSet* dataSet = window.add("clip-line.vtk");
    window.showClippedGlyphs(dataSet);
    window.lookAtLine();

    const double xs[] = {0, 2.5, 5, 7.5, 10};
    // Every glyph must show before the box is used, or the background checks after it would prove
    // nothing.
    QImage before = renderedImage(window.view);
    for (double x : xs)
        ASSERT_FALSE(isBackground(before.pixelColor(window.toView(x, 0, 0)))) << x;

    // A box from x = -1 to 6 (placed with the widget's factor of 1.25), then a box event.
    window.document->setClippingBox(true);
    vtkBoxWidget* widget = window.document->boxWidget();
    // PlaceWidget grows the bounds by the factor 1.25 about their centre. A half width of 3.5 /
    // 1.25 = 2.8 about 2.5 gives -0.3 to 5.3, which grows to -1 to 6; y and z grow from -4..4 to
    // -5..5.
    const double centre = 2.5, half = 3.5 / 1.25;
    double bounds[6] = {centre - half, centre + half, -4, 4, -4, 4};
    widget->PlaceWidget(bounds);
    // Invoking EndInteractionEvent directly stands in for the release of a drag, the event that
    // the single default observer listens to.
    widget->InvokeEvent(vtkCommand::EndInteractionEvent);

    QImage after = renderedImage(window.view);
    for (double x : xs) {
        const QPoint at = window.toView(x, 0, 0);
        // The glyphs at 0, 2.5 and 5 lie inside x < 6 and must keep their colour within 2. The
        // glyphs at 7.5 and 10 must leave only background.
        if (x < 6)
            EXPECT_TRUE(near(after.pixelColor(at), before.pixelColor(at), 2)) << x;
        else
            EXPECT_TRUE(isBackground(after.pixelColor(at))) << x;
    }
    EXPECT_TRUE(dataSet->clippedGlyphActor()->GetVisibility());
    EXPECT_FALSE(dataSet->glyphActor()->GetVisibility());
}

TEST(ClippingBox, DraggingAFaceClipsOnReleaseOrAllThroughWithContinuousClipping) {
    for (const bool continuous : {false, true}) {
        SCOPED_TRACE(continuous ? "continuous" : "on release");
        Window window;
        DataSet* dataSet = window.add("clip-line.vtk");
        window.showClippedGlyphs(dataSet);
        window.lookAtLine();
        window.document->setContinuousClipping(continuous);
        window.document->setClippingBox(true);
        window.view->display();
        // These are the planes before any drag, used to tell whether the moves or the release
        // changed them.
        const PlaneValues loaded = valuesOf(dataSet->planes());

        // Pull the box's +x face towards the middle.
        const QPoint from = rightFaceHandle(window);
        const QPoint to = window.toView(4, 0, 0);
        sendMouse(window.view, QEvent::MouseButtonPress, from, Qt::LeftButton);
        // Ten moves run along the straight line from the handle to x = 4, each one tenth of the
        // way. With on-release clipping the planes must still equal the loaded ones after all ten
        // moves; with continuous clipping they must already differ.
        for (int k = 1; k <= 10; ++k)
            sendMouse(window.view, QEvent::MouseMove, from + (to - from) * k / 10, Qt::LeftButton);
        const PlaneValues during = valuesOf(dataSet->planes());
        sendMouse(window.view, QEvent::MouseButtonRelease, to, Qt::NoButton);
        const PlaneValues released = valuesOf(dataSet->planes());

        EXPECT_EQ(during != loaded, continuous);
        EXPECT_NE(released, loaded);
        // The +x plane now passes near x = 4: the glyphs at 7.5 and 10 are gone.
        QImage image = renderedImage(window.view);
        EXPECT_TRUE(isBackground(image.pixelColor(window.toView(10, 0, 0))));
        EXPECT_TRUE(isBackground(image.pixelColor(window.toView(7.5, 0, 0))));
        EXPECT_FALSE(isBackground(image.pixelColor(window.toView(2.5, 0, 0))));
    }
}

// With continuous clipping every step of a drag is drawn clipped to the box of that step, by the
// widget's own render and without a draw of the view: the glyphs well inside the +x face show,
// the ones well beyond it are gone.
TEST(ClippingBox, ContinuousClippingDrawsEachStepOfADrag) {
    Window window;
    DataSet* dataSet = window.add("clip-line.vtk");
    window.showClippedGlyphs(dataSet);
    window.lookAtLine();
    window.document->setContinuousClipping(true);
    window.document->setClippingBox(true);
    window.view->display();
    // This is the draw count after the last draw of the view. The drag must leave it unchanged,
    // which proves that each grabbed image came from the widget's own render.
    const int draws = window.view->drawCount();

    const QPoint from = rightFaceHandle(window);
    const QPoint to = window.toView(-1, 0, 0);
    const double xs[] = {0, 2.5, 5, 7.5, 10};
    const double largestRadius = 1.0; // value 10 times the glyph scale 0.2, halved
    sendMouse(window.view, QEvent::MouseButtonPress, from, Qt::LeftButton);
    int beyondTheFace = 0;
    // Twelve steps run from the +x handle towards x = -1, and each reads the framebuffer and the
    // face position that step left. A glyph within its radius plus 0.2 of the face is skipped,
    // since the face may cut through it.
    for (int k = 1; k <= 12; ++k) {
        sendMouse(window.view, QEvent::MouseMove, from + (to - from) * k / 12, Qt::LeftButton);
        const QImage image = window.view->grabFramebuffer();
        const double face = xFaceHandle(window.document->boxWidget(), true)[0];
        SCOPED_TRACE("step " + std::to_string(k) + ", +x face at " + std::to_string(face));
        for (double x : xs) {
            if (std::abs(x - face) < largestRadius + 0.2)
                continue;
            EXPECT_EQ(isBackground(image.pixelColor(window.toView(x, 0, 0))), x > face) << x;
            beyondTheFace += x > face;
        }
    }
    sendMouse(window.view, QEvent::MouseButtonRelease, to, Qt::NoButton);
    EXPECT_EQ(window.view->drawCount(), draws);
    // Over the twelve steps more than twelve glyph-and-step pairs must have fallen beyond the
    // face, so the test cannot pass with nothing clipped.
    EXPECT_GT(beyondTheFace, 12);
}

// hidden is never made visible, and unclipped shows its glyphs without glyph clipping. After a box
// event all four of hidden's actors stay off, and unclipped keeps only its plain glyph actor on.
TEST(ClippingBox, BoxEventKeepsHiddenLayersHiddenAndUnclippedLayersUnclipped) {
    Window window;
    DataSet* hidden = window.add("clip-line.vtk");
    DataSet* unclipped = window.add("clip-line.vtk");
    unclipped->setVisible(true);
    unclipped->setGlyphVisible(true);
    window.document->setClippingBox(true);
    window.document->boxWidget()->InvokeEvent(vtkCommand::EndInteractionEvent);

    for (vtkActor* actor :
         {hidden->glyphActor(), hidden->clippedGlyphActor(), hidden->volumeActor(),
          hidden->clippedVolumeActor(), unclipped->clippedGlyphActor()})
        EXPECT_FALSE(actor->GetVisibility());
    EXPECT_TRUE(unclipped->glyphActor()->GetVisibility());
}

// The first data set, on whose glyphs the box would be placed, comes from an empty fixture and is
// removed while the box is on. A box event, a mouse drag and a draw must still go through
// afterwards, and one data set must remain.
TEST(ClippingBox, RemovingTheFirstDataSetOrAnUnreadableOneLeavesTheBoxWorking) {
    Window window;
    window.add("empty.vtk");
    DataSet* second = window.add("clip-line.vtk");
    window.showClippedGlyphs(second);
    window.lookAtLine();
    window.document->setClippingBox(true);
    window.view->display();

    window.document->removeDataSetsAtIndexes({0});
    processEvents();
    window.document->boxWidget()->InvokeEvent(vtkCommand::EndInteractionEvent);
    drag(window.view, QPoint(10, 10), QPoint(60, 40));
    window.view->display();
    EXPECT_EQ(window.document->dataSets()->size(), 1u);
}

TEST(ClippingBox, WithDepthCueingTheBoxIsFoggedAtTheFirstRenderThatShowsIt) {
    for (const bool depthCueing : {false, true}) {
        SCOPED_TRACE(depthCueing ? "depth cueing on" : "depth cueing off");
        Window window;
        DataSet* dataSet = window.add("clip-line.vtk");
        dataSet->setVisible(true);
        dataSet->setGlyphVisible(true);
        window.document->setDepthCueing(depthCueing);
        // Along the line at a slant, so that the box's +x end is near and its -x end far.
        vtkCamera* camera = window.view->getRenderer()->GetActiveCamera();
        // The eye sits 30 from x = 5 in the x-y plane, 30 degrees off the x axis, with z up. The
        // box's +x end is then nearer the eye than its -x end, which the depth asserts below rely
        // on.
        const double pi = std::acos(-1.0), turn = pi / 6;
        camera->SetFocalPoint(5, 0, 0);
        camera->SetPosition(5 + 30 * std::cos(turn), 30 * std::sin(turn), 0);
        camera->SetViewUp(0, 0, 1);
        window.view->display();
        const int draws = window.view->drawCount();

        // The recorder is created after the last draw of the view, so it records the render that
        // the switch click triggers, the first one that shows the widget's props.
        FirstRenderOfOtherActors first(window.view->getRenderer(), dataSet);
        window.click(window.document->interface()->clippingBoxSwitch);
        ASSERT_TRUE(window.document->boxWidget()->GetEnabled());
        ASSERT_TRUE(first.seen);
        EXPECT_EQ(first.fogs.size(), 10u) << "the box, its outline, its face and its seven handles";
        for (const auto& fog : first.fogs) {
            if (!depthCueing) {
                EXPECT_FALSE(fog.hasFog && fog.on);
                continue;
            }
            ASSERT_TRUE(fog.hasFog);
            EXPECT_TRUE(fog.on);
            const float nearPlane = static_cast<float>(first.range[0]);
            const float farPlane = static_cast<float>(first.range[1]);
            // The fog runs from 30 % to 60 % of the way from the near plane to the far plane of
            // that render. For example, near 10 and far 50 give a start of 22 and an end of 34.
            EXPECT_FLOAT_EQ(fog.start, static_cast<float>(0.7 * nearPlane + 0.3 * farPlane));
            EXPECT_FLOAT_EQ(fog.end, static_cast<float>(0.4 * nearPlane + 0.6 * farPlane));
        }

        // The picture the widget's own render left, with no draw of the view since.
        const QImage image = window.view->grabFramebuffer();
        EXPECT_EQ(window.view->drawCount(), draws);
        const auto nearHandle = xFaceHandle(window.document->boxWidget(), true);
        const auto farHandle = xFaceHandle(window.document->boxWidget(), false);
        // The near handle lies in the first quarter of the range, before the fog starts at 0.3,
        // and the far handle lies beyond 0.65, past the fog's end at 0.6. With depth cueing the
        // far handle therefore shows as background while the near one stays visible.
        ASSERT_LT(depthInRange(camera, nearHandle), 0.25);
        ASSERT_GT(depthInRange(camera, farHandle), 0.65);
        const QColor nearColour =
            image.pixelColor(window.toView(nearHandle[0], nearHandle[1], nearHandle[2]));
        const QColor farColour =
            image.pixelColor(window.toView(farHandle[0], farHandle[1], farHandle[2]));
        EXPECT_FALSE(isBackground(nearColour)) << nearColour.name().toStdString();
        EXPECT_EQ(isBackground(farColour), depthCueing) << farColour.name().toStdString();
    }
}

TEST(ScalarBar, ShowsTheSharedTableAndFollowsColourEdits) {
    Window window;
    DataSet* dataSet = window.add("clip-line.vtk");
    // The table carries the range of the mapper that mapped colours last: show the glyphs.
    dataSet->setVisible(true);
    dataSet->setGlyphVisible(true);
    window.lookAtLine();
    window.click(window.document->interface()->showScaleSwitch);
    ASSERT_TRUE(window.document->showScale());
    vtkScalarBarActor* bar = window.document->scalarBar();
    EXPECT_EQ(bar->GetLookupTable(), dataSet->colorTable());
    EXPECT_EQ(dataSet->colorTable(), LookupTableEditor::instance()->colorTable());
    EXPECT_TRUE(window.view->getRenderer()->HasViewProp(bar));

    // Counts the pixels in the rightmost quarter of the image that lie within 20 of a colour; that
    // strip is where the bar's colours are looked for.
    auto countNear = [](const QImage& image, const QColor& colour) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = image.width() * 3 / 4; x < image.width(); ++x)
                count += near(image.pixelColor(x, y), colour, 20) ? 1 : 0;
        return count;
    };
    QImage white = renderedImage(window.view);
    // Before loadBlueRed the shared table draws white and no blue. After it, blue and red must
    // each show in more than 20 pixels, so the bar follows edits to the table it shares.
    EXPECT_GT(countNear(white, Qt::white), 200);
    EXPECT_EQ(countNear(white, Qt::blue), 0);

    LookupTableEditor::instance()->loadBlueRed();
    QImage coloured = renderedImage(window.view);
    EXPECT_GT(countNear(coloured, Qt::blue), 20);
    EXPECT_GT(countNear(coloured, Qt::red), 20);

    window.click(window.document->interface()->showScaleSwitch);
    EXPECT_FALSE(window.view->getRenderer()->HasViewProp(bar));
    // With no data sets left, the switch is ignored: the bar stays as it is.
    window.document->removeDataSetsAtIndexes({0});
    window.click(window.document->interface()->showScaleSwitch);
    EXPECT_FALSE(window.document->showScale());
}

TEST(ClippingBox, KeyIInTheViewTogglesTheBoxAsTheToolkitDoes) {
    Window window;
    DataSet* dataSet = window.add("clip-line.vtk");
    window.document->setDepthCueing(true);
    window.lookAtLine();
    vtkBoxWidget* widget = window.document->boxWidget();
    window.view->setFocus();
    FirstRenderOfOtherActors first(window.view->getRenderer(), dataSet);
    QTest::keyClick(window.view, Qt::Key_I);
    EXPECT_TRUE(widget->GetEnabled());
    EXPECT_FALSE(window.document->clippingBox());
    // The toolkit's render that first shows the box draws it with the fog.
    ASSERT_TRUE(first.seen);
    for (const auto& fog : first.fogs)
        EXPECT_TRUE(fog.hasFog && fog.on);
    QTest::keyClick(window.view, Qt::Key_I);
    EXPECT_FALSE(widget->GetEnabled());
}
