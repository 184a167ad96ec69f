// The 3-D view: its toolkit objects, its draw and depth cueing, read back as pixels.
#include "BasicVTKView.h"
#include "LinearFog.h"
#include "TestSupport.h"

#include <vtkActor.h>
#include <vtkCallbackCommand.h>
#include <vtkCamera.h>
#include <vtkGlyph3DMapper.h>
#include <vtkInteractorStyleSwitch.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkSphereSource.h>
#include <vtkWeakPointer.h>

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <set>
#include <vector>

using namespace testing_support;

namespace {

// A view in a window of its own, set up as the document's view set-up does it.
struct ShownView {
    ShownView() {
        view.resize(400, 300);
        view.initializeVTKSupport();
        vtkNew<vtkInteractorStyleSwitch> style;
        style->SetCurrentStyleToTrackballCamera();
        view.getInteractor()->SetInteractorStyle(style);
        view.show();
        waitUntil(
            [this] { return view.isValid() && view.drawCount() > 0 && !view.needsDisplay(); });
    }
    BasicVTKView view;
};

// How a sphere reaches the screen: as polygons of its own, or as a glyph instanced at a point.
enum class Drawn { Polygons, Glyph };

vtkSmartPointer<vtkActor> sphereAt(double x, double y, double z, double radius = 1.0,
                                   Drawn drawn = Drawn::Polygons) {
    vtkNew<vtkSphereSource> source;
    source->SetRadius(radius);
    source->SetThetaResolution(24);
    source->SetPhiResolution(24);
    auto actor = vtkSmartPointer<vtkActor>::New();
    if (drawn == Drawn::Polygons) {
        source->SetCenter(x, y, z);
        vtkNew<vtkPolyDataMapper> mapper;
        mapper->SetInputConnection(source->GetOutputPort());
        actor->SetMapper(mapper);
    } else {
        vtkNew<vtkPoints> points;
        points->InsertNextPoint(x, y, z);
        vtkNew<vtkPolyData> centre;
        centre->SetPoints(points);
        vtkNew<vtkGlyph3DMapper> mapper;
        mapper->SetInputData(centre);
        mapper->SetSourceConnection(source->GetOutputPort());
        mapper->ScalingOff();
        mapper->ScalarVisibilityOff();
        actor->SetMapper(mapper);
    }
    actor->GetProperty()->SetColor(1.0, 1.0, 1.0);
    actor->GetProperty()->SetAmbient(1.0);
    actor->GetProperty()->SetDiffuse(0.0);
    return actor;
}

QPoint toPixel(BasicVTKView& view, const QImage& image, double x, double y, double z) {
    vtkRenderer* renderer = view.getRenderer();
    renderer->SetWorldPoint(x, y, z, 1.0);
    renderer->WorldToDisplay();
    const double* display = renderer->GetDisplayPoint();
    const int* size = view.getVTKRenderWindow()->GetSize();
    // The toolkit counts display rows from the bottom; images count them from the top.
    const double sx = double(image.width()) / size[0];
    const double sy = double(image.height()) / size[1];
    return QPoint(int(display[0] * sx), image.height() - 1 - int(display[1] * sy));
}

// The fog that the view's rule gives for a clipping range.
struct FogDistances {
    float start, end;
};

FogDistances fogFor(const double range[2]) {
    const float nearPlane = static_cast<float>(range[0]), farPlane = static_cast<float>(range[1]);
    return {static_cast<float>(0.7 * nearPlane + 0.3 * double(farPlane)),
            static_cast<float>(0.4 * nearPlane + 0.6 * double(farPlane))};
}

// What one actor was drawn with at each render of a renderer, read as the render ends: the
// clipping range the camera then has and the actor's fog.
class RenderLog {
public:
    struct Entry {
        double range[2];
        bool hasFog, on;
        float start, end;
    };

    RenderLog(vtkRenderer* renderer, vtkActor* actor) : renderer(renderer), actor(actor) {
        callback->SetClientData(this);
        callback->SetCallback([](vtkObject*, unsigned long, void* self, void*) {
            auto* log = static_cast<RenderLog*>(self);
            Entry entry{};
            log->renderer->GetActiveCamera()->GetClippingRange(entry.range);
            entry.hasFog =
                platform::LinearFog::settings(log->actor, &entry.on, &entry.start, &entry.end);
            log->entries.push_back(entry);
        });
        tag = renderer->AddObserver(vtkCommand::EndEvent, callback);
    }
    ~RenderLog() { renderer->RemoveObserver(tag); }

