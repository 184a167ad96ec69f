#include "BenchWindow.h"

#include "BasicVTKView.h"
#include "DataSet.h"
#include "LookupTableEditor.h"
#include "MyDocument.h"
#include "OpenPanel.h"

#include <vtkGenericOpenGLRenderWindow.h>

BenchWindow::BenchWindow() {
    controller = std::make_unique<platform::DocumentController>(
        [] { return std::make_unique<MyDocument>(); });
    controller->registerInterface(QStringLiteral("MyDocument"), &MyDocument::loadInterface);
    document = static_cast<MyDocument*>(controller->newDocument());
    view = document->leftVTKView;
    document->glyphColorEditor->loadBlueRed();
}

DataSet* BenchWindow::add(const QString& path) {
    auto previous = platform::OpenPanel::setRunner(
        [path](const platform::OpenPanel&) { return QStringList{path}; });
    document->dataSetController()->add();
    platform::OpenPanel::setRunner(previous);
    DataSet* dataSet = document->dataSets()->back().get();
    dataSet->setVisible(true);
    dataSet->setGlyphVisible(true);
    return dataSet;
}

void BenchWindow::finish() const {
    view->getVTKRenderWindow()->WaitForCompletion();
}
