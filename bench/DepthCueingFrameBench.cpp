// What one frame of the 3-D view costs with depth cueing on and off: a frame as the interactor
// renders it while the user turns the scene (camera moved, clipping range fitted, window
// rendered), a draw of the view, and the fog update alone. The scene is one data set of 10 000
// scattered points with its glyphs shown and the clipping box on, in a document window. The
// smallest time of the repetitions is the figure least disturbed by whatever else runs on the
// machine; the runs are interleaved at random.
//
// Needs a display: run under xvfb-run.
#include "Allocator.h"
#include "BasicVTKView.h"
#include "BenchWindow.h"
#include "LinearFog.h"
#include "MyDocument.h"
#include "ScatterFile.h"
#include "ToolkitOutputWindow.h"

#include <vtkCamera.h>
#include <vtkGenericOpenGLRenderWindow.h>
#include <vtkNew.h>
#include <vtkRenderer.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QSurfaceFormat>
#include <QTemporaryDir>
#include <QVTKOpenGLNativeWidget.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

constexpr int pointCount = 10000;

// One document window with the data set, opened once for all runs.
struct Scene : BenchWindow, SharedForAllRuns<Scene> {
    static QString& path() {
        static QString file;
        return file;
    }

    Scene() {
        waitForTheFirstDraw();

        add(path());
        document->setClippingBox(true);

        vtkCamera* camera = renderer()->GetActiveCamera();
        camera->SetFocalPoint(50, 50, 25);
        camera->SetPosition(50, -150, 150);
        camera->SetViewUp(0, 0, 1);
        view->display();
        finish();
    }

    void waitForTheFirstDraw() const {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 10000 &&
               !(view->getInteractor() && view->getInteractor()->GetInitialized() &&
                 !view->needsDisplay()))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    vtkRenderer* renderer() const { return view->getRenderer(); }

    // Depth cueing switched as the document's switch does it, then drawn once.
    void setDepthCueing(bool on) {
        document->setDepthCueing(on);
        view->display();
        finish();
    }
};

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A frame as the trackball camera renders it during a drag.
void BM_InteractorFrame(benchmark::State& state) {
    Scene& scene = Scene::shared();
    scene.setDepthCueing(state.range(0) != 0);
    vtkCamera* camera = scene.renderer()->GetActiveCamera();
    for (auto _ : state) {
        const auto start = Clock::now();
        camera->Azimuth(1.0);
        scene.renderer()->ResetCameraClippingRange();
        scene.view->getInteractor()->Render();
        scene.finish();
        state.SetIterationTime(seconds(start));
    }
}

// The view's own draw.
void BM_ViewDraw(benchmark::State& state) {
    Scene& scene = Scene::shared();
    scene.setDepthCueing(state.range(0) != 0);
    vtkCamera* camera = scene.renderer()->GetActiveCamera();
    for (auto _ : state) {
        const auto start = Clock::now();
        camera->Azimuth(1.0);
        scene.view->display();
        scene.finish();
        state.SetIterationTime(seconds(start));
    }
}

// The fog written into every actor of the scene, the work each render adds.
void BM_FogUpdate(benchmark::State& state) {
    Scene& scene = Scene::shared();
    for (auto _ : state)
        platform::LinearFog::enable(scene.renderer(), 100.0f, 150.0f);
}

void registerBenchmarks() {
    const auto minimum = [](const std::vector<double>& v) {
        return *std::min_element(v.begin(), v.end());
    };
    for (const auto& [name, function] : {std::pair<const char*, void (*)(benchmark::State&)>{
                                             "InteractorFrame/depthCueing", BM_InteractorFrame},
                                         {"ViewDraw/depthCueing", BM_ViewDraw}}) {
        benchmark::RegisterBenchmark(name, function)
            ->Arg(0)
            ->Arg(1)
            ->Iterations(10)
            ->Repetitions(5)
            ->ComputeStatistics("min", minimum)
            ->ReportAggregatesOnly(true)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("FogUpdate", BM_FogUpdate)->Unit(benchmark::kMicrosecond);
}

} // namespace

int main(int argc, char** argv) {
    // The program as it ships: the allocator set up first, as its main does.
    platform::setUpAllocator();
    QSurfaceFormat::setDefaultFormat(QVTKOpenGLNativeWidget::defaultFormat());
    QApplication application(argc, argv);
    platform::ToolkitOutputWindow::install();
    std::vector<char*> arguments(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + 1, interleave);
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());

    QTemporaryDir dir;
    // Scattered points in 100 × 100 × 10 with values from 1 to 100.
    Scene::path() = scatterfile::writeScatterFile(dir.filePath(QStringLiteral("points.vtk")),
                                                  pointCount, {100, 100, 10}, {0, 0, 0}, 1, 100);
    registerBenchmarks();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Scene::instance().reset();
    return 0;
}
