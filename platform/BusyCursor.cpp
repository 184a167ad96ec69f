/*
 * Wraps Qt's application-wide override-cursor stack. The guards push and pop the wait cursor,
 * holdThroughPostedEvents keeps one up until the events queued so far have run, and the pause
 * takes every pushed cursor off and restores them as they were stacked. Without a GUI application
 * each call does nothing.
 */
#include "BusyCursor.h"

#include <QApplication>

#include <memory>

namespace platform {

namespace {

bool haveApplication() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

} // namespace

BusyCursor::BusyCursor() {
    if (haveApplication())
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyCursor::~BusyCursor() {
    if (haveApplication())
        QGuiApplication::restoreOverrideCursor();
}

void BusyCursor::holdThroughPostedEvents() {
    if (!haveApplication())
        return;
    // The queued lambda holds the only other reference, so the guard, and with it the wait cursor,
    // goes once that call has run and been destroyed.
    auto held = std::make_shared<BusyCursor>();
    // Posted behind every event already waiting; the guard goes when the call has run.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [held] {}, Qt::QueuedConnection);
}

BusyCursorPause::BusyCursorPause() {
    if (!haveApplication())
        return;
    while (const QCursor* cursor = QGuiApplication::overrideCursor()) {
        paused.push_back(*cursor);
        QGuiApplication::restoreOverrideCursor();
    }
}

BusyCursorPause::~BusyCursorPause() {
    if (!haveApplication())
        return;
    // paused holds the innermost cursor first, so pushing in reverse rebuilds the stack outermost
    // first.
    for (auto it = paused.rbegin(); it != paused.rend(); ++it)
        QGuiApplication::setOverrideCursor(*it);
}

} // namespace platform
