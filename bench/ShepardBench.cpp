// Shepard's method alone, as a data set runs it when it is added and at every z-scale change: the
// survey-like set of the other benchmarks (points in 30 × 38 × 5, values from 1.1 to 14.3) read
// by the toolkit's reader, stretched by the default z scale 5, onto the 30 × 38 × 6 grid that
// spans the stretched points. The program's interpolation on every core, and on one thread, beside
// the toolkit's own filter on the sequential backend (as the program ran it before). After the
// runs, each one's fastest time and how many times faster the program is than the toolkit.
//
// Pass --points=100000 to leave out the million (any list of counts, comma-separated).
#include "Allocator.h"
#include "BenchMeasure.h"
#include "ScatterFile.h"
#include "ShepardInterpolation.h"

#include <vtkPointSet.h>
#include <vtkPolyDataReader.h>
#include <vtkSMPTools.h>
#include <vtkShepardMethod.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>
#include <vtkTransformFilter.h>

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// The stretched points of the survey-like set, by point count.
std::map<int, vtkSmartPointer<vtkTransformFilter>> stretched;

vtkSmartPointer<vtkTransformFilter> stretchedSurvey(const QTemporaryDir& dir, int points) {
    const QString path =
        scatterfile::writeScatterFile(dir.filePath(QStringLiteral("survey-%1.vtk").arg(points)),
                                      points, {30, 38, 5}, {0, 0, 0}, 1.1, 14.3);
    auto reader = vtkSmartPointer<vtkPolyDataReader>::New();
    reader->SetFileName(path.toLocal8Bit().constData());
    auto stretch = vtkSmartPointer<vtkTransform>::New();
    stretch->Scale(1, 1, 5);
    auto filter = vtkSmartPointer<vtkTransformFilter>::New();
    filter->SetInputConnection(reader->GetOutputPort());
    filter->SetTransform(stretch);
    filter->Update();
    return filter;
}

// Fastest time of each run, in seconds: run name -> points -> seconds.
std::map<std::string, std::map<int, double>> fastest;

template <class Filter>
void interpolate(benchmark::State& state, const std::string& name, int threads) {
    const int points = static_cast<int>(state.range(0));
    vtkTransformFilter* input = stretched.at(points);
    for (auto _ : state) {
        auto filter = vtkSmartPointer<Filter>::New();
        filter->SetInputConnection(input->GetOutputPort());
        filter->SetSampleDimensions(30, 38, 6);
        filter->SetModelBounds(input->GetOutput()->GetBounds());
        if constexpr (std::is_same_v<Filter, ShepardInterpolation>)
            filter->setThreads(threads);
        const auto start = std::chrono::steady_clock::now();
        if constexpr (std::is_same_v<Filter, ShepardInterpolation>)
            filter->Update();
        else
            vtkSMPTools::LocalScope(vtkSMPTools::Config{std::string("Sequential")},
                                    [&] { filter->Update(); });
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        double& best = fastest[name][points];
        best = best == 0 ? seconds : std::min(best, seconds);
    }
}

const char* const toolkit = "toolkit, sequential";
const char* const program = "program, every core";
const char* const programOneThread = "program, one thread";

void registerRuns(const std::vector<int>& counts) {
    for (int points : counts) {
        const int repetitions = points > 100000 ? 3 : 10;
        auto add = [&](const char* name, auto run) {
            benchmark::RegisterBenchmark(name, run)
                ->Arg(points)
                ->Iterations(1)
                ->Repetitions(repetitions)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        };
        add(toolkit,
            [](benchmark::State& state) { interpolate<vtkShepardMethod>(state, toolkit, 0); });
        add(program,
            [](benchmark::State& state) { interpolate<ShepardInterpolation>(state, program, 0); });
        add(programOneThread, [](benchmark::State& state) {
            interpolate<ShepardInterpolation>(state, programOneThread, 1);
        });
    }
}

void printSummary(const std::vector<int>& counts) {
    std::printf("\nFastest times (ms) and the toolkit's time divided by each:\n");
    std::printf("%-22s %9s %10s %9s\n", "run", "points", "ms", "speed-up");
    for (int points : counts)
        for (const char* name : {toolkit, program, programOneThread}) {
            // A run left out by --benchmark_filter has no time, and is not printed.
            const double seconds = fastest[name][points];
            const double baseline = fastest[toolkit][points];
            if (seconds <= 0)
                continue;
            std::printf("%-22s %9d %10.1f ", name, points, seconds * 1000);
            if (baseline > 0)
                std::printf("%9.2f\n", baseline / seconds);
            else
                std::printf("%9s\n", "-");
        }
}

} // namespace

int main(int argc, char** argv) {
    platform::setUpAllocator();
    std::vector<char*> arguments(argv, argv + argc);
    std::vector<int> counts;
    for (const QString& value : benchmeasure::takeOption(arguments, "points"))
        counts.push_back(value.toInt());
    if (counts.empty())
        counts = {100000, 1000000};
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());

    QTemporaryDir dir;
    for (int points : counts)
        stretched[points] = stretchedSurvey(dir, points);
    registerRuns(counts);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printSummary(counts);
    stretched.clear();
    return 0;
}
