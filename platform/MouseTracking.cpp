/*
 * Holds back input while a widget tracks a left-button drag. From construction until finish the
 * tracker filters every event of the application: the widget's moves and left releases and
 * window-level events pass, and other input is copied into waiting and swallowed. finish removes
 * the filter and posts the copies, in arrival order, to receivers still alive.
 */
#include "MouseTracking.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QShortcutEvent>
#include <QWheelEvent>
#include <QWidget>

namespace platform {

namespace {

// A copy of an input event that can be posted later; null for events that are not input.
std::unique_ptr<QEvent> copyOfInput(const QEvent* event) {
    // Each copy keeps the original's class so its receiver handles it as before.
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return std::make_unique<QKeyEvent>(*static_cast<const QKeyEvent*>(event));
    case QEvent::Shortcut:
        return std::make_unique<QShortcutEvent>(*static_cast<const QShortcutEvent*>(event));
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return std::make_unique<QMouseEvent>(*static_cast<const QMouseEvent*>(event));
    case QEvent::Wheel:
        return std::make_unique<QWheelEvent>(*static_cast<const QWheelEvent*>(event));
    case QEvent::ContextMenu:
        return std::make_unique<QContextMenuEvent>(*static_cast<const QContextMenuEvent*>(event));
    default:
        return nullptr;
    }
}

} // namespace

MouseTracking::MouseTracking(QWidget* widget, std::function<void()> lost)
    : widget(widget), lost(std::move(lost)) {
    QCoreApplication::instance()->installEventFilter(this);
}

MouseTracking::~MouseTracking() {
    finish();
}

void MouseTracking::finish() {
    // finish runs both on a lost press and from the destructor, so a second call does nothing.
    if (finished)
        return;
    finished = true;
    if (QCoreApplication* application = QCoreApplication::instance()) {
        application->removeEventFilter(this);
        // Receivers deleted meanwhile are skipped; postEvent takes ownership of each released
        // event.
        for (Waiting& w : waiting)
            if (w.receiver)
                QCoreApplication::postEvent(w.receiver, w.event.release());
    }
    waiting.clear();
}

bool MouseTracking::isTracked(QObject* watched, const QEvent* event) const {
    if (watched != widget.data())
        return false;
    if (event->type() == QEvent::MouseMove)
        return true;
    return event->type() == QEvent::MouseButtonRelease &&
           static_cast<const QMouseEvent*>(event)->button() == Qt::LeftButton;
}

bool MouseTracking::eventFilter(QObject* watched, QEvent* event) {
    if (finished)
        return false;
    // A move without the left button, on any object, means the release was missed.
    if (event->type() == QEvent::MouseMove &&
        !(static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton)) {
        finish();
        if (lost)
            lost();
        return false;
    }
    // A window hands its input on to its widgets, where it is sorted.
    if (watched->isWindowType() || isTracked(watched, event))
        return false;
    std::unique_ptr<QEvent> copy = copyOfInput(event);
    if (!copy)
        return false;
    // Returning true swallows the original; finish delivers the copy.
    waiting.push_back({watched, std::move(copy)});
    return true;
}

} // namespace platform
