// Adding a data set and drawing its glyphs for the first time, through the program (the Add
// button's path: open panel, init, insertion, the layer switches, the view's draw) and, in the
// same program and the same view, through the same toolkit pipeline built bare. The files are
// binary legacy .vtk files of scattered points, written at start-up into a temporary folder.
//
// Needs a display: run under xvfb-run.
#include "BasicVTKView.h"
#include "DataSet.h"
#include "DocumentController.h"
#include "LookupTableEditor.h"
#include "MyDocument.h"
#include "OpenPanel.h"
#include "ToolkitOutputWindow.h"

#include <vtkActor.h>
#include <vtkCamera.h>
#include <vtkCellArray.h>
#include <vtkClipPolyData.h>
#include <vtkClipVolume.h>
#include <vtkDataSetMapper.h>
#include <vtkFloatArray.h>
#include <vtkGenericOpenGLRenderWindow.h>
#include <vtkGlyph3D.h>
#include <vtkLookupTable.h>
#include <vtkMinimalStandardRandomSequence.h>
#include <vtkNew.h>
#include <vtkPlanes.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkPolyDataReader.h>
#include <vtkPolyDataWriter.h>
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
#include <chrono>
#include <map>
#include <vector>

namespace {

std::map<int, QString> files; // points -> path

// Scattered points in 100 × 100 × 10 with values from 1 to 100.
QString writePoints(const QTemporaryDir& dir, int count) {
    vtkNew<vtkMinimalStandardRandomSequence> random;
    random->SetSeed(count);
    vtkNew<vtkPoints> points;
    vtkNew<vtkFloatArray> values;
    values->SetName("value");
    for (int i = 0; i < count; ++i) {
        double p[3];
        for (double& coordinate : p) {
            coordinate = random->GetValue();
            random->Next();
        }
        points->InsertNextPoint(100 * p[0], 100 * p[1], 10 * p[2]);
        values->InsertNextValue(static_cast<float>(1 + 99 * random->GetValue()));
        random->Next();
    }
    vtkNew<vtkPolyData> data;
    data->SetPoints(points);
    data->GetPointData()->SetScalars(values);
    vtkNew<vtkPolyDataWriter> writer;
    writer->SetInputData(data);
    writer->SetFileTypeToBinary();
    const QString path = dir.filePath(QStringLiteral("points-%1.vtk").arg(count));
    writer->SetFileName(QFile::encodeName(path).constData());
    writer->Write();
    return path;
}

// One document window, opened once for all runs and closed before the application goes.
struct Window {
    std::unique_ptr<platform::DocumentController> controller;
    MyDocument* document = nullptr;
    BasicVTKView* view = nullptr;

    static std::unique_ptr<Window>& instance() {
        static std::unique_ptr<Window> window;
        return window;
    }

    static Window& shared() {
        std::unique_ptr<Window>& window = instance();
        if (!window)
            window = std::make_unique<Window>();
        return *window;
    }

    Window() {
        controller = std::make_unique<platform::DocumentController>(
            [] { return std::make_unique<MyDocument>(); });
        controller->registerInterface(QStringLiteral("MyDocument"), &MyDocument::loadInterface);
        document = static_cast<MyDocument*>(controller->newDocument());
        view = document->leftVTKView;
        document->glyphColorEditor->loadBlueRed();
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 10000 &&
               !(view->getInteractor() && view->getInteractor()->GetInitialized() &&
                 !view->needsDisplay()))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    vtkRenderer* renderer() const { return view->getRenderer(); }

    // The same view of the points for every run.
    void frame() const {
        vtkCamera* camera = renderer()->GetActiveCamera();
        camera->SetFocalPoint(50, 50, 25);
        camera->SetPosition(50, -150, 150);
        camera->SetViewUp(0, 0, 1);
    }

    void finish() const { view->getVTKRenderWindow()->WaitForCompletion(); }
};

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_ProgramAddAndFirstDraw(benchmark::State& state) {
    Window& window = Window::shared();
    const QString path = files.at(static_cast<int>(state.range(0)));
    auto previous = platform::OpenPanel::setRunner(
        [path](const platform::OpenPanel&) { return QStringList{path}; });
    auto* controller = window.document->dataSetController();
    for (auto _ : state) {
        window.frame();
        const auto start = Clock::now();
        controller->add();
        DataSet* dataSet = window.document->dataSets()->back().get();
        dataSet->setVisible(true);
        dataSet->setGlyphVisible(true);
        window.view->display();
        window.finish();
        state.SetIterationTime(seconds(start));

        controller->setSelectionIndexes({0});
        controller->remove();
        QCoreApplication::processEvents();
    }
    platform::OpenPanel::setRunner(previous);
}

// What the program builds for one data set, with nothing of the program around it.
struct BarePipeline {
    vtkSmartPointer<vtkActor> glyphActor, volumeActor, clippedGlyphActor, clippedVolumeActor;

