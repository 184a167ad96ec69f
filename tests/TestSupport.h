#pragma once

#include <QColor>
#include <QEvent>
#include <QImage>
#include <QPoint>

class QWidget;
#include <QString>

#include <functional>
#include <memory>

class BasicVTKView;
class MyDocument;

namespace platform {
class DocumentController;
}

namespace testing_support {

// Processes events until the condition holds or the bound runs out; returns the condition.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 20000);

// Processes the events that are due now, a few rounds.
void processEvents();

// A document controller for MyDocument windows, as the program makes it.
std::unique_ptr<platform::DocumentController> makeDocumentController();

// Opens a new document window and waits until its 3-D view has drawn once.
MyDocument* openDocumentWindow(platform::DocumentController& controller);

// Draws the view now and returns what its render window shows.
QImage renderedImage(BasicVTKView* view);

// One mouse event of the left button, delivered straight to the widget.
void sendMouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// A left-button drag delivered straight to the widget: a press at `from`, `steps` moves on the
// line to `to`, and a release there (a click when both points are equal and steps is 0).
void drag(QWidget* widget, QPoint from, QPoint to, int steps = 20,
          Qt::KeyboardModifiers modifiers = Qt::NoModifier,
          Qt::KeyboardModifiers releaseModifiers = Qt::NoModifier);

// Writes `bytes` as the whole of the file at `path`, made or emptied first; false when it cannot.
bool writeFile(const QString& path, const QByteArray& bytes);

// Path of a fixture in tests/data.
QString dataPath(const QString& name);

// True when two colours differ by at most `tolerance` in each channel.
bool near(const QColor& a, const QColor& b, int tolerance = 3);

} // namespace testing_support
