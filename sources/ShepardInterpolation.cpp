#include "ShepardInterpolation.h"

#include <vtkDataArray.h>
#include <vtkDataSet.h>
#include <vtkDoubleArray.h>
#include <vtkFloatArray.h>
#include <vtkImageData.h>
#include <vtkInformation.h>
#include <vtkInformationVector.h>
#include <vtkObjectFactory.h>
#include <vtkPointData.h>
#include <vtkPointSet.h>
#include <vtkPoints.h>
#include <vtkSMPTools.h>
#include <vtkStreamingDemandDrivenPipeline.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

vtkStandardNewMacro(ShepardInterpolation);

namespace {

// The sample grid, laid out as the toolkit lays it out: x fastest, then y, then z.
struct Grid {
    int dims[3];
    double origin[3];
    double spacing[3];
    double reach; // the maximum distance at which a point is felt

    vtkIdType rows() const { return static_cast<vtkIdType>(dims[1]) * dims[2]; }
};

// The points and their first components, read where they lie: float or double coordinates and
// values straight from their arrays, any other kind through the toolkit's thread-safe getters.
class PointValues {
public:
    PointValues(vtkDataSet* input, vtkDataArray* scalars) : input_(input), scalars_(scalars) {
        if (vtkPointSet* set = vtkPointSet::SafeDownCast(input))
            if (vtkPoints* points = set->GetPoints()) {
                vtkDataArray* coordinates = points->GetData();
                if (auto* floats = vtkFloatArray::FastDownCast(coordinates))
                    floatPoints_ = floats->GetPointer(0);
                else if (auto* doubles = vtkDoubleArray::FastDownCast(coordinates))
                    doublePoints_ = doubles->GetPointer(0);
            }
        valueStride_ = scalars->GetNumberOfComponents();
        if (auto* floats = vtkFloatArray::FastDownCast(scalars))
            floatValues_ = floats->GetPointer(0);
        else if (auto* doubles = vtkDoubleArray::FastDownCast(scalars))
            doubleValues_ = doubles->GetPointer(0);
    }

    vtkIdType size() const { return input_->GetNumberOfPoints(); }

    void point(vtkIdType id, double x[3]) const {
        if (floatPoints_) {
            const float* p = floatPoints_ + 3 * id;
            x[0] = p[0];
            x[1] = p[1];
            x[2] = p[2];
        } else if (doublePoints_) {
            const double* p = doublePoints_ + 3 * id;
            x[0] = p[0];
            x[1] = p[1];
            x[2] = p[2];
        } else {
            input_->GetPoint(id, x);
        }
    }

    double value(vtkIdType id) const {
        if (floatValues_)
            return floatValues_[id * valueStride_];
        if (doubleValues_)
            return doubleValues_[id * valueStride_];
        return scalars_->GetComponent(id, 0);
    }

private:
    vtkDataSet* input_;
    vtkDataArray* scalars_;
    const float* floatPoints_ = nullptr;
    const double* doublePoints_ = nullptr;
    const float* floatValues_ = nullptr;
    const double* doubleValues_ = nullptr;
    vtkIdType valueStride_ = 1;
};

// A grid index from a position measured in grid steps, truncated toward zero as the toolkit
// converts it. Positions beyond any grid are held at a bound first, since converting them would
// be undefined; such a point reaches no node either way.
int gridIndex(double steps) {
    const double bound = 1e9;
    if (!(steps > -bound)) // also not a number
        return -static_cast<int>(bound);
    if (steps > bound)
        return static_cast<int>(bound);
    return static_cast<int>(steps);
}

// One thread's share of the grid: every row of nodes (the nodes along x at one y and z) whose
// number, z × rows in y + y, leaves `part` when divided by `parts`, kept in arrays of its own so
// that no two threads write near each other. Dealing the rows out one by one gives every thread
// a part of every point's reach.
class RowShare {
public:
    RowShare(const Grid& grid, int part, int parts)
        : grid_(grid), part_(part), parts_(parts), values_(nodes(grid, part, parts), 0.0f),
          sums_(nodes(grid, part, parts), 0.0) {}

    // Every point, in order, added into the nodes of this share it reaches: each node's weight
    // (inverse squared distance) and weighted value summed as the toolkit sums them, a node that a
    // point lies on taking that point's value for good.
    void addPoints(const PointValues& points) {
        const vtkIdType count = points.size();
        for (vtkIdType id = 0; id < count; ++id) {
            double x[3];
            points.point(id, x);
            addPoint(x, points.value(id));
        }
    }

