#pragma once

class vtkActor;
class vtkRenderer;

namespace platform {

// Linear depth fog for the props of a renderer. The OpenGL core profile has no fixed-function
// fog, so each actor's fragment shader gets a fog stage, driven by uniforms: geometry nearer to
// the eye than `start` keeps its colour, geometry beyond `end` is drawn in black, and between
// the two the colour fades linearly. The distance is the fragment's depth along the viewing
// direction (perspective projection). The settings hold for every render until changed.
class LinearFog {
public:
    // Fog on, with the given distances, for every actor the renderer holds now.
    static void enable(vtkRenderer* renderer, float start, float end);
    // Fog off for every actor the renderer holds now.
    static void disable(vtkRenderer* renderer);

    // The fog an actor is drawn with; false when the actor has no fog stage.
    static bool settings(vtkActor* actor, bool* on, float* start, float* end);

private:
    static void apply(vtkRenderer* renderer, bool on, float start, float end);
};

} // namespace platform
