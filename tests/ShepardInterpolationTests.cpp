// The interpolation on every core against the toolkit's own filter run on one: the same grid to
// the last bit, for any number of threads, on the point sets that matter.
#include "ShepardInterpolation.h"

#include <vtkCellArray.h>
#include <vtkDoubleArray.h>
#include <vtkFloatArray.h>
#include <vtkImageData.h>
#include <vtkIntArray.h>
#include <vtkMinimalStandardRandomSequence.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSMPTools.h>
#include <vtkShepardMethod.h>
#include <vtkSmartPointer.h>

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Point {
    double x, y, z, value;
};

enum class Storage { floats, doubles, integers };

// Points with values as the reader gives them (float coordinates and values) or stored otherwise.
vtkSmartPointer<vtkPolyData> pointSet(const std::vector<Point>& points,
                                      Storage storage = Storage::floats) {
    // vtkPoints stores floats by default, so only Storage::doubles changes the coordinate type;
    // Storage::integers keeps float coordinates and changes only the value array.
    vtkNew<vtkPoints> coordinates;
    if (storage == Storage::doubles)
        coordinates->SetDataTypeToDouble();
    vtkSmartPointer<vtkDataArray> values;
    if (storage == Storage::floats)
        values = vtkSmartPointer<vtkFloatArray>::New();
    else if (storage == Storage::doubles)
        values = vtkSmartPointer<vtkDoubleArray>::New();
    else
        values = vtkSmartPointer<vtkIntArray>::New();
    // The output grid is expected to carry this same array name, as checked in the thread loop
    // below.
    values->SetName("values");
    vtkNew<vtkCellArray> vertices;
    // Coordinates, values and vertices are appended in the same loop, so point i, value i and the
    // one-point vertex cell holding id i always stay aligned.
    for (const Point& p : points) {
        const vtkIdType id = coordinates->InsertNextPoint(p.x, p.y, p.z);
        values->InsertNextTuple1(p.value);
        vertices->InsertNextCell(1, &id);
    }
    auto data = vtkSmartPointer<vtkPolyData>::New();
    data->SetPoints(coordinates);
    data->SetVerts(vertices);
    data->GetPointData()->SetScalars(values);
    return data;
}

// `count` points spread evenly at random through the box, with values from 1.1 to 14.3.
std::vector<Point> spread(int count, const std::array<double, 6>& box, int seed = 7) {
    // A fixed seed makes the points identical on every call, so the reference filter and each
    // threaded run see the same input.
    vtkNew<vtkMinimalStandardRandomSequence> random;
    random->SetSeed(seed);
    // GetRangeValue reads the current number without advancing the sequence; Next then moves on,
    // so each call draws a fresh number in the order x, y, z, value.
    auto next = [&](double low, double high) {
        const double value = random->GetRangeValue(low, high);
        random->Next();
        return value;
    };
    std::vector<Point> points;
    for (int i = 0; i < count; ++i) {
        const double x = next(box[0], box[1]);
        const double y = next(box[2], box[3]);
        const double z = next(box[4], box[5]);
        points.push_back({x, y, z, next(1.1, 14.3)});
    }
    return points;
}

// The points are built by a factory, so each test instance makes its own poly data only when it
// runs.
struct Case {
    std::string name;
    std::function<vtkSmartPointer<vtkPolyData>()> points;
    // Bounds of the grid; none: the filter fits them around the points itself.
    std::optional<std::array<double, 6>> bounds;
};

// The program's grid: 30 × 38 × 6 samples. Over 0..29, 0..37, 0..5 its nodes lie on whole numbers.
const std::array<double, 6> wholeNodes{0, 29, 0, 37, 0, 5};

