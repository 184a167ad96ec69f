#pragma once

#include <QMainWindow>

namespace platform {

class Document;

// The window of one document. Closing it closes the document.
class WindowController : public QMainWindow {
    Q_OBJECT
public:
    explicit WindowController(Document* document);

    Document* document() const { return document_; }
    void synchronizeWindowTitleWithDocumentName();

signals:
    void becameMain(platform::WindowController* controller);
    void closing(platform::WindowController* controller);

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    Document* document_;
};

} // namespace platform
