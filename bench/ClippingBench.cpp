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
// Two kinds of file, binary legacy .vtk files written at start-up into a temporary folder:
// "random", scattered points in 10 × 5 × 2 with values from 0.5 to 100 (large glyphs that
// overlap), and "survey", points in 30 × 38 × 5 with values from 1.1 to 14.3 (small glyphs
// against the box). Each is drawn with spheres and with cubes (the glyph shape of the data set and
// of the baseline's instances). Clip glyphs is turned on with the planes the data set was loaded
// with; the box change moves the box's +x face between two places inside the data, the box
// otherwise around all the glyphs. After the runs the program's figures are printed as ratios to
// the baseline's, and the growth of each figure from 100 000 to 1 000 000 points.
//
// Needs a display: run under xvfb-run. Pass --points=10000,100000 to leave out the million,
// --sets=survey to measure one kind of file, --shapes=cube to measure one glyph shape, and
// --rounds=n for n repetitions of each figure (by default 3 at 10 000 points, 2 at 100 000, 1 at
// 1 000 000; the smallest figure counts).
#include "BasicVTKView.h"
#include "BenchMeasure.h"
#include "BenchWindow.h"
#include "BoxPlacement.h"
#include "DataSet.h"
#include "LookupTableEditor.h"
#include "MyDocument.h"
#include "ScatterFile.h"
#include "ToolkitOutputWindow.h"

#include <vtkActor.h>
#include <vtkBoxWidget.h>
#include <vtkCamera.h>
#include <vtkCubeSource.h>
#include <vtkGenericOpenGLRenderWindow.h>
#include <vtkGlyph3DMapper.h>
#include <vtkLookupTable.h>
#include <vtkNew.h>
#include <vtkPlane.h>
#include <vtkPlaneCollection.h>
#include <vtkPlanes.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataReader.h>
#include <vtkProperty.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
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
#include <array>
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

using Box = std::array<double, 6>;

// One file to clip: its path, the planes a data set loads it with, and the two boxes the box
// change moves between.
struct Subject {
    QString path;
    vtkSmartPointer<vtkPlanes> loadPlanes;
    Box boxes[2];
    std::array<double, 3> focus, eye;
};

std::map<std::string, std::map<int, Subject>> subjects; // set -> points -> subject

void setCamera(vtkRenderer* renderer, const Subject& subject) {
    vtkCamera* camera = renderer->GetActiveCamera();
    camera->SetFocalPoint(subject.focus.data());
    camera->SetPosition(subject.eye.data());
    camera->SetViewUp(0, 0, 1);
}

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
struct BarePipeline {
    vtkNew<vtkPolyDataReader> reader;
    vtkNew<vtkTransform> scale;
    vtkNew<vtkTransformFilter> transform;
    vtkSmartPointer<vtkPolyDataAlgorithm> shape;
    vtkNew<vtkGlyph3DMapper> glyphs;
    vtkNew<vtkPlaneCollection> planes;
    vtkNew<vtkActor> actor;

    BarePipeline(const Subject& subject, const std::string& shapeName) {
        if (shapeName == "cube")
            shape = vtkSmartPointer<vtkCubeSource>::New();
        else
            shape = vtkSmartPointer<vtkSphereSource>::New();
        reader->SetFileName(QFile::encodeName(subject.path).constData());
        reader->Update();
        double range[2];
        reader->GetOutput()->GetScalarRange(range);
        scale->Scale(1, 1, 5);
        transform->SetInputConnection(reader->GetOutputPort());
        transform->SetTransform(scale);
        transform->Update();
        glyphs->SetInputConnection(transform->GetOutputPort());
        glyphs->SetSourceConnection(shape->GetOutputPort());
        glyphs->SetScaleArray(vtkDataSetAttributes::SCALARS);
        glyphs->SetScaleModeToScaleByMagnitude();
        glyphs->SetScaleFactor(0.2);
        glyphs->SetLookupTable(LookupTableEditor::instance()->colorTable());
        glyphs->SetScalarRange(range);
        for (int k = 0; k < 6; ++k)
            planes->AddItem(vtkNew<vtkPlane>());
        glyphs->SetClippingPlanes(planes);
        setPlanes(subject.loadPlanes);
        actor->SetMapper(glyphs);
    }

    // The planes keep the inside of the box: each one's normal turned inwards, moved in place.
    void setPlanes(vtkPlanes* box) {
        for (int k = 0; k < 6; ++k) {
            double origin[3], normal[3];
            box->GetPoints()->GetPoint(k, origin);
            box->GetNormals()->GetTuple(k, normal);
            planes->GetItem(k)->SetOrigin(origin);
            planes->GetItem(k)->SetNormal(-normal[0], -normal[1], -normal[2]);
        }
    }

