#pragma once

// The bare baselines' picture of one data set: the least toolkit pipeline that draws what a data
// set of the program draws. The file read, z stretched by a transform, the glyphs drawn as
// instances by vtkGlyph3DMapper with back-face culling, the same instances clipped by the box's
// six planes (back faces drawn, so the inside of a cut glyph shows), the points interpolated by
// Shepard's method onto the program's 30 × 38 × 6 grid and drawn as its surface, and that grid
// clipped by the box. The program's default scales (glyph 0.2, z 5) and shape (a sphere); every
// layer coloured through the program's colour table over the file's scalar range; every actor
// hidden until shown.

#include <vtkNew.h>

#include <QString>

#include <array>

class vtkActor;
class vtkAlgorithm;
class vtkClipVolume;
class vtkDataSetMapper;
class vtkGlyph3DMapper;
class vtkPlaneCollection;
class vtkPlanes;
class vtkPolyDataReader;
class vtkRenderer;
class vtkShepardMethod;
class vtkTransform;
class vtkTransformFilter;

struct BareScene {
    vtkNew<vtkPolyDataReader> reader;
    vtkNew<vtkTransform> scale;
    vtkNew<vtkTransformFilter> transform;
    vtkNew<vtkGlyph3DMapper> glyphs;
    vtkNew<vtkActor> glyphActor;
    // The box's planes, each one's normal turned inwards, as the clipped instances take them.
    vtkNew<vtkPlaneCollection> glyphPlanes;
    vtkNew<vtkGlyph3DMapper> clippedGlyphs;
    vtkNew<vtkActor> clippedGlyphActor;
    vtkNew<vtkShepardMethod> shepard;
    vtkNew<vtkDataSetMapper> volume;
    vtkNew<vtkActor> volumeActor;
    // The box as the clipped grid takes it.
    vtkNew<vtkPlanes> box;
    vtkNew<vtkClipVolume> volumeClip;
    vtkNew<vtkDataSetMapper> clippedVolume;
    vtkNew<vtkActor> clippedVolumeActor;

    // Reads the file and interpolates its points once.
    explicit BareScene(const QString& path);
    ~BareScene();

    // The four actors: glyphs, clipped glyphs, volume, clipped volume.
    std::array<vtkActor*, 4> actors() const;

    // A new sphere or cube for both glyph layers.
    void setShape(bool cube);
    void setGlyphScale(double factor);
    // Stretches z and interpolates again.
    void setZScale(double z);
    // Both clipped layers keep the inside of these planes (outward normals, as vtkPlanes has
    // them), moved in place.
    void setPlanes(vtkPlanes* planes);
    void setBox(const std::array<double, 6>& bounds);
};
