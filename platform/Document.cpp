/*
 * Base document behaviour: a file name, a title for unsaved documents and a weak link to the
 * window controller that turns null once that window is gone.
 */
#include "Document.h"

#include "WindowController.h"

#include <QFileInfo>

namespace platform {

Document::Document() = default;
Document::~Document() = default;

void Document::windowControllerDidLoadNib(WindowController*) {}

QString Document::displayName() const {
    if (!fileName_.isEmpty())
        return QFileInfo(fileName_).fileName();
    // An untitled number of 1 or less gives plain Untitled; 3 gives Untitled 3.
    return untitledNumber <= 1 ? QStringLiteral("Untitled")
                               : QStringLiteral("Untitled %1").arg(untitledNumber);
}

WindowController* Document::windowController() const {
    return windowController_;
}

void Document::setWindowController(WindowController* controller) {
    windowController_ = controller;
}

} // namespace platform
