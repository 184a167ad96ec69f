/*
 * Starts the program: the allocator is set up first, and the default surface format is set before
 * QApplication exists. A controller that makes MyDocument windows then opens one document, and the
 * event loop runs.
 */
#include "Allocator.h"
#include "DocumentController.h"
#include "MyDocument.h"
#include "ToolkitOutputWindow.h"

#include <QApplication>
#include <QSurfaceFormat>
#include <QVTKOpenGLNativeWidget.h>

int main(int argc, char* argv[]) {
    platform::setUpAllocator();
    QSurfaceFormat::setDefaultFormat(QVTKOpenGLNativeWidget::defaultFormat());
    QApplication application(argc, argv);
    platform::ToolkitOutputWindow::install();

    platform::DocumentController documents([] { return std::make_unique<MyDocument>(); });
    documents.registerInterface(QStringLiteral("MyDocument"), &MyDocument::loadInterface);
    documents.newDocument();
    return application.exec();
}
