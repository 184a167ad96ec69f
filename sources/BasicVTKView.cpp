#include "BasicVTKView.h"

#include "LinearFog.h"

#include <QVTKInteractor.h>
#include <vtkCamera.h>
#include <vtkCommand.h>
#include <vtkGenericOpenGLRenderWindow.h>
#include <vtkRenderer.h>

#include <QTimer>

BasicVTKView::BasicVTKView(QWidget* parent) : QVTKOpenGLNativeWidget(parent) {
    // A click gives the view the keyboard focus, so keys reach the interactor.
    setFocusPolicy(Qt::StrongFocus);
}

BasicVTKView::~BasicVTKView() {
    cleanUpVTKSupport();
}

void BasicVTKView::initializeVTKSupport() {
    auto newRenderer = vtkSmartPointer<vtkRenderer>::New();
    auto window = vtkSmartPointer<vtkGenericOpenGLRenderWindow>::New();
    auto newInteractor = vtkSmartPointer<QVTKInteractor>::New();
    // Multisampling multiplies the fragment work of every draw (on a software rasteriser, the
    // whole cost of a frame); a screen-space pass smooths the edges instead.
    window->SetMultiSamples(0);
    newRenderer->UseFXAAOn();
    window->AddRenderer(newRenderer);
    newInteractor->SetRenderWindow(window);
    setVTKRenderWindow(window);
    setRenderer(newRenderer);
    interactor = newInteractor;
    // The render window is bound to this view's OpenGL context at the first draw.
}

void BasicVTKView::cleanUpVTKSupport() {
    vtkSmartPointer<vtkRenderer> r = getRenderer();
    vtkSmartPointer<vtkGenericOpenGLRenderWindow> w = getVTKRenderWindow();
    if (!r && !w && !interactor)
        return;
    setRenderer(nullptr);
    setVTKRenderWindow(nullptr);
    interactor = nullptr;
    if (w) {
        // The widget lets go of the window's OpenGL resources while its context is current.
        if (renderWindow() == w)
            setRenderWindow(static_cast<vtkGenericOpenGLRenderWindow*>(nullptr));
        w->SetInteractor(nullptr);
    }
}

void BasicVTKView::setRenderer(vtkRenderer* newRenderer) {
    if (renderer && renderStartObserver)
        renderer->RemoveObserver(renderStartObserver);
    renderStartObserver = 0;
    renderer = newRenderer;
    // The interactor and the widgets render the window by themselves, after moving the camera
    // and fitting its clipping range; the fog must follow that range at each of those renders.
    // The renderer announces a render before it loads the camera and draws any prop.
    if (renderer)
        renderStartObserver =
            renderer->AddObserver(vtkCommand::StartEvent, this, &BasicVTKView::applyFog);
}

void BasicVTKView::setVTKRenderWindow(vtkGenericOpenGLRenderWindow* window) {
    vtkRenderWindow_ = window;
}

vtkRenderWindowInteractor* BasicVTKView::getInteractor() const {
    return vtkRenderWindow_ ? vtkRenderWindow_->GetInteractor() : nullptr;
}

void BasicVTKView::setNeedsDisplay(bool needed) {
    if (!needed || drawPending)
        return;
    drawPending = true;
    QTimer::singleShot(0, this, [this] {
        if (drawPending)
            display();
    });
}

void BasicVTKView::display() {
    drawPending = false;
    drawRect();
}

void BasicVTKView::drawRect() {
    if (!renderer)
        return;
    ++draws;
    vtkRenderWindowInteractor* i = getInteractor();
    if (i && !i->GetInitialized()) {
        i->Initialize();
        // The window now draws into this view; it is mapped once the view's context exists.
        setRenderWindow(vtkRenderWindow_.Get());
        if (isValid())
            resizeGL(width(), height()); // the interactor learns the view's size
        vtkRenderWindow_->SetMapped(isValid());
        getVTKRenderWindow()->MakeCurrent();
        renderer->ResetCamera();
    }
    renderer->ResetCameraClippingRange();
    fogDrawn = fog;
    applyFog();

    if (vtkRenderWindow_ && vtkRenderWindow_->GetMapped())
        vtkRenderWindow_->Render();
}

void BasicVTKView::applyFog() {
    if (!renderer)
        return;
    if (!fogDrawn) {
        platform::LinearFog::disable(renderer);
        return;
    }
    const double* range = renderer->GetActiveCamera()->GetClippingRange();
    const float nearPlane = static_cast<float>(range[0]);
    const float farPlane = static_cast<float>(range[1]);
    const double startWeight = 1.0 - 0.7;
    const double endWeight = 1.0 - 0.4;
    platform::LinearFog::enable(renderer,
                                static_cast<float>(0.7 * nearPlane + startWeight * farPlane),
                                static_cast<float>(0.4 * nearPlane + endWeight * farPlane));
}

void BasicVTKView::initializeGL() {
    QVTKOpenGLNativeWidget::initializeGL();
    // Until now the render window had no context to draw into.
    if (vtkRenderWindow_ && renderWindow() == vtkRenderWindow_)
        vtkRenderWindow_->SetMapped(1);
    setNeedsDisplay(true);
}