    // The interpolated value of every node of this share, or the null value where no point
    // reached it, written to its place in `out`.
    void finish(float nullValue, float* out) const {
        const int nx = grid_.dims[0];
        vtkIdType local = 0;
        for (vtkIdType row = part_; row < grid_.rows(); row += parts_)
            for (int i = 0; i < nx; ++i, ++local) {
                float value = values_[local];
                const double sum = sums_[local];
                if (sum >= VTK_DOUBLE_MAX)
                    ; // a point lies on the node
                else if (sum != 0.0)
                    value /= sum;
                else
                    value = nullValue;
                out[row * nx + i] = value;
            }
    }

private:
    // How many nodes the share `part` of `parts` holds.
    static vtkIdType nodes(const Grid& grid, int part, int parts) {
        return (grid.rows() - part + parts - 1) / parts * grid.dims[0];
    }

    void addPoint(const double x[3], double s) {
        int lo[3];
        int hi[3];
        for (int axis = 0; axis < 3; ++axis) {
            const double origin = grid_.origin[axis];
            const double spacing = grid_.spacing[axis];
            lo[axis] = std::max(gridIndex(((x[axis] - grid_.reach) - origin) / spacing), 0);
            hi[axis] = std::min(gridIndex(((x[axis] + grid_.reach) - origin) / spacing),
                                grid_.dims[axis] - 1);
            if (lo[axis] > hi[axis])
                return;
        }
        const int nx = grid_.dims[0];
        const int ny = grid_.dims[1];
        for (int k = lo[2]; k <= hi[2]; ++k) {
            const double z = grid_.origin[2] + grid_.spacing[2] * k;
            const double dz2 = (x[2] - z) * (x[2] - z);
            // The first row of this share in reach, and where this share keeps it.
            const int skip = ((part_ - (k * ny + lo[1]) % parts_) + parts_) % parts_;
            const int j0 = lo[1] + skip;
            vtkIdType local = static_cast<vtkIdType>((k * ny + j0 - part_) / parts_) * nx;
            for (int j = j0; j <= hi[1]; j += parts_, local += nx) {
                const double y = grid_.origin[1] + grid_.spacing[1] * j;
                const double dy2 = (x[1] - y) * (x[1] - y);
                addToRow(x[0], dy2, dz2, s, lo[0], hi[0], values_.data() + local,
                         sums_.data() + local);
            }
        }
    }

    // The point at x-coordinate `px`, its value `s`, added into nodes `lo` to `hi` of a row whose
    // nodes lie at squared distances `dy2` along y and `dz2` along z from it.
    void addToRow(double px, double dy2, double dz2, double s, int lo, int hi, float* values,
                  double* sums) const {
        const double origin = grid_.origin[0];
        const double spacing = grid_.spacing[0];
        int i = lo;
#ifdef __SSE2__
        // Two nodes at a time, each by the same operations as alone. A pair with a node that a
        // point lies on, or that one has taken already, goes one node at a time.
        const __m128d originPair = _mm_set1_pd(origin);
        const __m128d spacingPair = _mm_set1_pd(spacing);
        const __m128d pxPair = _mm_set1_pd(px);
        const __m128d dy2Pair = _mm_set1_pd(dy2);
        const __m128d dz2Pair = _mm_set1_pd(dz2);
        const __m128d sPair = _mm_set1_pd(s);
        const __m128d zero = _mm_setzero_pd();
        const __m128d one = _mm_set1_pd(1.0);
        const __m128d taken = _mm_set1_pd(VTK_DOUBLE_MAX);
        for (; i < hi; i += 2) {
            const __m128d xi = _mm_add_pd(
                originPair, _mm_mul_pd(spacingPair, _mm_set_pd(double(i + 1), double(i))));
            const __m128d d = _mm_sub_pd(pxPair, xi);
            const __m128d distance2 = _mm_add_pd(_mm_add_pd(_mm_mul_pd(d, d), dy2Pair), dz2Pair);
            const __m128d sum = _mm_loadu_pd(sums + i);
            const __m128d special =
                _mm_or_pd(_mm_cmpeq_pd(distance2, zero), _mm_cmpnlt_pd(sum, taken));
            if (_mm_movemask_pd(special) != 0) {
                for (int n = i; n <= i + 1; ++n) {
                    const double xn = origin + spacing * n;
                    addToNode((px - xn) * (px - xn) + dy2 + dz2, s, sums[n], values[n]);
                }
                continue;
            }
            _mm_storeu_pd(sums + i, _mm_add_pd(sum, _mm_div_pd(one, distance2)));
            auto* valuePair = reinterpret_cast<__m128i*>(values + i);
            const __m128d value = _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(valuePair)));
            const __m128 added = _mm_cvtpd_ps(_mm_add_pd(value, _mm_div_pd(sPair, distance2)));
            _mm_storel_epi64(valuePair, _mm_castps_si128(added));
        }
#endif
        for (; i <= hi; ++i) {
            const double xi = origin + spacing * i;
            addToNode((px - xi) * (px - xi) + dy2 + dz2, s, sums[i], values[i]);
        }
    }

    // One node: a point on it gives it the point's value for good; any other point adds its
    // weight, and its weighted value, unless the node is taken.
    static void addToNode(double distance2, double s, double& sum, float& value) {
        if (distance2 == 0.0) {
            sum = VTK_DOUBLE_MAX;
            value = static_cast<float>(s);
        } else if (sum < VTK_DOUBLE_MAX) {
            sum += 1.0 / distance2;
            value += s / distance2;
        }
    }

    const Grid& grid_;
    const int part_;
    const int parts_;
    std::vector<float> values_;
    std::vector<double> sums_;
};