    explicit BarePipeline(const QString& path, vtkLookupTable* table) {
        vtkNew<vtkPolyDataReader> reader;
        reader->SetFileName(QFile::encodeName(path).constData());
        reader->Update();
        double range[2];
        reader->GetOutput()->GetScalarRange(range);

        vtkNew<vtkTransform> scale;
        vtkNew<vtkTransformFilter> transformFilter;
        transformFilter->SetInputConnection(reader->GetOutputPort());
        transformFilter->SetTransform(scale);
        vtkNew<vtkSphereSource> sphere;
        vtkNew<vtkGlyph3D> glyph;
        glyph->SetInputConnection(transformFilter->GetOutputPort());
        glyph->SetSourceConnection(0, sphere->GetOutputPort());
        glyph->SetScaleFactor(1.0);
        glyph->SetColorMode(VTK_COLOR_BY_SCALAR);
        vtkNew<vtkPolyDataMapper> glyphMapper;
        glyphMapper->SetInputConnection(glyph->GetOutputPort());
        glyphActor = actor(glyphMapper, table, range);

        vtkNew<vtkShepardMethod> shepard;
        shepard->SetInputConnection(transformFilter->GetOutputPort());
        shepard->SetSampleDimensions(30, 38, 6);
        transformFilter->Update();
        shepard->SetModelBounds(transformFilter->GetOutput()->GetBounds());
        vtkNew<vtkDataSetMapper> volumeMapper;
        volumeMapper->SetInputConnection(shepard->GetOutputPort());
        volumeActor = actor(volumeMapper, table, range);

        vtkNew<vtkPlanes> planes;
        glyph->Update();
        planes->SetBounds(glyph->GetOutput()->GetBounds());
        vtkNew<vtkClipPolyData> glyphClipper;
        glyphClipper->SetInputConnection(glyph->GetOutputPort());
        glyphClipper->SetClipFunction(planes);
        glyphClipper->InsideOutOn();
        vtkNew<vtkDataSetMapper> clippedGlyphMapper;
        clippedGlyphMapper->SetInputConnection(glyphClipper->GetOutputPort());
        clippedGlyphActor = actor(clippedGlyphMapper, table, range);
        vtkNew<vtkClipVolume> volumeClipper;
        volumeClipper->SetInputConnection(shepard->GetOutputPort());
        volumeClipper->SetClipFunction(planes);
        volumeClipper->InsideOutOn();
        vtkNew<vtkDataSetMapper> clippedVolumeMapper;
        clippedVolumeMapper->SetInputConnection(volumeClipper->GetOutputPort());
        clippedVolumeActor = actor(clippedVolumeMapper, table, range);

        // The defaults: a new sphere, z scale 5 with the grid refitted, glyph scale 0.2.
        vtkNew<vtkSphereSource> defaultSphere;
        glyph->SetSourceConnection(0, defaultSphere->GetOutputPort());
        scale->Identity();
        scale->Scale(1, 1, 5);
        shepard->Update();
        shepard->SetModelBounds(vtkDataSet::SafeDownCast(shepard->GetInput())->GetBounds());
        glyph->SetScaleFactor(0.2f);
    }

    static vtkSmartPointer<vtkActor> actor(vtkMapper* mapper, vtkLookupTable* table,
                                           const double range[2]) {
        mapper->ScalarVisibilityOn();
        mapper->SetLookupTable(table);
        mapper->SetScalarRange(range);
        auto actor = vtkSmartPointer<vtkActor>::New();
        actor->SetMapper(mapper);
        actor->VisibilityOff();
        return actor;
    }

    std::vector<vtkActor*> actors() const {
        return {glyphActor, volumeActor, clippedVolumeActor, clippedGlyphActor};
    }
};

void BM_BareAddAndFirstDraw(benchmark::State& state) {
    Window& window = Window::shared();
    const QString path = files.at(static_cast<int>(state.range(0)));
    vtkLookupTable* table = LookupTableEditor::instance()->colorTable();
    vtkRenderer* renderer = window.renderer();
    for (auto _ : state) {
        window.frame();
        const auto start = Clock::now();
        BarePipeline pipeline(path, table);
        for (vtkActor* actor : pipeline.actors())
            renderer->AddActor(actor);
        pipeline.glyphActor->VisibilityOn();
        renderer->ResetCameraClippingRange();
        window.view->getVTKRenderWindow()->Render();
        window.finish();
        state.SetIterationTime(seconds(start));

        for (vtkActor* actor : pipeline.actors())
            renderer->RemoveActor(actor);
        QCoreApplication::processEvents();
    }
}

// One iteration is one data set added and drawn. The smallest time of the repetitions is the
// figure least disturbed by whatever else runs on the machine; the runs of both kinds are
// interleaved at random.
void registerBenchmarks() {
    for (const auto& [points, repetitions] : {std::pair<int, int>{10000, 15}, {100000, 5}}) {
        for (const auto& [name, function] :
             {std::pair<const char*, void (*)(benchmark::State&)>{"AddAndFirstDraw/program",
                                                                  BM_ProgramAddAndFirstDraw},
              {"AddAndFirstDraw/bare", BM_BareAddAndFirstDraw}}) {
            benchmark::RegisterBenchmark(name, function)
                ->Arg(points)
                ->Iterations(1)
                ->Repetitions(repetitions)
                ->ComputeStatistics("min",
                                    [](const std::vector<double>& v) {
                                        return *std::min_element(v.begin(), v.end());
                                    })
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
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + 1, interleave);
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());

    QTemporaryDir dir;
    for (int points : {10000, 100000})
        files[points] = writePoints(dir, points);
    registerBenchmarks();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Window::instance().reset();
    return 0;
}