std::vector<Case> cases() {
    return {
        {"points spread through the grid", [] { return pointSet(spread(3000, wholeNodes)); },
         wholeNodes},
        {"the grid fitted around the points", [] { return pointSet(spread(500, wholeNodes)); },
         std::nullopt},
        {"points outside the grid",
         [] {
             // The box reaches far past the grid on every axis, and the two extreme points lie far
             // outside it.
             std::vector<Point> points = spread(800, {-40, 70, -50, 90, -20, 25}, 11);
             points.push_back({1e6, 1e6, 1e6, 3});
             points.push_back({-1e6, 5, 2, 4});
             return pointSet(points);
         },
         wholeNodes},
        {"points on grid nodes, then off them and on them again",
         [] {
             std::vector<Point> points = spread(200, wholeNodes, 3);
             // Each of these 40 points sits exactly on a node: for example, i = 35 gives (5, 35,
             // 5) with value 37.
             for (int i = 0; i < 40; ++i)
                 points.push_back({double(i % 30), double(i % 38), double(i % 6), 2.0 + i});
             std::vector<Point> more = spread(200, wholeNodes, 5);
             points.insert(points.end(), more.begin(), more.end());
             points.push_back({3, 4, 5, 9.5}); // a node taken before, with another value
             return pointSet(points);
         },
         wholeNodes},
        {"one point",
         [] {
             return pointSet({{12.3, 20.7, 2.2, 5}});
         },
         wholeNodes},
        {"many points at one place",
         [] {
             // 300 points share one place off the nodes; the 3 that follow share node (7, 8, 1)
             // with values 4, 5 and 6.
             std::vector<Point> points;
             for (int i = 0; i < 300; ++i)
                 points.push_back({10.25, 17.5, 3.125, 1.5 + 0.01 * i});
             for (int i = 0; i < 3; ++i)
                 points.push_back({7, 8, 1, 4.0 + i});
             return pointSet(points);
         },
         wholeNodes},
        {"a stretched survey",
         [] {
             // The bounds sit just inside the box, so node spacing is not whole: along x it is
             // (29.98 − 0.01) / 29 ≈ 1.0334, and along z it is (24.97 − 0.03) / 5 = 4.988.
             return pointSet(spread(4000, {0, 30, 0, 38, 0, 25}, 13));
         },
         std::array<double, 6>{0.01, 29.98, 0.02, 37.99, 0.03, 24.97}},
        {"double coordinates and values",
         [] { return pointSet(spread(1000, wholeNodes, 17), Storage::doubles); }, wholeNodes},
        {"integer values", [] { return pointSet(spread(1000, wholeNodes, 19), Storage::integers); },
         wholeNodes},
    };
}

// Both filters get the same input, dimensions and optional bounds, so only their implementations
// differ; without bounds each filter fits its own, and the test compares them.
template <class Filter> vtkSmartPointer<Filter> configured(const Case& c, vtkPolyData* points) {
    auto filter = vtkSmartPointer<Filter>::New();
    filter->SetInputData(points);
    filter->SetSampleDimensions(30, 38, 6);
    if (c.bounds)
        filter->SetModelBounds(c.bounds->data());
    return filter;
}

class ShepardAgainstToolkit : public testing::TestWithParam<Case> {};

