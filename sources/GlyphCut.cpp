/*
 * Predicts the extent of the glyph parts that a vtkClipPolyData keeps inside a set of planes,
 * without running the filter. The constructor copies the planes, the shape's points and bounds,
 * its unique edges and the longest edge's length. `classify` tests each glyph's axis-aligned box
 * against every plane. `addKept` then adds to an Extent nothing, the box corners, or the vertices
 * with a value of at most zero together with the points where edges cross zero. Numbers are
 * rounded through float at each stored step; `vertices_` and `values_` are scratch buffers reused
 * for every glyph.
 */
#include "GlyphCut.h"

#include <vtkCellArray.h>
#include <vtkCellArrayIterator.h>
#include <vtkClipPolyData.h>
#include <vtkDataArray.h>
#include <vtkMath.h>
#include <vtkNew.h>
#include <vtkNonMergingPointLocator.h>
#include <vtkPlanes.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

namespace {

// Rounding through float makes comparisons and extents use single-precision numbers.
double asFloat(double v) {
    return static_cast<double>(static_cast<float>(v));
}

} // namespace

void GlyphCut::Extent::add(const Vec& x) {
    for (int axis = 0; axis < 3; ++axis) {
        const double v = asFloat(x[axis]);
        // The first point sets both low and high; later points only widen them.
        low[axis] = empty ? v : std::min(low[axis], v);
        high[axis] = empty ? v : std::max(high[axis], v);
    }
    empty = false;
}

void GlyphCut::Extent::write(double bounds[6]) const {
    if (empty) {
        vtkMath::UninitializeBounds(bounds);
        return;
    }
    for (int axis = 0; axis < 3; ++axis) {
        bounds[2 * axis] = low[axis];
        bounds[2 * axis + 1] = high[axis];
    }
}

// Dot product of the normal with the offset from the origin: positive on the side the normal
// points to, scaled by the normal's length.
double GlyphCut::Plane::distance(const Vec& x) const {
    return normal[0] * (x[0] - origin[0]) + normal[1] * (x[1] - origin[1]) +
           normal[2] * (x[2] - origin[2]);
}

GlyphCut::GlyphCut(vtkPolyData* shape, vtkPlanes* planes) {
    // Without planes, points or normals `planes_` stays empty, and `classify` then calls every
    // glyph of a non-empty shape Inside.
    if (planes && planes->GetPoints() && planes->GetNormals()) {
        planes_.resize(static_cast<size_t>(planes->GetNumberOfPlanes()));
        for (size_t k = 0; k < planes_.size(); ++k) {
            planes->GetPoints()->GetPoint(static_cast<vtkIdType>(k), planes_[k].origin.data());
            planes->GetNormals()->GetTuple(static_cast<vtkIdType>(k), planes_[k].normal.data());
        }
    }
    points_.resize(static_cast<size_t>(shape->GetNumberOfPoints()));
    for (size_t i = 0; i < points_.size(); ++i)
        shape->GetPoint(static_cast<vtkIdType>(i), points_[i].data());
    double b[6];
    shape->GetBounds(b);
    low_ = {b[0], b[2], b[4]};
    high_ = {b[1], b[3], b[5]};
    // Each polygon edge is stored once, smaller index first, so triangle 0,1,2 gives (0,1), (1,2),
    // (0,2), and an edge that two polygons share appears only once.
    std::set<std::pair<size_t, size_t>> unique;
    auto cells = vtk::TakeSmartPointer(shape->GetPolys()->NewIterator());
    for (cells->GoToFirstCell(); !cells->IsDoneWithTraversal(); cells->GoToNextCell()) {
        vtkIdType size = 0;
        const vtkIdType* ids = nullptr;
        cells->GetCurrentCell(size, ids);
        for (vtkIdType k = 0; k < size; ++k) {
            const auto a = static_cast<size_t>(ids[k]);
            // The modulo closes the polygon, from its last vertex back to its first.
            const auto c = static_cast<size_t>(ids[(k + 1) % size]);
            unique.insert({std::min(a, c), std::max(a, c)});
        }
    }
    edges_.assign(unique.begin(), unique.end());
    // Measured in shape units; `classify` multiplies it by the glyph's scale.
    for (const auto& [a, c] : edges_)
        longestEdge_ = std::max(longestEdge_, std::sqrt(vtkMath::Distance2BetweenPoints(
                                                  points_[a].data(), points_[c].data())));
    vertices_.resize(points_.size());
    values_.resize(points_.size());
}

void GlyphCut::glyphBox(const Vec& at, double scale, Vec& low, Vec& high) const {
    for (int axis = 0; axis < 3; ++axis) {
        // A negative scale swaps the ends: scale -2 with shape bounds -0.5 and 0.5 at 0 gives a=1
        // and b=-1, hence low -1 and high 1.
        const double a = scale * low_[axis] + at[axis];
        const double b = scale * high_[axis] + at[axis];
        low[axis] = std::min(a, b);
        high[axis] = std::max(a, b);
    }
}

