// What a user waits for with a large data set: adding it until the first frame shows its glyphs,
// one change of the glyph scale, one change of the z scale (with its interpolation update), each
// until the frame is drawn, and the peak memory of adding. Measured through the program (the Add
// button's path: open panel, init, insertion, the layer switches, the view's draw) and through a
// bare baseline written here: the file read, the z-scale transform, the glyphs drawn as
// instances by vtkGlyph3DMapper with back-face culling, the interpolation, in a render window of
// its own without multisampling, of the same size as the program's view (796 × 654).
//
// The files are binary legacy .vtk files of scattered points in 10 × 5 × 2 with values from 0.5
// to 100, written at start-up into a temporary folder. After the runs the program's figures are
// printed as ratios to the baselines', at 10 000 and 100 000 points, and the growth of each
// figure from 100 000 to 1 000 000 points against the tenfold growth of the point count.
//
// Needs a display: run under xvfb-run. Pass --points=10000,100000 to leave out the million, and
// --rounds=n for n repetitions of each figure (by default 3 at 10 000 points, 2 at 100 000, 1 at
// 1 000 000; the smallest figure counts).
//
// The benchmark sets the allocator up as the program does, and runs the baseline twice: in the
// same process, and in a process of its own with the allocator as the C library comes.
#include "BareScene.h"
#include "BasicVTKView.h"
#include "BenchMeasure.h"
#include "BenchWindow.h"
#include "DataSet.h"
#include "MyDocument.h"
#include "ScatterFile.h"

#include <vtkActor.h>
#include <vtkCamera.h>
#include <vtkGenericOpenGLRenderWindow.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPolyData.h>
#include <vtkProperty.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using benchmeasure::peakSince;
using benchmeasure::record;
using benchmeasure::registerRun;
using benchmeasure::startMemory;
using benchmeasure::Stopwatch;

const int viewWidth = 796;
const int viewHeight = 654;

std::map<int, QString> files; // points -> path

void setCamera(vtkRenderer* renderer) {
    vtkCamera* camera = renderer->GetActiveCamera();
    camera->SetFocalPoint(5, 2.5, 5);
    camera->SetPosition(5, -17, 22);
    camera->SetViewUp(0, 0, 1);
}

// One document window, opened once for all runs, its view at the measured size.
struct Window : BenchWindow, SharedForAllRuns<Window> {
    Window() { showViewAt(viewWidth, viewHeight); }
};

// The baseline: the least the pictures need, drawn as instances in a window of its own.
struct Bare : benchmeasure::BareWindow {
    static Bare& shared() {
        static Bare bare;
        return bare;
    }

    Bare() : BareWindow(viewWidth, viewHeight) {}
};

// The least the pictures need: the points read and stretched, drawn as instances, and
// interpolated.
struct BarePipeline : BareScene {
    explicit BarePipeline(const QString& path) : BareScene(path) { glyphActor->VisibilityOn(); }
};

int pointsOf(const benchmark::State& state) {
    return static_cast<int>(state.range(0));
}

void BM_ProgramAdd(benchmark::State& state) {
    Window& window = Window::shared();
    const int points = pointsOf(state);
    for (auto _ : state) {
        setCamera(window.view->getRenderer());
        const double memory = startMemory();
        const Stopwatch watch;
        window.add(files.at(points));
        window.view->display();
        window.finish();
        state.SetIterationTime(benchmeasure::recordTimes("program", "add", points, watch));
        const double peak = peakSince(memory);
        state.counters["peak_MB"] = peak;
        record("program", "memory", points, peak);
        window.removeAll();
    }
}

void BM_BareAdd(benchmark::State& state) {
    Bare& bare = Bare::shared();
    const int points = pointsOf(state);
    for (auto _ : state) {
        setCamera(bare.renderer);
        const double memory = startMemory();
        const Stopwatch watch;
        {
            BarePipeline pipeline(files.at(points));
            bare.renderer->AddActor(pipeline.glyphActor);
            bare.render();
            state.SetIterationTime(benchmeasure::recordTimes("bare", "add", points, watch));
            const double peak = peakSince(memory);
            state.counters["peak_MB"] = peak;
            record("bare", "memory", points, peak);
            bare.renderer->RemoveActor(pipeline.glyphActor);
        }
    }
}

