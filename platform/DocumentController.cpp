/*
 * Drives each document from creation to closing. newDocument and openDocument make a document
 * through the factory and hand it to addDocument, which takes ownership, builds a window
 * controller with a File menu, runs the loader registered under the document's nib name and
 * connects the window's signals. A closing window ends in closeDocument, which drops the document
 * and schedules it and its window for deletion. loadOrder keeps documents in the order they were
 * added, so the delegate and main document fall back to the latest one remaining.
 */
#include "DocumentController.h"

#include "Document.h"
#include "WindowController.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenuBar>
#include <QMessageBox>

#include <algorithm>

namespace platform {

namespace {
DocumentController* sharedController = nullptr;
}

DocumentController::DocumentController(DocumentFactory factory) : factory(std::move(factory)) {
    // The latest controller constructed becomes the shared one; the destructor clears it only
    // while it is still this one.
    sharedController = this;
    chooseFileToOpen = [] { return QFileDialog::getOpenFileName(nullptr, tr("Open")); };
    chooseFileToSave = [](Document* document) {
        return QFileDialog::getSaveFileName(nullptr, tr("Save As"), document->displayName());
    };
    // The delegate document hears of the application quitting through this connection.
    connect(qApp, &QCoreApplication::aboutToQuit, this,
            &DocumentController::applicationWillTerminate);
}

DocumentController::~DocumentController() {
    // The raw delegate and main pointers are cleared before the documents they may point at are
    // destroyed with documents_.
    delegate_ = nullptr;
    mainDocument_ = nullptr;
    for (const auto& document : documents_)
        delete document->windowController();
    documents_.clear();
    if (sharedController == this)
        sharedController = nullptr;
}

DocumentController* DocumentController::shared() {
    return sharedController;
}

void DocumentController::registerInterface(const QString& nibName, InterfaceLoader loader) {
    interfaces[nibName] = std::move(loader);
}

Document* DocumentController::newDocument() {
    auto document = factory();
    if (!document)
        return nullptr;
    // Numbers are never reused: the first new document is 1 (plain Untitled), the second 2, even
    // after the first has closed.
    document->setUntitledNumber(++untitledCount);
    return addDocument(std::move(document), QString());
}

Document* DocumentController::openDocument(const QString& path) {
    // An empty path, which the open dialog returns on cancel, opens nothing.
    if (path.isEmpty())
        return nullptr;
    auto document = factory();
    if (!document)
        return nullptr;
    // The document type reads nothing from its files, so the file's contents are not loaded.
    if (!document->loadDataRepresentation(QByteArray(), QFileInfo(path).suffix()))
        return nullptr;
    return addDocument(std::move(document), path);
}

Document* DocumentController::addDocument(std::unique_ptr<Document> owned, const QString& path) {
    // The document is stored first so the controller owns it while its window is built; the loader
    // runs before windowControllerDidLoadNib so the outlets exist when the document is told. A nib
    // name with no registered loader leaves the window unfilled.
    Document* document = owned.get();
    document->setFileName(path);
    documents_.push_back(std::move(owned));

    auto* window = new WindowController(document);
    document->setWindowController(window);
    installMenus(window);
    const auto loader = interfaces.find(document->windowNibName());
    if (loader != interfaces.end())
        loader->second(document, window);
    // These two connections keep mainDocument_ and the document list in step with what the user
    // does to the window.
    connect(window, &WindowController::becameMain, this,
            [this](WindowController* w) { mainDocument_ = w->document(); });
    connect(window, &WindowController::closing, this,
            [this](WindowController* w) { closeDocument(w->document()); });

    loadOrder.push_back(document);
    document->windowControllerDidLoadNib(window);
    // The new window is shown and activated, so its document becomes main at once.
    mainDocument_ = document;
    window->show();
    window->raise();
    window->activateWindow();
    return document;
}

bool DocumentController::saveDocument(Document* document, const QString& path) {
    if (!document || path.isEmpty())
        return false;
    // The file's suffix is the type passed to the document; no data, a failed open or a short
    // write all count as failure.
    const auto data = document->dataRepresentationOfType(QFileInfo(path).suffix());
    bool saved = false;
    if (data) {
        QFile file(path);
        saved = file.open(QIODevice::WriteOnly) && file.write(*data) == data->size();
    }
    if (!saved) {
        // open() shows the alert window-modal over the document's window; it deletes itself when
        // closed, and lastAlert_ then turns null.
        auto* alert = new QMessageBox(QMessageBox::Warning, tr("Save"),
                                      tr("The document “%1” could not be saved as “%2”.")
                                          .arg(document->displayName(), QFileInfo(path).fileName()),
                                      QMessageBox::Ok, document->windowController());
        alert->setAttribute(Qt::WA_DeleteOnClose);
        alert->open();
        lastAlert_ = alert;
        return false;
    }
    // The name changes only after a successful write, so a failed Save As keeps the old file name.
    document->setFileName(path);
    if (document->windowController())
        document->windowController()->synchronizeWindowTitleWithDocumentName();
    return true;
}

void DocumentController::saveDocumentAs(Document* document) {
    const QString path = chooseFileToSave(document);
    if (!path.isEmpty())
        saveDocument(document, path);
}

void DocumentController::closeDocument(Document* document) {
    const auto it = std::find_if(documents_.begin(), documents_.end(),
                                 [document](const auto& d) { return d.get() == document; });
    // A document not in the list is ignored, which makes a second closing signal for it harmless.
    if (it == documents_.end())
        return;
    // Removing it first makes the fallback the latest remaining document: with A, B, C open and C
    // main, closing C makes B main.
    loadOrder.erase(std::remove(loadOrder.begin(), loadOrder.end(), document), loadOrder.end());
    if (delegate_ == document)
        delegate_ = loadOrder.empty() ? nullptr : loadOrder.back();
    if (mainDocument_ == document)
        mainDocument_ = loadOrder.empty() ? nullptr : loadOrder.back();

    // Ownership leaves the list before the erase; the window is hidden at once but deleted later,
    // since this can run from that window's own closing signal.
    std::unique_ptr<Document> owned = std::move(*it);
    documents_.erase(it);
    WindowController* window = owned->windowController();
    if (window) {
        window->hide();
        window->deleteLater();
    }
    // The document goes with its window, once the window's pending events are done.
    owned.release()->deleteLater();
}

void DocumentController::setDelegate(Document* document) {
    delegate_ = document;
}

void DocumentController::applicationWillTerminate() {
    if (delegate_)
        delegate_->applicationWillTerminate();
}

void DocumentController::installMenus(WindowController* window) {
    // Each window gets its own File menu; Save on a document with no file name goes through Save
    // As to ask for one.
    QMenu* file = window->menuBar()->addMenu(tr("&File"));
    file->addAction(
        tr("&New"), this, [this] { newDocument(); }, QKeySequence::New);
    file->addAction(
        tr("&Open…"), this, [this] { openDocument(chooseFileToOpen()); }, QKeySequence::Open);
    file->addSeparator();
    file->addAction(
        tr("&Close"), window, [window] { window->close(); }, QKeySequence::Close);
    file->addAction(
        tr("&Save"), window,
        [this, window] {
            Document* document = window->document();
            if (document->fileName().isEmpty())
                saveDocumentAs(document);
            else
                saveDocument(document, document->fileName());
        },
        QKeySequence::Save);
    file->addAction(
        tr("Save &As…"), window, [this, window] { saveDocumentAs(window->document()); },
        QKeySequence::SaveAs);
    file->addSeparator();
    file->addAction(tr("&Quit"), qApp, &QCoreApplication::quit, QKeySequence::Quit);
}

void requestRedisplay() {
    // Does nothing when there is no controller or no main document.
    DocumentController* controller = DocumentController::shared();
    if (controller && controller->mainDocument())
        controller->mainDocument()->displayFirstResponder();
}

} // namespace platform
