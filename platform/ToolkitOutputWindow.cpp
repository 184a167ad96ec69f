#include "ToolkitOutputWindow.h"

#include <vtkLogger.h>
#include <vtkNew.h>
#include <vtkObjectFactory.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>

#include <cstdio>

namespace platform {

vtkStandardNewMacro(ToolkitOutputWindow);

ToolkitOutputWindow::ToolkitOutputWindow() {
    PromptUserOff();
}

ToolkitOutputWindow::~ToolkitOutputWindow() {
    flushRepeats();
    releaseWindow();
}

void ToolkitOutputWindow::releaseWindow() {
    delete window_;
}

ToolkitOutputWindow* ToolkitOutputWindow::install() {
    vtkNew<ToolkitOutputWindow> instance;
    vtkOutputWindow::SetInstance(instance);
    // The messages are written here; the toolkit's own logger need not write them again.
    vtkLogger::SetStderrVerbosity(vtkLogger::VERBOSITY_OFF);
    // The window is a widget: it must go before the application object does.
    static bool routineAdded = false;
    if (qApp && !routineAdded) {
        routineAdded = true;
        qAddPostRoutine([] {
            if (auto* current = ToolkitOutputWindow::SafeDownCast(vtkOutputWindow::GetInstance()))
                current->releaseWindow();
        });
    }
    return instance;
}

QString ToolkitOutputWindow::lineFor(const QString& message, int count) const {
    return count <= 1 ? message : QStringLiteral("%1 (×%2)").arg(message).arg(count);
}

void ToolkitOutputWindow::flushRepeats() {
    if (repeats > 1) {
        std::fprintf(stderr, "  (the message above was repeated %d times in all)\n", repeats);
        std::fflush(stderr);
    }
}

void ToolkitOutputWindow::DisplayText(const char* text) {
    // Messages come as several lines ending in blank ones; one line each reads better.
    const QString message = QString::fromLocal8Bit(text).simplified();
    if (message.isEmpty())
        return;
    const bool isError = GetCurrentMessageType() == MESSAGE_TYPE_ERROR;

    if (message == lastMessage) {
        ++repeats;
        if (window_) {
            QTextCursor cursor(window_->document()->lastBlock());
            cursor.select(QTextCursor::BlockUnderCursor);
            cursor.movePosition(QTextCursor::StartOfBlock);
            cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            cursor.insertText(lineFor(message, repeats));
        }
        return;
    }
    flushRepeats();
    lastMessage = message;
    repeats = 1;
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    std::fflush(stderr);

    if (!qApp)
        return;
    if (!window_) {
        window_ = new QPlainTextEdit;
        window_->setReadOnly(true);
        // Nobody undoes a message; a history of every count rewritten would only grow.
        window_->setUndoRedoEnabled(false);
        window_->setWindowTitle(QApplication::translate("ToolkitOutputWindow", "Toolkit Messages"));
        window_->resize(640, 240);
    }
    window_->appendPlainText(message);
    if (isError) {
        window_->show();
        window_->raise();
    }
}

QString ToolkitOutputWindow::text() const {
    return window_ ? window_->toPlainText() : QString();
}

} // namespace platform
