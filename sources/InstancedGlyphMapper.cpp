/*
 * Makes the instancing mapper size glyphs by scalar magnitude, as vtkGlyph3D does. Its bounds
 * query brings both inputs up to date and then asks GlyphBounds for the box of the glyphs. That
 * box is computed again only when the mapper, the points or the shape has a newer modification
 * time than the one stored with the last result.
 */
#include "InstancedGlyphMapper.h"

#include "GlyphBounds.h"

#include <vtkAlgorithmOutput.h>
#include <vtkDataSet.h>
#include <vtkDataSetAttributes.h>
#include <vtkMath.h>
#include <vtkObjectFactory.h>
#include <vtkPolyData.h>

#include <algorithm>

vtkStandardNewMacro(InstancedGlyphMapper);

InstancedGlyphMapper::InstancedGlyphMapper() {
    SetScaleArray(vtkDataSetAttributes::SCALARS);
    SetScaleModeToScaleByMagnitude();
    ScalingOn();
}

double* InstancedGlyphMapper::GetBounds() {
    vtkDataSet* input = nullptr;
    vtkPolyData* shape = nullptr;
    if (GetNumberOfInputConnections(0) > 0 && GetNumberOfInputConnections(1) > 0) {
        GetInputAlgorithm(0, 0)->Update(GetInputConnection(0, 0)->GetIndex());
        GetInputAlgorithm(1, 0)->Update(GetInputConnection(1, 0)->GetIndex());
        input = vtkDataSet::SafeDownCast(GetInputDataObject(0, 0));
        shape = GetSource(0);
    }
    // Without points or a shape the bounds are marked uninitialized, and the stored time is reset
    // so that the first call with both inputs present computes afresh.
    if (!input || !shape) {
        vtkMath::UninitializeBounds(Bounds);
        boundsTime = 0;
        return Bounds;
    }
    // The glyphs change with the points, the shape and the scale factor.
    const vtkMTimeType time = std::max({GetMTime(), input->GetMTime(), shape->GetMTime()});
    if (time != boundsTime) {
        GlyphBounds::compute(input, shape, GetScaleFactor(), Bounds);
        boundsTime = time;
    }
    return Bounds;
}
