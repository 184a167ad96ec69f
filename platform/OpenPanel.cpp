#include "OpenPanel.h"

#include <QCoreApplication>
#include <QFileDialog>

namespace platform {

namespace {

QStringList runFileDialog(const OpenPanel& panel) {
    QFileDialog dialog;
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(panel.allowsMultipleSelection() ? QFileDialog::ExistingFiles
                                                       : QFileDialog::ExistingFile);
    const QStringList types = panel.allowedFileTypes();
    if (!types.isEmpty()) {
        QStringList patterns;
        for (const QString& type : types)
            patterns << QStringLiteral("*.") + type;
        dialog.setNameFilter(QCoreApplication::translate("OpenPanel", "Files (%1)")
                                 .arg(patterns.join(QLatin1Char(' '))));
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

OpenPanel::Response OpenPanel::runModalForTypes(const QStringList& types) {
    allowedTypes = types;
    const Runner& runner = currentRunner();
    chosen = runner ? runner(*this) : runFileDialog(*this);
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