void GlyphCut::mergeUnlessFacesMeet(vtkClipPolyData* filter, vtkPolyData* shape) {
    std::set<Vec> places;
    for (vtkIdType i = 0; i < shape->GetNumberOfPoints(); ++i) {
        Vec x;
        shape->GetPoint(i, x.data());
        places.insert(x);
    }
    // Fewer distinct positions than points means coincident points. Those get a non-merging
    // locator; otherwise the default one is used, and the locator is set only when its kind must
    // change.
    const bool facesMeet = static_cast<vtkIdType>(places.size()) < shape->GetNumberOfPoints();
    const bool merging = !vtkNonMergingPointLocator::SafeDownCast(filter->GetLocator());
    if (facesMeet && merging)
        filter->SetLocator(vtkNew<vtkNonMergingPointLocator>());
    else if (!facesMeet && !merging)
        filter->SetLocator(nullptr); // the filter makes its default locator, which merges
}

GlyphCut::Kind GlyphCut::classify(const Vec& at, double scale) const {
    if (points_.empty())
        return Kind::Outside;
    Vec low, high;
    glyphBox(at, scale, low, high);
    // Each plane's distances over the glyph's box: from its nearest to its farthest corner.
    int crossing = 0;
    double secondLargest = std::numeric_limits<double>::lowest();
    double largest = std::numeric_limits<double>::lowest();
    for (const Plane& plane : planes_) {
        Vec nearest, farthest;
        for (int axis = 0; axis < 3; ++axis) {
            // Per axis this picks the box corner with the smallest distance to the plane and the
            // one with the largest.
            const bool up = plane.normal[axis] >= 0;
            nearest[axis] = up ? low[axis] : high[axis];
            farthest[axis] = up ? high[axis] : low[axis];
        }
        // The whole box lies beyond this plane.
        if (plane.distance(nearest) > 0)
            return Kind::Outside;
        const double far = plane.distance(farthest);
        crossing += far > 0;
        if (far > largest) {
            secondLargest = largest;
            largest = far;
        } else {
            secondLargest = std::max(secondLargest, far);
        }
    }
    // No plane reaches into the box, so the whole glyph is kept.
    if (crossing == 0)
        return Kind::Inside;
    // The inner end of an edge that one plane cuts lies within an edge's length of it; there that
    // plane gives the largest distance when every other plane lies farther off.
    if (crossing == 1 && secondLargest <= -std::abs(scale) * longestEdge_ * 1.001)
        return Kind::OnePlane;
    // OnePlane and Several are handled alike by `addKept`; the distinction is left for callers.
    // Example: scale 2 and longest edge 0.5 give a threshold of -1.001, so a second distance of -3
    // yields OnePlane.
    return Kind::Several;
}

double GlyphCut::value(const Vec& x) const {
    double largest = std::numeric_limits<double>::lowest();
    for (const Plane& plane : planes_)
        largest = std::max(largest, plane.distance(x));
    // The largest plane distance; at most zero means the point lies inside every plane.
    return asFloat(largest); // the filter keeps it in a float array
}

void GlyphCut::addKept(const Vec& at, double scale, Kind kind, Extent& kept) {
    switch (kind) {
    case Kind::Outside:
        return;
    case Kind::Inside: {
        Vec low, high;
        glyphBox(at, scale, low, high);
        // For a wholly kept glyph the box corners bound it, with no per-vertex work.
        kept.add(low);
        kept.add(high);
        return;
    }
    case Kind::OnePlane:
    case Kind::Several:
        break;
    }
    for (size_t k = 0; k < points_.size(); ++k) {
        for (int axis = 0; axis < 3; ++axis)
            vertices_[k][axis] = asFloat(scale * points_[k][axis] + at[axis]);
        values_[k] = value(vertices_[k]);
        if (values_[k] <= 0)
            kept.add(vertices_[k]);
    }
    for (const auto& [a, b] : edges_) {
        const double va = values_[a], vb = values_[b];
        // Only edges whose ends fall on opposite sides of zero cross the cut.
        if ((va <= 0) == (vb <= 0))
            continue;
        const Vec& xa = vertices_[a];
        const Vec& xb = vertices_[b];
        // Linear interpolation to the zero of the value: va 0.2 and vb -0.6 give t 0.25, a quarter
        // of the way from xa to xb.
        const double t = va / (va - vb);
        kept.add({xa[0] + t * (xb[0] - xa[0]), xa[1] + t * (xb[1] - xa[1]),
                  xa[2] + t * (xb[2] - xa[2])});
    }
}
