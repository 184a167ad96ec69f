#include "OpenPanel.h"

#include "BusyCursor.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace platform {

namespace {

// A file dialog that accepts only files of the panel's types: a name typed in bypasses the
// name filter, so the choice is checked when the user confirms it.
class TypedFileDialog : public QFileDialog {
public:
    explicit TypedFileDialog(QStringList types) : types(std::move(types)) {}

    void accept() override {
        for (const QString& file : selectedFiles()) {
            // A folder is opened by the dialog itself.
            if (!QFileInfo(file).isDir() && !OpenPanel::isOfType(file, types)) {
                QMessageBox::warning(
                    this, windowTitle(),
                    QCoreApplication::translate("OpenPanel",
                                                "“%1” is not a file of type %2. Choose another.")
                        .arg(QFileInfo(file).fileName(), types.join(QStringLiteral(", "))));
                return;
            }
        }
        QFileDialog::accept();
    }

private:
    QStringList types;
};

// `*.type` in every letter case (`*.[vV][tT][kK]`): the desktop's own file chooser, which Qt
// uses where there is one, matches names letter for letter, and would not list A.VTK.
QString anyCasePattern(const QString& type) {
    QString pattern = QStringLiteral("*.");
    for (const QChar c : type) {
        if (c.toLower() != c.toUpper())
            pattern += QLatin1Char('[') + c.toLower() + c.toUpper() + QLatin1Char(']');
        else
            pattern += c;
    }
    return pattern;
}

QStringList runFileDialog(const OpenPanel& panel) {
    const QStringList types = panel.allowedFileTypes();
    TypedFileDialog dialog(types);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(panel.allowsMultipleSelection() ? QFileDialog::ExistingFiles
                                                       : QFileDialog::ExistingFile);
    if (!types.isEmpty()) {
        QStringList patterns;
        for (const QString& type : types)
            patterns << anyCasePattern(type);
        // The list shows every file the dialog accepts; the filter's name shows the types.
        dialog.setOption(QFileDialog::HideNameFilterDetails);
        dialog.setNameFilter(
            QCoreApplication::translate("OpenPanel", "Files of type %1 (%2)")
                .arg(types.join(QStringLiteral(", ")), patterns.join(QLatin1Char(' '))));
    }
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

OpenPanel::Runner& currentRunner() {
    static OpenPanel::Runner runner;
    return runner;
}

} // namespace

bool OpenPanel::isOfType(const QString& path, const QStringList& types) {
    if (types.isEmpty())
        return true;
    const QString suffix = QFileInfo(path).suffix();
    for (const QString& type : types)
        if (suffix.compare(type, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

OpenPanel::Response OpenPanel::runModalForTypes(const QStringList& types) {
    allowedTypes = types;
    {
        BusyCursorPause askingTheUser;
        const Runner& runner = currentRunner();
        chosen = runner ? runner(*this) : runFileDialog(*this);
    }
    for (const QString& file : chosen) {
        if (!isOfType(file, allowedTypes)) {
            chosen.clear();
            break;
        }
    }
    if (!multiple && chosen.size() > 1)
        chosen = chosen.mid(0, 1);
    return chosen.isEmpty() ? Cancel : OK;
}

OpenPanel::Runner OpenPanel::setRunner(Runner runner) {
    Runner previous = std::move(currentRunner());
    currentRunner() = std::move(runner);
    return previous;
}

} // namespace platform
