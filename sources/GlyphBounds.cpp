#include "GlyphBounds.h"

#include <vtkDataArray.h>
#include <vtkDataSet.h>
#include <vtkDataSetAttributes.h>
#include <vtkMath.h>
#include <vtkPointData.h>
#include <vtkPolyData.h>

#include <algorithm>
#include <limits>

bool GlyphBounds::exact(vtkDataSet* points) {
    vtkPointData* data = points->GetPointData();
    return data->GetVectors() == nullptr &&
           data->GetArray(vtkDataSetAttributes::GhostArrayName()) == nullptr;
}

void GlyphBounds::compute(vtkDataSet* points, vtkPolyData* shape, double factor, double bounds[6]) {
    const vtkIdType count = points->GetNumberOfPoints();
    double shapeBounds[6];
    shape->GetBounds(shapeBounds);
    if (count < 1 || shape->GetNumberOfPoints() < 1) {
        vtkMath::UninitializeBounds(bounds);
        return;
    }
    for (int axis = 0; axis < 3; ++axis) {
        bounds[2 * axis] = std::numeric_limits<double>::max();
        bounds[2 * axis + 1] = std::numeric_limits<double>::lowest();
    }
    vtkDataArray* scalars = points->GetPointData()->GetScalars();
    for (vtkIdType i = 0; i < count; ++i) {
        double scale = (scalars ? scalars->GetComponent(i, 0) : 1.0) * factor;
        if (scale == 0.0)
            scale = 1.0e-10; // as the filter does, so that no glyph collapses
        double x[3];
        points->GetPoint(i, x);
        for (int axis = 0; axis < 3; ++axis) {
            // Each glyph point is the shape point scaled, then moved to the point, in double
            // precision and stored as a float: monotonic in the shape coordinate, so the
            // extremes of the shape give the extremes of the glyph.
            const float a = static_cast<float>(scale * shapeBounds[2 * axis] + x[axis]);
            const float b = static_cast<float>(scale * shapeBounds[2 * axis + 1] + x[axis]);
            bounds[2 * axis] = std::min(bounds[2 * axis], static_cast<double>(std::min(a, b)));
            bounds[2 * axis + 1] =
                std::max(bounds[2 * axis + 1], static_cast<double>(std::max(a, b)));
        }
    }
}
