#pragma once

class vtkDataSet;
class vtkPolyData;

// The bounds of the glyphs that vtkGlyph3D, with its default settings, places at a set of
// points: a copy of the glyph shape at every point, scaled by the point's scalar (its first
// component; 1 without scalars) times a factor, and not turned. Found from the extremes of
// the shape alone, one pass over the points, without building any glyph; the numbers are those
// of the filter's output, rounded to single precision as its points are.
class GlyphBounds {
public:
    // Whether the filter would place the glyphs as described: it turns glyphs along point
    // vectors and skips ghost points, which this computation does not follow.
    static bool exact(vtkDataSet* points);

    // The bounds, or the toolkit's mark for unset bounds when there is no point.
    static void compute(vtkDataSet* points, vtkPolyData* shape, double factor, double bounds[6]);
};