// A change, then the frame that shows it, on a data set already drawn once.
template <class Change>
void programChange(benchmark::State& state, const char* name, Change change) {
    Window& window = Window::shared();
    const int points = pointsOf(state);
    setCamera(window.view->getRenderer());
    DataSet* dataSet = window.add(files.at(points));
    window.view->display();
    window.finish();
    int round = 0;
    for (auto _ : state) {
        const Stopwatch watch;
        change(dataSet, ++round % 2);
        window.view->display();
        window.finish();
        state.SetIterationTime(benchmeasure::recordTimes("program", name, points, watch));
    }
    window.removeAll();
}

template <class Change> void bareChange(benchmark::State& state, const char* name, Change change) {
    Bare& bare = Bare::shared();
    const int points = pointsOf(state);
    setCamera(bare.renderer);
    BarePipeline pipeline(files.at(points));
    bare.renderer->AddActor(pipeline.glyphActor);
    bare.render();
    int round = 0;
    for (auto _ : state) {
        const Stopwatch watch;
        change(pipeline, ++round % 2);
        bare.render();
        state.SetIterationTime(benchmeasure::recordTimes("bare", name, points, watch));
    }
    bare.renderer->RemoveActor(pipeline.glyphActor);
}

void BM_ProgramGlyphScale(benchmark::State& state) {
    programChange(state, "glyph scale",
                  [](DataSet* d, int odd) { d->setGlyphScale(odd ? 0.3f : 0.2f); });
}

void BM_BareGlyphScale(benchmark::State& state) {
    bareChange(state, "glyph scale",
               [](BarePipeline& p, int odd) { p.setGlyphScale(odd ? 0.3 : 0.2); });
}

void BM_ProgramZScale(benchmark::State& state) {
    programChange(state, "z scale", [](DataSet* d, int odd) { d->setZScale(odd ? 4.0f : 5.0f); });
}

void BM_BareZScale(benchmark::State& state) {
    bareChange(state, "z scale", [](BarePipeline& p, int odd) { p.setZScale(odd ? 4 : 5); });
}

void registerBenchmarks(const benchmeasure::Options& options) {
    using Function = void (*)(benchmark::State&);
    const std::pair<const char*, Function> benchmarks[] = {
        {"add/program", BM_ProgramAdd},
        {"add/bare", BM_BareAdd},
        {"glyph_scale/program", BM_ProgramGlyphScale},
        {"glyph_scale/bare", BM_BareGlyphScale},
        {"z_scale/program", BM_ProgramZScale},
        {"z_scale/bare", BM_BareZScale},
    };
    for (int points : options.counts)
        for (const auto& [name, function] : benchmarks) {
            registerRun(options, name, points, options.roundsAt(points, 3, 2, 1), function);
        }
}

} // namespace

int main(int argc, char** argv) {
    benchmeasure::setUpAllocatorUnlessPlain(argc, argv);
    const benchmeasure::Application bench(argc, argv, {10000, 100000, 1000000}, {});
    const benchmeasure::Options& options = bench.options();

    QTemporaryDir dir;
    for (int points : options.counts)
        files[points] =
            scatterfile::writeScatterFile(dir.filePath(QStringLiteral("points-%1.vtk").arg(points)),
                                          points, {10, 5, 2}, {0, 0, 0}, 0.5, 100);
    Window::shared();
    Bare::shared();
    registerBenchmarks(options);
    if (bench.run())
        benchmeasure::printSummary({"add", "glyph scale", "z scale", "add cpu", "glyph scale cpu",
                                    "z scale cpu", "memory"},
                                   options.counts, "peak growth of the resident set in MB");
    Window::instance().reset();
    return 0;
}
