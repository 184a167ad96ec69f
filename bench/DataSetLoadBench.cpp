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
// printed as ratios to the baseline's, at 10 000 and 100 000 points, and the growth of each
// figure from 100 000 to 1 000 000 points against the tenfold growth of the point count.
//
// Needs a display: run under xvfb-run. Pass --points=10000,100000 to leave out the million, and
// --rounds=n for n repetitions of each figure (by default 3 at 10 000 points, 2 at 100 000, 1 at
// 1 000 000; the smallest figure counts).
#include "BasicVTKView.h"
#include "BenchMeasure.h"
#include "BenchWindow.h"
#include "DataSet.h"
#include "LookupTableEditor.h"
#include "MyDocument.h"
#include "ScatterFile.h"
#include "ToolkitOutputWindow.h"

#include <vtkActor.h>
#include <vtkCamera.h>
#include <vtkGenericOpenGLRenderWindow.h>
#include <vtkGlyph3DMapper.h>
#include <vtkLookupTable.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPolyData.h>
#include <vtkPolyDataReader.h>
#include <vtkProperty.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkShepardMethod.h>
#include <vtkSmartPointer.h>
#include <vtkSphereSource.h>
#include <vtkTransform.h>
#include <vtkTransformFilter.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSurfaceFormat>
#include <QTemporaryDir>
#include <QVTKOpenGLNativeWidget.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using benchmeasure::peakSince;
using benchmeasure::record;
using benchmeasure::startMemory;
using benchmeasure::Stopwatch;
using benchmeasure::takeOption;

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

struct BarePipeline {
    vtkNew<vtkPolyDataReader> reader;
    vtkNew<vtkTransform> scale;
    vtkNew<vtkTransformFilter> transform;
    vtkNew<vtkSphereSource> sphere;
    vtkNew<vtkGlyph3DMapper> glyphs;
    vtkNew<vtkActor> actor;
    vtkNew<vtkShepardMethod> shepard;

    explicit BarePipeline(const QString& path) {
        reader->SetFileName(QFile::encodeName(path).constData());
        reader->Update();
        double range[2];
        reader->GetOutput()->GetScalarRange(range);
        scale->Scale(1, 1, 5);
        transform->SetInputConnection(reader->GetOutputPort());
        transform->SetTransform(scale);
        glyphs->SetInputConnection(transform->GetOutputPort());
        glyphs->SetSourceConnection(sphere->GetOutputPort());
        glyphs->SetScaleArray(vtkDataSetAttributes::SCALARS);
        glyphs->SetScaleModeToScaleByMagnitude();
        glyphs->SetScaleFactor(0.2);
        glyphs->SetLookupTable(LookupTableEditor::instance()->colorTable());
        glyphs->SetScalarRange(range);
        actor->SetMapper(glyphs);
        actor->GetProperty()->BackfaceCullingOn();
        shepard->SetInputConnection(transform->GetOutputPort());
        shepard->SetSampleDimensions(30, 38, 6);
        setZScale(5);
    }

    void setZScale(double z) {
        scale->Identity();
        scale->Scale(1, 1, z);
        transform->Update();
        shepard->SetModelBounds(transform->GetOutput()->GetBounds());
        shepard->Update();
    }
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
            bare.renderer->AddActor(pipeline.actor);
            bare.render();
            state.SetIterationTime(benchmeasure::recordTimes("bare", "add", points, watch));
            const double peak = peakSince(memory);
            state.counters["peak_MB"] = peak;
            record("bare", "memory", points, peak);
            bare.renderer->RemoveActor(pipeline.actor);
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
    bare.renderer->AddActor(pipeline.actor);
    bare.render();
    int round = 0;
    for (auto _ : state) {
        const Stopwatch watch;
        change(pipeline, ++round % 2);
        bare.render();
        state.SetIterationTime(benchmeasure::recordTimes("bare", name, points, watch));
    }
    bare.renderer->RemoveActor(pipeline.actor);
}

void BM_ProgramGlyphScale(benchmark::State& state) {
    programChange(state, "glyph scale",
                  [](DataSet* d, int odd) { d->setGlyphScale(odd ? 0.3f : 0.2f); });
}

void BM_BareGlyphScale(benchmark::State& state) {
    bareChange(state, "glyph scale",
               [](BarePipeline& p, int odd) { p.glyphs->SetScaleFactor(odd ? 0.3 : 0.2); });
}

void BM_ProgramZScale(benchmark::State& state) {
    programChange(state, "z scale", [](DataSet* d, int odd) { d->setZScale(odd ? 4.0f : 5.0f); });
}

void BM_BareZScale(benchmark::State& state) {
    bareChange(state, "z scale", [](BarePipeline& p, int odd) { p.setZScale(odd ? 4 : 5); });
}

void registerBenchmarks(const std::vector<int>& counts, int rounds) {
    using Function = void (*)(benchmark::State&);
    const std::pair<const char*, Function> benchmarks[] = {
        {"add/program", BM_ProgramAdd},
        {"add/bare", BM_BareAdd},
        {"glyph_scale/program", BM_ProgramGlyphScale},
        {"glyph_scale/bare", BM_BareGlyphScale},
        {"z_scale/program", BM_ProgramZScale},
        {"z_scale/bare", BM_BareZScale},
    };
    for (int points : counts) {
        const int repetitions = rounds > 0         ? rounds
                                : points <= 10000  ? 3
                                : points <= 100000 ? 2
                                                   : 1;
        for (const auto& [name, function] : benchmarks) {
            benchmark::RegisterBenchmark(name, function)
                ->Arg(points)
                ->Iterations(1)
                ->Repetitions(repetitions)
                ->ReportAggregatesOnly(true)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    QSurfaceFormat::setDefaultFormat(QVTKOpenGLNativeWidget::defaultFormat());
    QApplication application(argc, argv);
    platform::ToolkitOutputWindow::install();
    std::vector<char*> arguments(argv, argv + argc);
    std::vector<int> counts;
    for (const QString& value : takeOption(arguments, "points"))
        counts.push_back(value.toInt());
    if (counts.empty())
        counts = {10000, 100000, 1000000};
    const std::vector<QString> rounds = takeOption(arguments, "rounds");
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + 1, interleave);
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());

    QTemporaryDir dir;
    for (int points : counts)
        files[points] =
            scatterfile::writeScatterFile(dir.filePath(QStringLiteral("points-%1.vtk").arg(points)),
                                          points, {10, 5, 2}, {0, 0, 0}, 0.5, 100);
    Window::shared();
    Bare::shared();
    registerBenchmarks(counts, rounds.empty() ? 0 : rounds.front().toInt());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    benchmeasure::printSummary(
        {"add", "glyph scale", "z scale", "add cpu", "glyph scale cpu", "z scale cpu", "memory"},
        counts, "peak growth of the resident set in MB");
    Window::instance().reset();
    return 0;
}
