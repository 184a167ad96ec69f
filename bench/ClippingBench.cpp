// What a user waits for when clipping a large data set: turning Clip glyphs on, and one change
// of the clipping box, each until the frame shows it, and the peak memory of turning the clipped
// glyphs on. Measured through the program (a document window with the data set added and its
// glyphs drawn; the switch's setter, the box widget's end of interaction and the view's draw)
// and through a bare baseline written here that draws the same clipped picture with the toolkit
// alone: the file read, the z-scale transform, the glyphs drawn as instances by vtkGlyph3DMapper
// with the box's six planes as its clipping planes (moved in place when the box changes), back
// faces drawn, in a render window of its own without multisampling, of the same size and with
// the same camera as the program's view (796 × 654).
//
// The two kinds of file of BenchSets.h, "random" and "survey", written at start-up into a
// temporary folder. Clip glyphs is turned on with the planes the data set was loaded with; the
// box change moves the box's +x face between two places inside the data, the box otherwise
// around all the glyphs. Each is drawn with spheres and with cubes (the glyph shape of the data
// set and of the baseline's instances). After the runs the program's figures are printed as ratios
// to the baselines', and the growth of each figure from 100 000 to 1 000 000 points.
//
// The benchmark sets the allocator up as the program does, and runs the baseline twice: in the
// same process, and in a process of its own with the allocator as the C library comes.
//
// Needs a display: run under xvfb-run. Pass --points=10000,100000 to leave out the million,
// --sets=survey to measure one kind of file, --shapes=cube to measure one glyph shape, and
// --rounds=n for n repetitions of each figure (by default 3 at 10 000 points, 2 at 100 000, 1 at
// 1 000 000; the smallest figure counts).
#include "BareScene.h"
#include "BasicVTKView.h"
#include "BenchMeasure.h"
#include "BenchSets.h"
#include "BenchWindow.h"
#include "BoxPlacement.h"
#include "DataSet.h"
#include "MyDocument.h"

#include <vtkActor.h>
#include <vtkBoxWidget.h>
#include <vtkCamera.h>
#include <vtkGenericOpenGLRenderWindow.h>
#include <vtkNew.h>
#include <vtkPlanes.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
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

using benchsets::Box;
using benchsets::setCamera;
using benchsets::Subject;

benchsets::Subjects subjects;

// One document window, opened once for all runs, its view at the measured size.
struct Window : BenchWindow, SharedForAllRuns<Window> {
    Window() { showViewAt(viewWidth, viewHeight); }

    // Adds the file and draws its unclipped glyphs of `shape` once.
    DataSet* addAndDraw(const Subject& subject, const std::string& shape) {
        setCamera(view->getRenderer(), subject);
        DataSet* dataSet = add(subject.path);
        dataSet->setGlyphSource(shape == "cube" ? "Cube" : "Sphere");
        view->display();
        finish();
        return dataSet;
    }

    // Moves the box where a drag would leave it and ends the interaction, as a release does.
    void moveBox(const Box& box) { moveBoxTo(document->boxWidget(), box); }
};

// The baseline's render window.
struct Bare : benchmeasure::BareWindow {
    static Bare& shared() {
        static Bare bare;
        return bare;
    }

    Bare() : BareWindow(viewWidth, viewHeight) {}
};

// The least the clipped picture needs: the points read and stretched, drawn as clipped instances.
struct BarePipeline : BareScene {
    BarePipeline(const Subject& subject, const std::string& shape) : BareScene(subject.path) {
        setShape(shape == "cube");
        setPlanes(subject.loadPlanes);
        clippedGlyphActor->VisibilityOn();
    }

    vtkActor* actor() const { return clippedGlyphActor; }
};

int pointsOf(const benchmark::State& state) {
    return static_cast<int>(state.range(0));
}

void BM_ProgramClipOn(benchmark::State& state, const std::string& set, const std::string& shape) {
    Window& window = Window::shared();
    const int points = pointsOf(state);
    const Subject& subject = subjects.at(set).at(points);
    for (auto _ : state) {
        DataSet* dataSet = window.addAndDraw(subject, shape);
        const double memory = startMemory();
        const Stopwatch watch;
        dataSet->setGlyphClip(true);
        window.view->display();
        window.finish();
        state.SetIterationTime(
            benchmeasure::recordTimes("program", set + " " + shape + " clip on", points, watch));
        const double peak = peakSince(memory);
        record("program", set + " " + shape + " memory", points, peak);
        window.removeAll();
    }
}

