#pragma once

#include "InstancedGlyphMapper.h"

#include <vtkClipPolyData.h>
#include <vtkGlyph3D.h>
#include <vtkMapper.h>
#include <vtkNew.h>
#include <vtkPlaneCollection.h>
#include <vtkPlanes.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkSmartPointer.h>

#include <vector>

class vtkAlgorithmOutput;

// Draws the glyphs of its input points (a copy of one shape at every point, scaled by the point's
// scalar times the scale factor) cut to the inside of a set of planes, in the picture that
// vtkGlyph3D followed by vtkClipPolyData (inside out, the points where faces meet not merged, so
// that every face keeps its own normals) gives, with as little work on the processor as that
// picture allows: the glyphs the planes keep whole, or cut by one plane only, are drawn as
// instances of the shape on the graphics card, cut there by the planes turned into clipping
// planes; only the glyphs where planes meet (along the box's edges and corners, where the clip
// filter's cut is not the planes' own) are built and cut on the processor.
// A glyph the planes keep whole looks as the unclipped glyphs draw it, its faces turned away from
// the eye culled; a cut glyph shows its inside, the faces turned away drawn too.
// The planes are read again at each render and bounds request after they changed. Its bounds are
// those of the clip filter's output.
class ClippedGlyphMapper : public vtkMapper {
public:
    static ClippedGlyphMapper* New();
    vtkTypeMacro(ClippedGlyphMapper, vtkMapper)

        // The planes whose inside is kept.
        void SetClipFunction(vtkPlanes* planes);
    vtkPlanes* GetClipFunction() const { return clipFunction; }
    // The glyph shape.
    void SetShapeConnection(vtkAlgorithmOutput* shape);
    void SetScaleFactor(double factor);
    double GetScaleFactor() const { return scaleFactor; }

    // The glyphs drawn as instances (the ones the planes cut away wholly among them) and the ones
    // cut on the processor, as of the last render or bounds request.
    vtkIdType GetNumberOfInstancedGlyphs() const { return instancedPoints->GetNumberOfPoints(); }
    vtkIdType GetNumberOfCutGlyphs() const { return cutPoints->GetNumberOfPoints(); }

    void Render(vtkRenderer* renderer, vtkActor* actor) override;
    double* GetBounds() override;
    void GetBounds(double bounds[6]) override { vtkAbstractMapper3D::GetBounds(bounds); }
    void ReleaseGraphicsResources(vtkWindow* window) override;

    ClippedGlyphMapper(const ClippedGlyphMapper&) = delete;
    ClippedGlyphMapper& operator=(const ClippedGlyphMapper&) = delete;

protected:
    ClippedGlyphMapper();
    ~ClippedGlyphMapper() override = default;

private:
    vtkMTimeType planesTime() const;
    // Sorts the glyphs into instanced, cut and dropped, and finds the bounds, when the points,
    // the shape, the factor or the planes changed.
    void update();
    // Moves the clipping planes onto the clip function's, in place: a new set of planes would
    // count as a change of the instances' mapper and rebuild every instance.
    void followClipFunction();
    void shareColouring(vtkMapper* part);
    void renderInstances(vtkRenderer* renderer, vtkActor* actor);

    vtkSmartPointer<vtkPlanes> clipFunction;
    double scaleFactor = 1.0;
    vtkNew<vtkPolyData> instancedPoints;
    vtkNew<InstancedGlyphMapper> instances;
    // The instances a plane cuts open, drawn again with only their faces turned away, so that
    // their inside shows through the cut.
    vtkNew<vtkPolyData> openedPoints;
    vtkNew<InstancedGlyphMapper> openedInstances;
    vtkNew<vtkPlaneCollection> clippingPlanes;
    vtkNew<vtkPolyData> cutPoints;
    vtkNew<vtkGlyph3D> cutGlyphs;
    vtkNew<vtkClipPolyData> cut;
    vtkNew<vtkPolyDataMapper> cutMapper;
    // The points each part was last copied from.
    std::vector<vtkIdType> instancedIds;
    std::vector<vtkIdType> openedIds;
    std::vector<vtkIdType> cutIds;
    vtkMTimeType inputTime = 0;
    vtkMTimeType updateTime = 0;
    vtkMTimeType followedTime = 0;
};
