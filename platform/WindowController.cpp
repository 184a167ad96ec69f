/*
 * Ties one main window to its document: the title follows the document's display name, gaining
 * activation emits `becameMain`, and an accepted close emits `closing`. Qt does not delete the
 * window when it closes.
 */
#include "WindowController.h"

#include "Document.h"

#include <QCloseEvent>

namespace platform {

WindowController::WindowController(Document* document) : document_(document) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    synchronizeWindowTitleWithDocumentName();
}

void WindowController::synchronizeWindowTitleWithDocumentName() {
    setWindowTitle(document_->displayName());
}

void WindowController::changeEvent(QEvent* event) {
    // Fires only when the change left this window active, not when it lost activation.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        emit becameMain(this);
    QMainWindow::changeEvent(event);
}

void WindowController::closeEvent(QCloseEvent* event) {
    event->accept();
    emit closing(this);
}

} // namespace platform
