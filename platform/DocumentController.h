#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <QMessageBox>

class QMainWindow;

namespace platform {

class Document;
class WindowController;

// Runs the documents of the application: creates, opens, saves and closes them, builds each
// document's window from its interface definition, keeps the application's delegate and knows
// the main document window. One exists while the application runs (`shared`).
class DocumentController : public QObject {
    Q_OBJECT
public:
    // Makes a new document; returns null when the document cannot be made.
    using DocumentFactory = std::function<std::unique_ptr<Document>()>;
    // Fills a document window from an interface definition and connects the owner's outlets.
    using InterfaceLoader = std::function<void(Document* owner, QMainWindow* window)>;

    explicit DocumentController(DocumentFactory factory);
    ~DocumentController() override;

    static DocumentController* shared();

    void registerInterface(const QString& nibName, InterfaceLoader loader);

    // File menu actions. Each returns the document concerned, or null when nothing happened.
    Document* newDocument();
    Document* openDocument(const QString& path);
    bool saveDocument(Document* document, const QString& path);
    void closeDocument(Document* document);

    // The dialogs behind Open… and Save As…; tests replace them with scripted answers.
    std::function<QString()> chooseFileToOpen;
    std::function<QString(Document*)> chooseFileToSave;

    const std::vector<std::unique_ptr<Document>>& documents() const { return documents_; }

    // The application's delegate: held, not owned; a closed document never stays delegate.
    Document* delegate() const { return delegate_; }
    void setDelegate(Document* document);

    // The document whose window was made active last.
    Document* mainDocument() const { return mainDocument_; }

    // The last alert shown (a failed save), or null.
    QMessageBox* lastAlert() const { return lastAlert_; }

private:
    void installMenus(WindowController* window);
    Document* addDocument(std::unique_ptr<Document> document, const QString& path);
    void saveDocumentAs(Document* document);
    void applicationWillTerminate();

    DocumentFactory factory;
    std::map<QString, InterfaceLoader> interfaces;
    std::vector<std::unique_ptr<Document>> documents_;
    std::vector<Document*> loadOrder;
    Document* delegate_ = nullptr;
    Document* mainDocument_ = nullptr;
    int untitledCount = 0;
    QPointer<QMessageBox> lastAlert_;
};

// The redisplay request: redisplays the view that stands first in the main document window.
void requestRedisplay();

} // namespace platform
