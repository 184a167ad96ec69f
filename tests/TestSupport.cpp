/*
 * Helpers that let tests drive the Qt event loop, a document window and its 3-D view. waitUntil
 * and processEvents both pump events and also deliver deferred deletions, so objects released with
 * deleteLater are gone before a test checks. openDocumentWindow creates a document through a
 * controller such as the one makeDocumentController builds, then waits until the left view is
 * valid, initialized and has nothing left to draw. drag is built on sendMouse, which delivers
 * events synchronously, and ends with processEvents so work queued by the drag has run.
 */
#include "TestSupport.h"

#include "BasicVTKView.h"
#include "DocumentController.h"
#include "MyDocument.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QThread>
#include <QWidget>

#include <cstdlib>

namespace testing_support {

bool waitUntil(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents does not run DeferredDelete events, so they are sent here explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(1);
    }
    return true;
}

void processEvents() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

std::unique_ptr<platform::DocumentController> makeDocumentController() {
    auto controller = std::make_unique<platform::DocumentController>(
        [] { return std::make_unique<MyDocument>(); });
    controller->registerInterface(QStringLiteral("MyDocument"), &MyDocument::loadInterface);
    return controller;
}

MyDocument* openDocumentWindow(platform::DocumentController& controller) {
    auto* document = static_cast<MyDocument*>(controller.newDocument());
    if (!document)
        return nullptr;
    BasicVTKView* view = document->leftVTKView;
    // The result of the wait is not checked: after the default 20000 ms the document is returned
    // anyway.
    waitUntil([view] {
        return view->isValid() && view->getInteractor() &&
               view->getInteractor()->GetInitialized() && !view->needsDisplay();
    });
    return document;
}

QImage renderedImage(BasicVTKView* view) {
    view->display();
    return view->grabFramebuffer();
}

void sendMouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers) {
    // The event's button is always the left one, while `buttons` is the held state, which is why a
    // release passes Qt::NoButton.
    QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), Qt::LeftButton, buttons,
                      modifiers);
    QCoreApplication::sendEvent(widget, &event);
}

void drag(QWidget* widget, QPoint from, QPoint to, int steps, Qt::KeyboardModifiers modifiers,
          Qt::KeyboardModifiers releaseModifiers) {
    sendMouse(widget, QEvent::MouseButtonPress, from, Qt::LeftButton, modifiers);
    for (int k = 1; k <= steps; ++k) {
        // QPoint division rounds: from (0,0) to (10,0) in 3 steps moves to x 3, 7, 10, so the last
        // move lands on `to`.
        const QPoint at = from + (to - from) * k / steps;
        sendMouse(widget, QEvent::MouseMove, at, Qt::LeftButton, modifiers);
    }
    sendMouse(widget, QEvent::MouseButtonRelease, to, Qt::NoButton, releaseModifiers);
    processEvents();
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // A short write counts as failure.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

QString dataPath(const QString& name) {
    return QStringLiteral(SCATTERVIEW_TEST_DATA) + QLatin1Char('/') + name;
}

bool near(const QColor& a, const QColor& b, int tolerance) {
    // Alpha is not compared.
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace testing_support
