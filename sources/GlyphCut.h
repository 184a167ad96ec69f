#pragma once

#include <array>
#include <cstddef>
#include <utility>
#include <vector>

class vtkClipPolyData;
class vtkPlanes;
class vtkPolyData;

// How vtkClipPolyData, keeping the inside of a set of planes (outward normals, inside out), cuts
// the glyphs vtkGlyph3D builds of one shape: a copy of the shape at a point, scaled by a factor.
// The filter takes, at every glyph vertex, the largest signed distance to the planes and cuts
// each edge where that value, interpolated along the edge, crosses zero. Where one plane gives
// that value at both ends of every edge it cuts, its cut is the plane's own; where two planes
// meet on a glyph, it is not (the filter rounds the box's edges and corners off). Faces that share
// their corners or have each their own points (as a cube's, each with its face's normal) are cut
// alike: the cut follows the places of the points alone.
class GlyphCut {
public:
    enum class Kind {
        Outside,  // nothing kept
        Inside,   // kept whole
        OnePlane, // cut exactly by one plane, as clipping planes on the graphics card cut it
        Several,  // cut where planes meet: only the filter gives its picture
    };

    using Vec = std::array<double, 3>;

    // The box that holds what is kept; empty until something is added.
    struct Extent {
        Vec low, high;
        bool empty = true;
        void add(const Vec& x);
        void write(double bounds[6]) const;
    };

    GlyphCut(vtkPolyData* shape, vtkPlanes* planes);

    // Has the clip filter merge the points it makes only for a shape no two of whose points lie
    // at one place. Where faces meet with points of their own (a cube's corners, each with its
    // face's normal), a merged point would keep the normal of one face only; where they share
    // their points (a sphere's), merging changes nothing of the picture and keeps the output
    // small.
    static void mergeUnlessFacesMeet(vtkClipPolyData* filter, vtkPolyData* shape);

    Kind classify(const Vec& at, double scale) const;

    // Grows `kept` by what the filter keeps of the glyph: its vertices inside and the points
    // where the cut crosses its edges, as floats as the filters store them.
    // `kind` is what `classify` gives for that glyph.
    void addKept(const Vec& at, double scale, Kind kind, Extent& kept);

private:
    struct Plane {
        Vec origin, normal;
        double distance(const Vec& x) const;
    };
    void glyphBox(const Vec& at, double scale, Vec& low, Vec& high) const;
    double value(const Vec& x) const;

    std::vector<Plane> planes_;
    std::vector<Vec> points_;
    std::vector<std::pair<std::size_t, std::size_t>> edges_;
    Vec low_{}, high_{};
    double longestEdge_ = 0;
    std::vector<Vec> vertices_;
    std::vector<double> values_;
};