    std::vector<Entry> entries;

private:
    vtkRenderer* renderer;
    vtkActor* actor;
    vtkNew<vtkCallbackCommand> callback;
    unsigned long tag = 0;
};

void wheel(BasicVTKView& view, int notches) {
    const QPoint at(view.width() / 2, view.height() / 2);
    for (int k = 0; k < std::abs(notches); ++k) {
        QWheelEvent event(QPointF(at), QPointF(view.mapToGlobal(at)), QPoint(),
                          QPoint(0, notches > 0 ? 120 : -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&view, &event);
    }
}

// Depth of a point along the camera's viewing direction, as a fraction of the clipping range.
double depthInRange(vtkCamera* camera, double x, double y, double z) {
    double eye[3], direction[3];
    camera->GetPosition(eye);
    camera->GetDirectionOfProjection(direction);
    const double depth =
        (x - eye[0]) * direction[0] + (y - eye[1]) * direction[1] + (z - eye[2]) * direction[2];
    const double* range = camera->GetClippingRange();
    return (depth - range[0]) / (range[1] - range[0]);
}

} // namespace

TEST(BasicVTKView, NewViewHasNothingAndDrawsNothing) {
    BasicVTKView view;
    EXPECT_EQ(view.getRenderer(), nullptr);
    EXPECT_EQ(view.getVTKRenderWindow(), nullptr);
    EXPECT_EQ(view.getInteractor(), nullptr);
    EXPECT_FALSE(view.getFog());
    view.drawRect();
    view.cleanUpVTKSupport();
    view.cleanUpVTKSupport();
    EXPECT_EQ(view.drawCount(), 0);
}

TEST(BasicVTKView, SetUpConnectsRendererWindowAndInteractorUninitialised) {
    BasicVTKView view;
    view.initializeVTKSupport();
    ASSERT_NE(view.getRenderer(), nullptr);
    ASSERT_NE(view.getVTKRenderWindow(), nullptr);
    ASSERT_NE(view.getInteractor(), nullptr);
    EXPECT_EQ(view.getInteractor()->GetRenderWindow(), view.getVTKRenderWindow());
    EXPECT_TRUE(view.getVTKRenderWindow()->HasRenderer(view.getRenderer()));
    EXPECT_EQ(view.getInteractor()->GetInitialized(), 0);
}

TEST(BasicVTKView, CleanUpReleasesOnceAndLaterDrawsDoNothing) {
    ShownView shown;
    BasicVTKView& view = shown.view;
    vtkWeakPointer<vtkRenderer> renderer = view.getRenderer();
    vtkWeakPointer<vtkRenderWindow> window = view.getVTKRenderWindow();
    vtkWeakPointer<vtkRenderWindowInteractor> interactor = view.getInteractor();

    view.cleanUpVTKSupport();
    EXPECT_EQ(view.getRenderer(), nullptr);
    EXPECT_EQ(view.getVTKRenderWindow(), nullptr);
    EXPECT_EQ(view.getInteractor(), nullptr);
    EXPECT_EQ(renderer.GetPointer(), nullptr);
    EXPECT_EQ(window.GetPointer(), nullptr);
    EXPECT_EQ(interactor.GetPointer(), nullptr);

    const int draws = view.drawCount();
    view.cleanUpVTKSupport();
    view.drawRect();
    view.setNeedsDisplay(true);
    processEvents();
    EXPECT_EQ(view.drawCount(), draws);
}

TEST(BasicVTKView, FirstDrawInitialisesAndFramesOnceLaterDrawsOnlyFitClippingRange) {
    ShownView shown;
    BasicVTKView& view = shown.view;
    EXPECT_EQ(view.getInteractor()->GetInitialized(), 1);
    EXPECT_TRUE(view.getVTKRenderWindow()->GetMapped());

    // A data set added after the first draw is not framed by a camera reset...
    vtkCamera* camera = view.getRenderer()->GetActiveCamera();
    double before[3];
    camera->GetPosition(before);
    view.getRenderer()->AddActor(sphereAt(50, 50, -200, 5));
    view.display();
    double after[3];
    camera->GetPosition(after);
    for (int k = 0; k < 3; ++k)
        EXPECT_DOUBLE_EQ(before[k], after[k]);
    // ...but the clipping range follows it at every draw.
    const double* range = camera->GetClippingRange();
    const double distance =
        std::sqrt(50.0 * 50 + 50 * 50 + (200.0 + before[2]) * (200.0 + before[2]));
    EXPECT_LT(range[0], distance - 5);
    EXPECT_GT(range[1], distance + 4);
}

TEST(BasicVTKView, FogDistancesFollowTheClippingRange) {
    // With nothing visible the clipping range stays as set, so the distances can be checked.
    struct Case {
        double nearPlane, farPlane;
        float start, end;
    };
    const Case cases[] = {{10, 20, 13.0f, 16.0f}, {1, 11, 4.0f, 7.0f}};
    for (const Case& c : cases) {
        ShownView shown;
        BasicVTKView& view = shown.view;
        auto hidden = sphereAt(0, 0, 0);
        hidden->VisibilityOff();
        view.getRenderer()->AddActor(hidden);
        view.getRenderer()->GetActiveCamera()->SetClippingRange(c.nearPlane, c.farPlane);
        view.setFog(true);
        view.display();
        bool on = false;
        float start = 0, end = 0;
        ASSERT_TRUE(platform::LinearFog::settings(hidden, &on, &start, &end));
        EXPECT_TRUE(on);
        EXPECT_FLOAT_EQ(start, c.start) << c.nearPlane << ".." << c.farPlane;
        EXPECT_FLOAT_EQ(end, c.end) << c.nearPlane << ".." << c.farPlane;

        view.setFog(false);
        view.display();
        ASSERT_TRUE(platform::LinearFog::settings(hidden, &on, &start, &end));
        EXPECT_FALSE(on);
    }
}

TEST(BasicVTKView, FogBlackensTheRearAndKeepsTheFront) {
    for (const Drawn drawn : {Drawn::Polygons, Drawn::Glyph}) {
        SCOPED_TRACE(drawn == Drawn::Polygons ? "polygons" : "instanced glyphs");
        ShownView shown;
        BasicVTKView& view = shown.view;
        vtkRenderer* renderer = view.getRenderer();
        // Two spheres side by side, one far behind the other as seen from the camera.
        renderer->AddActor(sphereAt(-2, 0, 0, 1.0, drawn));
        renderer->AddActor(sphereAt(2, 0, -30, 1.0, drawn));
        vtkCamera* camera = renderer->GetActiveCamera();
        camera->SetPosition(0, 0, 20);
        camera->SetFocalPoint(0, 0, -15);
        camera->SetViewUp(0, 1, 0);

        QImage plain = renderedImage(&view);
        const QPoint front = toPixel(view, plain, -2, 0, 1);
        const QPoint rear = toPixel(view, plain, 2, 0, -29);
        EXPECT_TRUE(near(plain.pixelColor(front), Qt::white, 8))
            << plain.pixelColor(front).name().toStdString();
        EXPECT_TRUE(near(plain.pixelColor(rear), Qt::white, 8))
            << plain.pixelColor(rear).name().toStdString();

        view.setFog(true);
        QImage fogged = renderedImage(&view);
        EXPECT_TRUE(near(fogged.pixelColor(front), Qt::white, 8))
            << fogged.pixelColor(front).name().toStdString();
        EXPECT_TRUE(near(fogged.pixelColor(rear), Qt::black, 8))
            << fogged.pixelColor(rear).name().toStdString();

        view.setFog(false);
        QImage clear = renderedImage(&view);
        EXPECT_TRUE(near(clear.pixelColor(rear), Qt::white, 8));
    }
}

TEST(BasicVTKView, InteractorRendersKeepTheSwitchOfTheLastDrawAndFollowTheClippingRange) {
    ShownView shown;
    BasicVTKView& view = shown.view;
    auto actor = sphereAt(0, 0, 0);
    view.getRenderer()->AddActor(actor);
    view.getRenderer()->AddActor(sphereAt(3, 2, -6));
    view.getRenderer()->ResetCamera();

    // Each row: the switch the last draw applied, then the switch set without a draw.
    const struct { bool drawn, setAfter; } cases[] = {{true, false}, {false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.drawn ? "drawn on" : "drawn off");
        view.setFog(c.drawn);
        view.display();
        const int draws = view.drawCount();
        view.setFog(c.setAfter);

        // The user zooms out and turns the scene: the interactor renders by itself, each
        // time after fitting the clipping range, and the draw does not run.
        RenderLog log(view.getRenderer(), actor);
        vtkCamera* camera = view.getRenderer()->GetActiveCamera();
        double before[3];
        camera->GetPosition(before);
        wheel(view, -3);
        drag(&view, QPoint(200, 150), QPoint(260, 170), 6);

        double after[3];
        camera->GetPosition(after);
        EXPECT_GT(std::abs(after[0] - before[0]) + std::abs(after[2] - before[2]), 0.1)
            << "the trackball camera should have turned the scene";
        EXPECT_EQ(view.drawCount(), draws);
        ASSERT_GE(log.entries.size(), 5u);
        std::set<double> nearPlanes;
        for (const RenderLog::Entry& entry : log.entries) {
            nearPlanes.insert(entry.range[0]);
            ASSERT_TRUE(entry.hasFog);
            EXPECT_EQ(entry.on, c.drawn);
            if (!c.drawn)
                continue;
            const FogDistances expected = fogFor(entry.range);
            EXPECT_FLOAT_EQ(entry.start, expected.start)
                << entry.range[0] << ".." << entry.range[1];
            EXPECT_FLOAT_EQ(entry.end, expected.end) << entry.range[0] << ".." << entry.range[1];
        }
        EXPECT_GT(nearPlanes.size(), 3u) << "the zoom should have moved the clipping range";
    }
}

TEST(BasicVTKView, AfterZoomingOutAndTurningTheFrontKeepsItsColourAndTheRearIsBlack) {
    ShownView shown;
    BasicVTKView& view = shown.view;
    vtkRenderer* renderer = view.getRenderer();
    renderer->AddActor(sphereAt(-2, 0, 0));
    renderer->AddActor(sphereAt(2, 0, -30));
    vtkCamera* camera = renderer->GetActiveCamera();
    camera->SetPosition(0, 0, 20);
    camera->SetFocalPoint(0, 0, -15);
    camera->SetViewUp(0, 1, 0);
    view.setFog(true);
    view.display();
    const int draws = view.drawCount();

    // Six wheel steps out and a drag: renders of the interactor only.
    wheel(view, -6);
    drag(&view, QPoint(200, 150), QPoint(230, 160), 6);
    ASSERT_EQ(view.drawCount(), draws);

    // The picture as the interactor's last render left it.
    const QImage image = view.grabFramebuffer();
    // Both spheres, radius 1, lie wholly in their part of the clipping range now in effect.
    const double* range = camera->GetClippingRange();
    const double radius = 1.0 / (range[1] - range[0]);
    ASSERT_LT(depthInRange(camera, -2, 0, 0) + radius, 0.3) << "front 30 %";
    ASSERT_GT(depthInRange(camera, 2, 0, -30) - radius, 0.6) << "rear 40 %";

    const QPoint front = toPixel(view, image, -2, 0, 0);
    const QPoint rear = toPixel(view, image, 2, 0, -30);
    EXPECT_TRUE(near(image.pixelColor(front), Qt::white, 8))
        << image.pixelColor(front).name().toStdString();
    EXPECT_TRUE(near(image.pixelColor(rear), Qt::black, 8))
        << image.pixelColor(rear).name().toStdString();
}

TEST(BasicVTKView, ClickTakesFocusAndWheelZooms) {
    // The view beside a text field in one window; the field holds the focus at first.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new QLineEdit;
    auto* view = new BasicVTKView;
    layout->addWidget(field);
    layout->addWidget(view, 1);
    view->initializeVTKSupport();
    vtkNew<vtkInteractorStyleSwitch> style;
    style->SetCurrentStyleToTrackballCamera();
    view->getInteractor()->SetInteractorStyle(style);
    window.resize(400, 340);
    window.show();
    ASSERT_TRUE(waitUntil([view] { return view->isValid() && view->drawCount() > 0; }));
    view->getRenderer()->AddActor(sphereAt(0, 0, 0));
    view->getRenderer()->ResetCamera();
    view->display();

    field->setFocus();
    ASSERT_EQ(window.focusWidget(), field);
    // A click as the window system delivers it (spontaneous), which is what moves the focus.
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    EXPECT_EQ(window.focusWidget(), view);

    vtkCamera* camera = view->getRenderer()->GetActiveCamera();
    const double distance = camera->GetDistance();
    QWheelEvent wheel(QPointF(200, 150), QPointF(view->mapToGlobal(QPoint(200, 150))), QPoint(),
                      QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view, &wheel);
    EXPECT_LT(camera->GetDistance(), distance);
}

TEST(BasicVTKView, KeysReachTheInteractor) {
    ShownView shown;
    BasicVTKView& view = shown.view;
    auto* style =
        vtkInteractorStyleSwitch::SafeDownCast(view.getInteractor()->GetInteractorStyle());
    ASSERT_NE(style, nullptr);
    view.setFocus();
    // The switchable style turns to the joystick camera on "j".
    QTest::keyClick(&view, Qt::Key_J);
    EXPECT_STREQ(style->GetCurrentStyle()->GetClassName(), "vtkInteractorStyleJoystickCamera");
    QTest::keyClick(&view, Qt::Key_T);
    EXPECT_STREQ(style->GetCurrentStyle()->GetClassName(), "vtkInteractorStyleTrackballCamera");
}
