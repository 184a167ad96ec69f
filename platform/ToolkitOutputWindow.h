#pragma once

#include <vtkOutputWindow.h>

#include <QPointer>
#include <QString>

#include <QPlainTextEdit>

namespace platform {

// The toolkit's output window: its errors and warnings go to standard error and to a window of
// the application, which comes forward on an error. A message identical to the one before it
// is not written again: the line that shows it gets a count instead.
class ToolkitOutputWindow : public vtkOutputWindow {
public:
    static ToolkitOutputWindow* New();
    vtkTypeMacro(ToolkitOutputWindow, vtkOutputWindow)

        // Makes a new instance the toolkit's output window for the rest of the process.
        static ToolkitOutputWindow* install();

    void DisplayText(const char* text) override;

    // What the window shows: one line per distinct message in a row.
    QString text() const;
    QPlainTextEdit* window() const { return window_; }
    int repeatCount() const { return repeats; }
    // Closes and deletes the window; a later message makes a new one.
    void releaseWindow();

protected:
    ToolkitOutputWindow();
    ~ToolkitOutputWindow() override;

private:
    void flushRepeats();
    QString lineFor(const QString& message, int count) const;

    QPointer<QPlainTextEdit> window_;
    QString lastMessage;
    int repeats = 0;
};

} // namespace platform