// Every share summed on a thread of its own (the first on the calling thread, and any the system
// refuses a thread there too), then written out.
void interpolate(const Grid& grid, const PointValues& points, int threads, float nullValue,
                 float* out) {
    const int parts = static_cast<int>(std::min<vtkIdType>(std::max(threads, 1), grid.rows()));
    std::vector<RowShare> shares;
    shares.reserve(static_cast<size_t>(parts));
    for (int part = 0; part < parts; ++part)
        shares.emplace_back(grid, part, parts);
    // Room for every worker before the first starts: a list that had to grow, and failed to,
    // would leave the threads already started unjoined.
    std::vector<std::thread> workers;
    workers.reserve(static_cast<size_t>(parts - 1));
    for (int part = 1; part < parts; ++part) {
        RowShare& share = shares[static_cast<size_t>(part)];
        try {
            workers.emplace_back([&share, &points] { share.addPoints(points); });
        } catch (const std::system_error&) {
            share.addPoints(points);
        }
    }
    shares.front().addPoints(points);
    for (std::thread& worker : workers)
        worker.join();
    for (const RowShare& share : shares)
        share.finish(nullValue, out);
}

int threadsToUse(int asked) {
    if (asked > 0)
        return asked;
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

} // namespace

int ShepardInterpolation::RequestData(vtkInformation* request, vtkInformationVector** inputs,
                                      vtkInformationVector* outputs) {
    vtkDataSet* input = vtkDataSet::GetData(inputs[0], 0);
    vtkDataArray* scalars = input ? input->GetPointData()->GetScalars() : nullptr;
    const bool valued = input && input->GetNumberOfPoints() > 0 && scalars;
    if (!valued || PowerParameter != 2.0) {
        // The toolkit's own filter, on one core (its parallel loops are too small to pay): it
        // reports missing points or scalars, and computes other powers.
        int result = 0;
        vtkSMPTools::LocalScope(vtkSMPTools::Config{std::string("Sequential")}, [&] {
            result = vtkShepardMethod::RequestData(request, inputs, outputs);
        });
        // For points without values the toolkit's grid holds no values: no grid at all.
        if (!valued)
            vtkImageData::GetData(outputs, 0)->Initialize();
        return result;
    }

    vtkInformation* outInfo = outputs->GetInformationObject(0);
    vtkImageData* output = vtkImageData::GetData(outInfo);
    output->SetExtent(outInfo->Get(vtkStreamingDemandDrivenPipeline::WHOLE_EXTENT()));
    output->AllocateScalars(outInfo);
    auto* values = vtkFloatArray::FastDownCast(output->GetPointData()->GetScalars());
    values->SetName(scalars->GetName());

    Grid grid{};
    std::copy(SampleDimensions, SampleDimensions + 3, grid.dims);
    grid.reach = ComputeModelBounds(grid.origin, grid.spacing);
    outInfo->Set(vtkDataObject::ORIGIN(), grid.origin, 3);
    outInfo->Set(vtkDataObject::SPACING(), grid.spacing, 3);

    interpolate(grid, PointValues(input, scalars), threadsToUse(threads_),
                static_cast<float>(NullValue), values->GetPointer(0));
    return 1;
}
