/*
 * Drives a real program document for the benchmarks. The constructor makes a controller and one
 * document, and data sets are added and removed through the same controller calls the buttons use.
 * showViewAt pumps the event loop until the view has its size and has been drawn.
 */
#include "BenchWindow.h"

#include "BasicVTKView.h"
#include "DataSet.h"
#include "LookupTableEditor.h"
#include "MyDocument.h"
#include "OpenPanel.h"

#include <vtkGenericOpenGLRenderWindow.h>
#include <vtkRenderWindowInteractor.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

BenchWindow::BenchWindow() {
    controller = std::make_unique<platform::DocumentController>(
        [] { return std::make_unique<MyDocument>(); });
    controller->registerInterface(QStringLiteral("MyDocument"), &MyDocument::loadInterface);
    document = static_cast<MyDocument*>(controller->newDocument());
    view = document->leftVTKView;
    document->glyphColorEditor->loadBlueRed();
}

DataSet* BenchWindow::add(const QString& path) {
    // The open panel returns the path without a dialog while the Add button's path runs, and the
    // previous runner is restored afterwards.
    auto previous = platform::OpenPanel::setRunner(
        [path](const platform::OpenPanel&) { return QStringList{path}; });
    document->dataSetController()->add();
    platform::OpenPanel::setRunner(previous);
    // The new data set is the last one in the document.
    DataSet* dataSet = document->dataSets()->back().get();
    dataSet->setVisible(true);
    dataSet->setGlyphVisible(true);
    return dataSet;
}

void BenchWindow::finish() const {
    view->getVTKRenderWindow()->WaitForCompletion();
}

void BenchWindow::showViewAt(int width, int height) {
    const QSize size(width, height);
    QWidget* top = view->window();
    QElapsedTimer timer;
    timer.start();
    // Gives up after 10 seconds; otherwise it waits until the interactor is initialised, no redraw
    // is pending and the size is right.
    while (timer.elapsed() < 10000 &&
           !(view->getInteractor() && view->getInteractor()->GetInitialized() &&
             !view->needsDisplay() && view->size() == size)) {
        if (view->size() != size)
            top->resize(top->size() + size - view->size());
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    std::fprintf(stderr, "program view %d x %d, multisamples %d\n", view->width(), view->height(),
                 view->getVTKRenderWindow()->GetMultiSamples());
}

void BenchWindow::removeAll() {
    while (!document->dataSets()->empty()) {
        // Each pass selects and removes the first data set until none is left.
        document->dataSetController()->setSelectionIndexes({0});
        document->dataSetController()->remove();
    }
    // Lets the events that the removals queued run before the caller goes on.
    QCoreApplication::processEvents();
}
