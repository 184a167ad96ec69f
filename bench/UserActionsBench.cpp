// What a user waits for at every action on one data set, each until the frame that shows it is
// drawn: adding it (its glyphs shown, as the Add button and the Visible and Glyphs switches
// leave it; its first frame, from the end of the loading to the frame drawn, also on its own), a
// redraw with nothing changed, a glyph-scale change, a z-scale change (with its interpolation
// update), the cube shape and back to the sphere, depth cueing on, the volume on,
// Clip volume on, Clip glyphs on, the clipping box on, one step of the box (its +x face moved into
// the data, where a drag would leave it), hiding the data set and removing it; and the peak growth
// of the resident set over those actions, and what is left of that growth once the data set is
// gone (read 3 s after the removal, events processed meanwhile, so that the program's delayed
// give-back of freed memory has run).
//
// Measured through the program (a document window: the Add button's path, the setters the
// switches and fields call, the box widget's end of interaction, the Remove button's path, the
// view's draw; a change that has the window render by itself, the box switched on or the
// removal, has drawn its frame) and through a bare baseline of the same actions on the pipeline of
// BareScene.h, in a render window of its own of the same size (796 × 654) and with the same camera,
// depth cueing as the program's view fades, and a box widget of the program's settings. The files
// are the two kinds of BenchSets.h, "random" and "survey". The benchmark sets the allocator up as
// the program does, and runs the baseline twice: in the same process, and in a process of its own
// with the allocator as the C library comes. After the runs each action's smallest figures are
// printed, the program's ratios to both baselines, the spread of each figure over the rounds
// (largest ÷ smallest), and the growth from 100 000 to 1 000 000 points.
//
// Needs a display: run under xvfb-run. Pass --points=10000,100000 to leave out the million,
// --sets=survey to measure one kind of file, and --rounds=n for n rounds of every action (by
// default 3 at 10 000 points, 5 at 100 000, 1 at 1 000 000).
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
#include <vtkCommand.h>
#include <vtkGenericOpenGLRenderWindow.h>
#include <vtkGenericRenderWindowInteractor.h>
#include <vtkNew.h>
#include <vtkPlanes.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using benchmeasure::Stopwatch;
using benchsets::setCamera;
using benchsets::Subject;

const int viewWidth = 796;
const int viewHeight = 654;

// The actions of a round, in the order a round takes them.
const char* const actions[] = {"add",      "first frame", "redraw",      "glyph scale",
                               "z scale",  "cube",        "sphere",      "depth cueing",
                               "volume",   "clip volume", "clip glyphs", "box on",
                               "box step", "hide",        "remove"};

// The part of "add" from the end of the loading until its frame is drawn.
const char* const firstFrame = "first frame";

benchsets::Subjects subjects;

// One round of actions on one path: each action timed from the change until its frame is
// drawn, and the memory from before the first to after the last. A change that has the window
// render by itself (the box widget when it is switched on, the removal's own draw) has drawn its
// frame; after any other, `draw` draws it. `finish` waits until the window has finished.
class Round {
public:
    Round(const std::string& path, const std::string& set, int points, vtkRenderWindow* window,
          std::function<void()> draw, std::function<void()> finish)
        : path(path), set(set), points(points), draw(std::move(draw)), finish(std::move(finish)),
          start(benchmeasure::startMemory()) {
        observer = window->AddObserver(vtkCommand::EndEvent, this, &Round::countRender);
        this->window = window;
    }

    ~Round() { window->RemoveObserver(observer); }

    Round(const Round&) = delete;
    Round& operator=(const Round&) = delete;

    // `frame`, when given, names the part from the change's end to the frame drawn, recorded too.
    void operator()(const char* action, const std::function<void()>& change,
                    const char* frame = nullptr) {
        const Stopwatch watch;
        const int before = renders;
        change();
        const Stopwatch frameWatch;
        if (renders == before)
            draw();
        finish();
        total += benchmeasure::recordTimes(path, set + " " + action, points, watch);
        if (frame)
            benchmeasure::recordTimes(path, set + " " + frame, points, frameWatch);
    }

    // The peak growth now; then, once the events of the next 3 s have been processed, what is
    // left of the growth.
    void recordMemory() {
        benchmeasure::record(path, set + " peak memory", points, benchmeasure::peakSince(start));
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 3000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        benchmeasure::record(path, set + " left memory", points,
                             benchmeasure::statusMegabytes("VmRSS") - start);
    }

    double total = 0;

private:
    void countRender() { ++renders; }

    std::string path, set;
    int points;
    std::function<void()> draw, finish;
    double start;
    vtkRenderWindow* window = nullptr;
    unsigned long observer = 0;
    int renders = 0;
};

// One document window, opened once for all runs, its view at the measured size.
struct Window : BenchWindow, SharedForAllRuns<Window> {
    Window() { showViewAt(viewWidth, viewHeight); }
};

// The baseline's render window, with an interactor for its box widget.
struct Bare : benchmeasure::BareWindow {
    vtkNew<vtkGenericRenderWindowInteractor> interactor;
    vtkNew<vtkBoxWidget> box;
    vtkNew<vtkPlanes> planes;
    BareScene* scene = nullptr;

    static Bare& shared() {
        static Bare bare;
        return bare;
    }