void BM_BareClipOn(benchmark::State& state, const std::string& set, const std::string& shape) {
    Bare& bare = Bare::shared();
    const int points = pointsOf(state);
    const Subject& subject = subjects.at(set).at(points);
    for (auto _ : state) {
        setCamera(bare.renderer, subject);
        BarePipeline pipeline(subject, shape);
        const double memory = startMemory();
        const Stopwatch watch;
        bare.renderer->AddActor(pipeline.actor());
        bare.render();
        state.SetIterationTime(
            benchmeasure::recordTimes("bare", set + " " + shape + " clip on", points, watch));
        const double peak = peakSince(memory);
        record("bare", set + " " + shape + " memory", points, peak);
        bare.renderer->RemoveActor(pipeline.actor());
    }
}

void BM_ProgramBoxChange(benchmark::State& state, const std::string& set,
                         const std::string& shape) {
    Window& window = Window::shared();
    const int points = pointsOf(state);
    const Subject& subject = subjects.at(set).at(points);
    DataSet* dataSet = window.addAndDraw(subject, shape);
    dataSet->setGlyphClip(true);
    window.document->setClippingBox(true);
    window.document->setClippingBox(false);
    window.moveBox(subject.boxes[0]);
    window.view->display();
    window.finish();
    int round = 0;
    for (auto _ : state) {
        const Stopwatch watch;
        window.moveBox(subject.boxes[++round % 2]);
        window.view->display();
        window.finish();
        state.SetIterationTime(
            benchmeasure::recordTimes("program", set + " " + shape + " box change", points, watch));
    }
    window.removeAll();
}

void BM_BareBoxChange(benchmark::State& state, const std::string& set, const std::string& shape) {
    Bare& bare = Bare::shared();
    const int points = pointsOf(state);
    const Subject& subject = subjects.at(set).at(points);
    setCamera(bare.renderer, subject);
    BarePipeline pipeline(subject, shape);
    pipeline.setBox(subject.boxes[0]);
    bare.renderer->AddActor(pipeline.actor());
    bare.render();
    int round = 0;
    for (auto _ : state) {
        const Stopwatch watch;
        pipeline.setBox(subject.boxes[++round % 2]);
        bare.render();
        state.SetIterationTime(
            benchmeasure::recordTimes("bare", set + " " + shape + " box change", points, watch));
    }
    bare.renderer->RemoveActor(pipeline.actor());
}

void registerBenchmarks(const benchmeasure::Options& options) {
    using Function = void (*)(benchmark::State&, const std::string&, const std::string&);
    const std::pair<const char*, Function> benchmarks[] = {
        {"clip_on/program", BM_ProgramClipOn},
        {"clip_on/bare", BM_BareClipOn},
        {"box_change/program", BM_ProgramBoxChange},
        {"box_change/bare", BM_BareBoxChange},
    };
    for (const std::string& set : options.sets)
        for (const std::string& shape : options.shapes)
            for (int points : options.counts)
                for (const auto& [name, function] : benchmarks) {
                    registerRun(options, set + "/" + shape + "/" + name, points,
                                options.roundsAt(points, 3, 2, 1),
                                [set, shape, function = function](benchmark::State& state) {
                                    function(state, set, shape);
                                });
                }
}

} // namespace

int main(int argc, char** argv) {
    benchmeasure::setUpAllocatorUnlessPlain(argc, argv);
    const benchmeasure::Application bench(argc, argv, {10000, 100000, 1000000},
                                          {"random", "survey"});
    const benchmeasure::Options& options = bench.options();

    QTemporaryDir dir;
    Window& window = Window::shared();
    Bare::shared();
    subjects = benchsets::makeSubjects(options.sets, options.counts, dir, window);
    registerBenchmarks(options);
    if (bench.run()) {
        std::vector<std::string> measures;
        for (const std::string& set : options.sets)
            for (const std::string& shape : options.shapes)
                for (const char* measure :
                     {"clip on", "box change", "clip on cpu", "box change cpu", "memory"})
                    measures.push_back(set + " " + shape + " " + measure);
        benchmeasure::printSummary(
            measures, options.counts,
            "peak growth of the resident set in MB while Clip glyphs is turned on");
    }
    Window::instance().reset();
    return 0;
}
