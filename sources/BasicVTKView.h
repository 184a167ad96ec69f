#pragma once

#include <QVTKOpenGLNativeWidget.h>

#include <vtkGenericOpenGLRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>

// The document window's 3-D view: one renderer in one render window, driven by one interactor
// that turns the mouse, wheel and keys into camera and widget motion. Its draw fits the camera's
// clipping range to the scene and switches depth cueing on or off before the scene is rendered.
// Every render of the renderer, the draw's or one the interactor or a widget starts, draws the
// fog at the distances of the clipping range that render uses.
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

    // Depth cueing; the change shows from the next draw on.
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
    // Writes the fog for the active camera's clipping range as it is now, switched as the last
    // draw left it, into every actor the renderer holds.
    void applyFog();

    vtkSmartPointer<vtkRenderer> renderer;
    vtkSmartPointer<vtkGenericOpenGLRenderWindow> vtkRenderWindow_;
    vtkSmartPointer<vtkRenderWindowInteractor> interactor;
    bool fog = false;
    // The switch as the last draw applied it; the renders in between keep it.
    bool fogDrawn = false;
    // The renderer's observer that applies the fog as each of its renders starts.
    unsigned long renderStartObserver = 0;
    bool drawPending = false;
    int draws = 0;
};