    Bare() : BareWindow(viewWidth, viewHeight) {
        interactor->SetRenderWindow(window);
        interactor->Initialize();
        box->SetInteractor(interactor);
        box->SetPlaceFactor(1.25);
        box->RotationEnabledOff();
        box->AddObserver(vtkCommand::EndInteractionEvent, this, &Bare::takeBox);
    }

    // The box's planes go to both clipped layers when an interaction ends.
    void takeBox() {
        box->GetPlanes(planes);
        if (scene)
            scene->setPlanes(planes);
    }
};

int pointsOf(const benchmark::State& state) {
    return static_cast<int>(state.range(0));
}

void BM_Program(benchmark::State& state, const std::string& set) {
    Window& window = Window::shared();
    const int points = pointsOf(state);
    const Subject& subject = subjects.at(set).at(points);
    MyDocument* document = window.document;
    for (auto _ : state) {
        setCamera(window.view->getRenderer(), subject);
        Round round(
            benchmeasure::programPath, set, points, window.view->getVTKRenderWindow(),
            [&] { window.view->display(); }, [&] { window.finish(); });
        DataSet* dataSet = nullptr;
        round(
            "add", [&] { dataSet = window.add(subject.path); }, firstFrame);
        round("redraw", [] {});
        round("glyph scale", [&] { dataSet->setGlyphScale(0.3f); });
        round("z scale", [&] { dataSet->setZScale(4.0f); });
        round("cube", [&] { dataSet->setGlyphSource(QStringLiteral("Cube")); });
        round("sphere", [&] { dataSet->setGlyphSource(QStringLiteral("Sphere")); });
        round("depth cueing", [&] { document->setDepthCueing(true); });
        round("volume", [&] { dataSet->setVolumeVisible(true); });
        round("clip volume", [&] { dataSet->setVolumeClip(true); });
        round("clip glyphs", [&] { dataSet->setGlyphClip(true); });
        round("box on", [&] { document->setClippingBox(true); });
        round("box step", [&] { moveBoxTo(document->boxWidget(), subject.boxes[0]); });
        round("hide", [&] { dataSet->setVisible(false); });
        round("remove", [&] { window.removeAll(); });
        round.recordMemory();
        state.SetIterationTime(round.total);
        document->setDepthCueing(false);
        document->boxWidget()->SetEnabled(0);
    }
}

void BM_Bare(benchmark::State& state, const std::string& set) {
    Bare& bare = Bare::shared();
    const int points = pointsOf(state);
    const Subject& subject = subjects.at(set).at(points);
    for (auto _ : state) {
        setCamera(bare.renderer, subject);
        Round round(
            benchmeasure::barePath, set, points, bare.window, [&] { bare.render(); },
            [&] { bare.window->WaitForCompletion(); });
        std::unique_ptr<BareScene> scene;
        auto show = [&](vtkActor* shown, vtkActor* hidden) {
            shown->VisibilityOn();
            hidden->VisibilityOff();
        };
        round(
            "add",
            [&] {
                scene = std::make_unique<BareScene>(subject.path);
                scene->setPlanes(subject.loadPlanes);
                for (vtkActor* actor : scene->actors())
                    bare.renderer->AddActor(actor);
                scene->glyphActor->VisibilityOn();
                bare.scene = scene.get();
            },
            firstFrame);
        round("redraw", [] {});
        round("glyph scale", [&] { scene->setGlyphScale(0.3); });
        round("z scale", [&] { scene->setZScale(4); });
        round("cube", [&] { scene->setShape(true); });
        round("sphere", [&] { scene->setShape(false); });
        round("depth cueing", [&] { bare.fog = true; });
        round("volume", [&] { scene->volumeActor->VisibilityOn(); });
        round("clip volume", [&] { show(scene->clippedVolumeActor, scene->volumeActor); });
        round("clip glyphs", [&] { show(scene->clippedGlyphActor, scene->glyphActor); });
        round("box on", [&] {
            bare.box->SetProp3D(scene->glyphActor);
            bare.box->PlaceWidget();
            bare.box->SetEnabled(1);
        });
        round("box step", [&] { moveBoxTo(bare.box, subject.boxes[0]); });
        round("hide", [&] {
            for (vtkActor* actor : scene->actors())
                actor->VisibilityOff();
        });
        round("remove", [&] {
            for (vtkActor* actor : scene->actors())
                bare.renderer->RemoveActor(actor);
            bare.scene = nullptr;
            scene.reset();
        });
        round.recordMemory();
        state.SetIterationTime(round.total);
        bare.fog = false;
        bare.box->SetEnabled(0);
    }
}

void registerBenchmarks(const benchmeasure::Options& options) {
    for (const std::string& set : options.sets)
        for (int points : options.counts) {
            const int rounds = options.roundsAt(points, 3, 5, 1);
            benchmeasure::registerRun(options, set + "/program", points, rounds,
                                      [set](benchmark::State& state) { BM_Program(state, set); });
            benchmeasure::registerRun(options, set + "/bare", points, rounds,
                                      [set](benchmark::State& state) { BM_Bare(state, set); });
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
    if (bench.run())
        for (const std::string& set : options.sets) {
            std::vector<std::string> measures;
            for (const char* suffix : {"", " cpu"})
                for (const char* action : actions)
                    measures.push_back(set + " " + action + suffix);
            measures.push_back(set + " peak memory");
            measures.push_back(set + " left memory");
            benchmeasure::printSummary(
                measures, options.counts,
                "peak growth of the resident set over a round, and what is left of it 3 s after "
                "the removal");
        }
    Window::instance().reset();
    return 0;
}
