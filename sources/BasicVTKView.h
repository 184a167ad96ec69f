#pragma once

#include <QVTKOpenGLNativeWidget.h>

#include <vtkGenericOpenGLRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>

// The document window's 3-D view: one renderer in one render window, driven by one interactor
// that turns the mouse, wheel and keys into camera and widget motion. Its draw fits the camera's
// clipping range to the scene and applies depth cueing before the scene is rendered.
class BasicVTKView : public QVTKOpenGLNativeWidget {
    Q_OBJECT
public:
    explicit BasicVTKView(QWidget* parent = nullptr);
    ~BasicVTKView() override;

    // Creates and connects the renderer, the render window and the interactor.
    void initializeVTKSupport();
    // Lets the three go and forgets them; a second call finds nothing to release.
    void cleanUpVTKSupport();

    vtkRenderer* getRenderer() const { return renderer; }
    void setRenderer(vtkRenderer* newRenderer);
    vtkGenericOpenGLRenderWindow* getVTKRenderWindow() const { return vtkRenderWindow_; }
    void setVTKRenderWindow(vtkGenericOpenGLRenderWindow* window);
    // The render window's interactor, or none while the view has no render window.
    vtkRenderWindowInteractor* getInteractor() const;

    // Depth cueing; the change shows at the next draw.
    void setFog(bool on) { fog = on; }
    bool getFog() const { return fog; }

    // Asks for a draw. Requests made before the draw runs are served by that one draw.
    void setNeedsDisplay(bool needed);
    bool needsDisplay() const { return drawPending; }
    // Draws at once.
    void display();
    // The draw: the first time, initialise the interactor and frame the scene; every time, fit
    // the clipping range, apply or remove the fog, then render.
    void drawRect();

    // How many times the draw has run (the first-draw step runs once per interactor).
    int drawCount() const { return draws; }

protected:
    void initializeGL() override;

private:
    vtkSmartPointer<vtkRenderer> renderer;
    vtkSmartPointer<vtkGenericOpenGLRenderWindow> vtkRenderWindow_;
    vtkSmartPointer<vtkRenderWindowInteractor> interactor;
    bool fog = false;
    bool drawPending = false;
    int draws = 0;
};