TEST_P(ShepardAgainstToolkit, SameGridToTheLastBitForAnyNumberOfThreads) {
    const Case& c = GetParam();
    vtkSmartPointer<vtkPolyData> points = c.points();
    auto reference = configured<vtkShepardMethod>(c, points);
    // The Sequential backend is set only inside this local scope, so the toolkit filter runs on
    // one thread whatever backend is configured globally.
    vtkSMPTools::LocalScope(vtkSMPTools::Config{std::string("Sequential")},
                            [&] { reference->Update(); });
    vtkImageData* expected = reference->GetOutput();
    vtkDataArray* expectedValues = expected->GetPointData()->GetScalars();
    // 30 × 38 × 6 = 6840 nodes.
    ASSERT_EQ(expectedValues->GetNumberOfTuples(), 30 * 38 * 6);

    for (int threads : {1, 2, 3, 8}) {
        // Each thread count runs twice, so a result that changes from one run to the next also
        // fails.
        for (int run = 0; run < 2; ++run) {
            SCOPED_TRACE(testing::Message() << threads << " threads, run " << run);
            auto shepard = configured<ShepardInterpolation>(c, points);
            shepard->setThreads(threads);
            shepard->Update();
            vtkImageData* grid = shepard->GetOutput();
            double modelBounds[6], expectedBounds[6];
            shepard->GetModelBounds(modelBounds);
            reference->GetModelBounds(expectedBounds);
            // memcmp compares bit patterns, so any rounding difference in bounds, origin or
            // spacing fails, including 0.0 against −0.0.
            EXPECT_EQ(0, std::memcmp(modelBounds, expectedBounds, sizeof modelBounds));
            EXPECT_EQ(0, std::memcmp(grid->GetOrigin(), expected->GetOrigin(), 3 * sizeof(double)));
            EXPECT_EQ(0,
                      std::memcmp(grid->GetSpacing(), expected->GetSpacing(), 3 * sizeof(double)));
            vtkDataArray* values = grid->GetPointData()->GetScalars();
            ASSERT_NE(values, nullptr);
            EXPECT_STREQ(values->GetName(), "values");
            ASSERT_EQ(values->GetDataType(), VTK_FLOAT);
            ASSERT_EQ(values->GetNumberOfTuples(), expectedValues->GetNumberOfTuples());
            // Reading raw floats is valid only after the VTK_FLOAT assertion above; the reference
            // array is read the same way.
            const auto* got = static_cast<const float*>(values->GetVoidPointer(0));
            const auto* want = static_cast<const float*>(expectedValues->GetVoidPointer(0));
            int differing = 0;
            // Every differing node is counted, but only the first five are reported, to keep the
            // output short.
            for (vtkIdType i = 0; i < values->GetNumberOfTuples(); ++i)
                if (std::memcmp(&got[i], &want[i], sizeof(float)) != 0 && ++differing <= 5)
                    ADD_FAILURE() << "node " << i << ": " << got[i] << " instead of " << want[i];
            EXPECT_EQ(differing, 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(PointSets, ShepardAgainstToolkit, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<Case>& info) {
                             // Parameter names in gtest may hold only letters, digits and
                             // underscores, so every other character becomes '_': "one point"
                             // becomes "one_point".
                             std::string name;
                             for (char ch : info.param.name)
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

// The nodes take values at all: the comparison above is not one of two empty grids.
TEST(ShepardInterpolation, NodesNearPointsTakeTheirValuesAndFarNodesTheNullValue) {
    auto shepard = vtkSmartPointer<ShepardInterpolation>::New();
    shepard->SetInputData(pointSet({{3, 4, 5, 9.5}, {3.5, 4, 5, 2.5}}));
    shepard->SetSampleDimensions(30, 38, 6);
    shepard->SetModelBounds(wholeNodes.data());
    shepard->Update();
    vtkImageData* grid = shepard->GetOutput();
    // ComputePointId turns (i, j, k) into i + 30·j + 30·38·k; for example, (3, 4, 5) gives 3 + 120
    // + 5700 = 5823.
    auto at = [&](int i, int j, int k) {
        int ijk[3] = {i, j, k};
        return grid->GetPointData()->GetScalars()->GetTuple1(grid->ComputePointId(ijk));
    };
    // Exact equality is expected here, because the point lies exactly on the node.
    EXPECT_EQ(at(3, 4, 5), 9.5);   // a point on the node
    EXPECT_EQ(at(29, 37, 0), 0.0); // out of every point's reach
    // Between the two at distances 1 and 0.5 along x: weights 1 and 4.
    EXPECT_FLOAT_EQ(at(4, 4, 5), (9.5 * 1 + 2.5 * 4) / 5);
}

TEST(ShepardInterpolation, PointsWithoutValuesGiveAnEmptyGrid) {
    // These points keep their coordinates and vertices but lose their active scalars.
    vtkSmartPointer<vtkPolyData> noValues = pointSet(spread(50, wholeNodes));
    noValues->GetPointData()->SetScalars(nullptr);
    // Both inputs must give an output with no points and no scalars: the first because it has no
    // points at all, the second because it has no values.
    for (vtkSmartPointer<vtkPolyData> points : {pointSet({}), noValues}) {
        auto shepard = vtkSmartPointer<ShepardInterpolation>::New();
        shepard->SetInputData(points);
        shepard->SetSampleDimensions(30, 38, 6);
        shepard->SetModelBounds(wholeNodes.data());
        shepard->Update();
        EXPECT_EQ(shepard->GetOutput()->GetNumberOfPoints(), 0);
        EXPECT_EQ(shepard->GetOutput()->GetPointData()->GetScalars(), nullptr);
    }
}

} // namespace
