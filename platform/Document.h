#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

namespace platform {

class WindowController;

// A document of a document-based application: one per document window. The document
// controller creates it, builds its window from the interface definition it names and calls
// it back when the window has loaded and when the application terminates.
class Document : public QObject {
    Q_OBJECT
public:
    Document();
    ~Document() override;

    // Name of the interface definition the window is built from.
    virtual QString windowNibName() const = 0;
    // Called once the window has been built and its outlets connected.
    virtual void windowControllerDidLoadNib(WindowController* windowController);
    // The bytes to write when the document is saved; no value means the save fails.
    virtual std::optional<QByteArray> dataRepresentationOfType(const QString& type) = 0;
    // Reads an opened file's contents; false means the open fails.
    virtual bool loadDataRepresentation(const QByteArray& data, const QString& type) = 0;
    // Sent to the application's delegate when the application quits.
    virtual void applicationWillTerminate() {}
    // Asks the document to redisplay the view that stands first in its window.
    virtual void displayFirstResponder() {}

    QString fileName() const { return fileName_; }
    void setFileName(const QString& fileName) { fileName_ = fileName; }
    QString displayName() const;
    void setUntitledNumber(int number) { untitledNumber = number; }
    WindowController* windowController() const;
    void setWindowController(WindowController* controller);

private:
    QString fileName_;
    int untitledNumber = 1;
    QPointer<WindowController> windowController_;
};

} // namespace platform
