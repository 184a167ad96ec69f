#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace platform {

// The modal panel that asks the user for files to open: set it up, run it, then read the
// chosen files. By default a file dialog runs; tests and benchmarks put a scripted choice in
// its place (`setRunner`).
class OpenPanel {
public:
    enum Response { Cancel = 0, OK = 1 };

    // Runs the panel modally with its settings and returns the chosen paths, none when the
    // user cancels.
    using Runner = std::function<QStringList(const OpenPanel& panel)>;

    static OpenPanel openPanel() { return OpenPanel(); }

    // File name extensions (without the dot) of the files the user may choose; none means any.
    void setAllowedFileTypes(const QStringList& types) { allowedTypes = types; }
    QStringList allowedFileTypes() const { return allowedTypes; }
    void setAllowsMultipleSelection(bool allows) { multiple = allows; }
    bool allowsMultipleSelection() const { return multiple; }

    // Runs the panel until the user confirms or cancels, offering files of the given types.
    // The user is asked with the usual cursor, also in the middle of busy work. A chosen file
    // whose name is not of one of the types (letter case aside) is never returned: the file
    // dialog refuses it and stays open, and a choice made in its place counts as cancelled.
    Response runModalForTypes(const QStringList& types);

    // True when the name ends in a dot and one of the types, letter case aside, or when no
    // type is given.
    static bool isOfType(const QString& path, const QStringList& types);

    // The first chosen file's full path; a null string when none was chosen.
    QString filename() const { return chosen.isEmpty() ? QString() : chosen.first(); }
    QStringList filenames() const { return chosen; }

    // Replaces what runs the panel for every panel from now on and returns what ran it before.
    // An empty runner brings back the file dialog.
    static Runner setRunner(Runner runner);

private:
    OpenPanel() = default;

    QStringList allowedTypes;
    bool multiple = false;
    QStringList chosen;
};

} // namespace platform