    void setBox(const Box& box) {
        vtkNew<vtkPlanes> boxPlanes;
        boxPlanes->SetBounds(box.data());
        setPlanes(boxPlanes);
    }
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
        bare.renderer->AddActor(pipeline.actor);
        bare.render();
        state.SetIterationTime(
            benchmeasure::recordTimes("bare", set + " " + shape + " clip on", points, watch));
        const double peak = peakSince(memory);
        record("bare", set + " " + shape + " memory", points, peak);
        bare.renderer->RemoveActor(pipeline.actor);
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
    bare.renderer->AddActor(pipeline.actor);
    bare.render();
    int round = 0;
    for (auto _ : state) {
        const Stopwatch watch;
        pipeline.setBox(subject.boxes[++round % 2]);
        bare.render();
        state.SetIterationTime(
            benchmeasure::recordTimes("bare", set + " " + shape + " box change", points, watch));
    }
    bare.renderer->RemoveActor(pipeline.actor);
}

void registerBenchmarks(const std::vector<std::string>& sets,
                        const std::vector<std::string>& shapes, const std::vector<int>& counts,
                        int rounds) {
    using Function = void (*)(benchmark::State&, const std::string&, const std::string&);
    const std::pair<const char*, Function> benchmarks[] = {
        {"clip_on/program", BM_ProgramClipOn},
        {"clip_on/bare", BM_BareClipOn},
        {"box_change/program", BM_ProgramBoxChange},
        {"box_change/bare", BM_BareBoxChange},
    };
    for (const std::string& set : sets)
        for (const std::string& shape : shapes)
            for (int points : counts) {
                const int repetitions = rounds > 0         ? rounds
                                        : points <= 10000  ? 3
                                        : points <= 100000 ? 2
                                                           : 1;
                for (const auto& [name, function] : benchmarks) {
                    benchmark::RegisterBenchmark((set + "/" + shape + "/" + name).c_str(), function,
                                                 set, shape)
                        ->Arg(points)
                        ->Iterations(1)
                        ->Repetitions(repetitions)
                        ->ReportAggregatesOnly(true)
                        ->UseManualTime()
                        ->Unit(benchmark::kMillisecond);
                }
            }
}

// The file, the planes a data set computes for it at load time (read from one loaded here), and
// boxes around its glyphs at the program's default scales whose +x face cuts the data at 40 %
// and at 60 % of its width.
Subject makeSubject(const QString& path, const std::array<double, 3>& size, Window& window) {
    Subject subject;
    subject.path = path;
    DataSet* dataSet = window.add(path);
    subject.loadPlanes = vtkSmartPointer<vtkPlanes>::New();
    subject.loadPlanes->SetPoints(dataSet->planes()->GetPoints());
    subject.loadPlanes->SetNormals(dataSet->planes()->GetNormals());
    double glyphs[6];
    dataSet->glyphActor()->GetBounds(glyphs);
    window.removeAll();
    for (int k = 0; k < 2; ++k) {
        Box& box = subject.boxes[k];
        std::copy(glyphs, glyphs + 6, box.begin());
        box[1] = size[0] * (k == 0 ? 0.4 : 0.6);
    }
    subject.focus = {size[0] / 2, size[1] / 2, size[2] * 5 / 2};
    const double reach = std::max({size[0], size[1], size[2] * 5});
    subject.eye = {subject.focus[0] + 0.6 * reach, subject.focus[1] - 1.6 * reach,
                   subject.focus[2] + 1.2 * reach};
    return subject;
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
    std::vector<std::string> sets;
    for (const QString& value : takeOption(arguments, "sets"))
        sets.push_back(value.toStdString());
    if (sets.empty())
        sets = {"random", "survey"};
    std::vector<std::string> shapes;
    for (const QString& value : takeOption(arguments, "shapes"))
        shapes.push_back(value.toStdString());
    if (shapes.empty())
        shapes = {"sphere", "cube"};
    const std::vector<QString> rounds = takeOption(arguments, "rounds");
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + 1, interleave);
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());

    QTemporaryDir dir;
    Window& window = Window::shared();
    Bare::shared();
    for (const std::string& set : sets)
        for (int points : counts) {
            const bool survey = set == "survey";
            const std::array<double, 3> size =
                survey ? std::array<double, 3>{30, 38, 5} : std::array<double, 3>{10, 5, 2};
            const QString path = scatterfile::writeScatterFile(
                dir.filePath(
                    QStringLiteral("%1-%2.vtk").arg(QString::fromStdString(set)).arg(points)),
                points, size, {0, 0, 0}, survey ? 1.1 : 0.5, survey ? 14.3 : 100);
            subjects[set][points] = makeSubject(path, size, window);
        }
    registerBenchmarks(sets, shapes, counts, rounds.empty() ? 0 : rounds.front().toInt());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::vector<std::string> measures;
    for (const std::string& set : sets)
        for (const std::string& shape : shapes)
            for (const char* measure :
                 {"clip on", "box change", "clip on cpu", "box change cpu", "memory"})
                measures.push_back(set + " " + shape + " " + measure);
    benchmeasure::printSummary(
        measures, counts, "peak growth of the resident set in MB while Clip glyphs is turned on");
    Window::instance().reset();
    return 0;
}
