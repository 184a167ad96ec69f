// The open panel gives only files of its types, whether the choice is scripted or typed into the
// file dialog, and asks the user with the usual cursor.
#include "BusyCursor.h"
#include "DataSetTestSupport.h"
#include "DocumentController.h"
#include "MyDocument.h"
#include "OpenPanel.h"
#include "TestSupport.h"
#include "ui_MyDocument.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegExp>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using platform::OpenPanel;
using namespace testing_support;

namespace {

// The shown window of the class, found among the application's windows rather than through
// the active one, which depends on the X server's input focus.
template <typename Window> Window* shownWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<Window*>(widget); window && window->isVisible())
            return window;
    return nullptr;
}

// Closes every shown dialog; the modal loops they run end once control is back in them.
void closeShownDialogs() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible())
            dialog->reject();
}

} // namespace

TEST(OpenPanel, NeverGivesANameThatIsNotOfItsType) {
    struct Case {
        const char* path;
        bool given;
    };
    const Case cases[] = {
        {"/data/survey.vtk", true},   {"/data/SURVEY.VTK", true},      {"/data/mixed.Vtk", true},
        {"/data/cmp.py", false},      {"/data/survey.vtk.bak", false}, {"/data/vtk", false},
        {"/data/survey.vtkx", false}, {"/data/survey", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ScriptedOpenPanel script({QString::fromUtf8(c.path)});
        OpenPanel panel = OpenPanel::openPanel();
        panel.setAllowedFileTypes({"vtk"});
        panel.setAllowsMultipleSelection(false);
        const OpenPanel::Response response = panel.runModalForTypes({"vtk"});
        EXPECT_EQ(response, c.given ? OpenPanel::OK : OpenPanel::Cancel);
        EXPECT_EQ(panel.filename(), c.given ? QString::fromUtf8(c.path) : QString());
    }
}

// The user types the name of a Python file into the panel of Add…: no data set is added.
TEST(OpenPanel, AddWithANameOfAnotherTypeAddsNothing) {
    QTemporaryDir dir;
    const QString script = dir.filePath("cmp.py");
    ASSERT_TRUE(writeFile(script, "print('not data')\n"));
    auto controller = makeDocumentController();
    MyDocument* document = openDocumentWindow(*controller);
    ScriptedOpenPanel panel({script, dataPath("layers.vtk")});
    QTest::mouseClick(document->interface()->addDataSetButton, Qt::LeftButton);
    EXPECT_TRUE(document->dataSets()->empty());
    EXPECT_EQ(document->interface()->dataSetList->model()->rowCount(), 0);
    QTest::mouseClick(document->interface()->addDataSetButton, Qt::LeftButton);
    EXPECT_EQ(document->dataSets()->size(), 1u);
}

// A name typed into the file dialog bypasses its name filter. The dialog refuses it with a
// message and stays open for another choice.
TEST(OpenPanel, FileDialogRefusesATypedNameOfAnotherTypeAndStaysOpen) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString script = dir.filePath("cmp.py"), data = dir.filePath("layers.vtk");
    ASSERT_TRUE(writeFile(script, "print('not data')\n"));
    ASSERT_TRUE(QFile::copy(dataPath("layers.vtk"), data));

    auto controller = makeDocumentController();
    MyDocument* document = openDocumentWindow(*controller);

    struct Seen {
        QString warning;
        bool openDuringWarning = false;
        bool openAfterWarning = false;
        QStringList laterWarnings;
        QString stuck;
    } seen;
    enum class Step { TypeScript, AnswerWarning, TypeData, Done } step = Step::TypeScript;
    QPointer<QFileDialog> dialog;
    // Types a name into the dialog's file name field and confirms it, as Return does. Typed
    // into the field with the keyboard focus, a name replaces the one typed before in the
    // dialog's choice; without the focus the dialog keeps the earlier one chosen as well. The
    // focus follows the X server's input focus, which any other program on the server may take,
    // so the earlier choice is dropped here as typing would drop it. The dialog confirms after
    // this step has returned: the refusal runs a modal loop of its own.
    auto type = [](QFileDialog* fileDialog, const QString& path) {
        auto* name = fileDialog->findChild<QLineEdit*>("fileNameEdit");
        auto* list = fileDialog->findChild<QListView*>("listView");
        if (!name || !list)
            return false;
        list->clearSelection();
        name->setText(path);
        QMetaObject::invokeMethod(fileDialog, "accept", Qt::QueuedConnection);
        return true;
    };
    // The steps are taken by a timer that looks at the shown windows, which needs neither the
    // input focus nor the order in which the modal loops start. A step acts only on what is
    // shown, never waits, and never runs a modal loop itself. Should the panels not get on,
    // every shown dialog is closed, at every tick until the panel has returned.
    QElapsedTimer clock;
    QTimer watcher;
    watcher.setInterval(10);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        QMessageBox* box = shownWindow<QMessageBox>();
        if (clock.elapsed() > 20000) {
            if (seen.stuck.isEmpty())
                seen.stuck = QStringLiteral("the panels did not get on from step %1")
                                 .arg(static_cast<int>(step));
            closeShownDialogs();
            return;
        }
        switch (step) {
        case Step::TypeScript:
            dialog = shownWindow<QFileDialog>();
            if (!box && dialog) {
                if (!type(dialog, script))
                    seen.stuck = QStringLiteral("the file dialog has no name field");
                step = Step::AnswerWarning;
            }
            break;
        case Step::AnswerWarning:
            if (box) {
                seen.warning = box->text();
                seen.openDuringWarning = dialog && dialog->isVisible();
                box->accept();
                step = Step::TypeData;
            }
            break;
        case Step::TypeData:
            if (!box) {
                seen.openAfterWarning = dialog && dialog->isVisible();
                if (seen.openAfterWarning)
                    type(dialog, data);
                step = Step::Done;
            }
            break;
        case Step::Done:
            if (box) {
                seen.laterWarnings << box->text();
                box->reject();
            }
            break;
        }
        if (!seen.stuck.isEmpty())
            closeShownDialogs();
    });
    clock.start();
    watcher.start();
    QTest::mouseClick(document->interface()->addDataSetButton, Qt::LeftButton);
    watcher.stop();

    EXPECT_TRUE(seen.stuck.isEmpty()) << seen.stuck.toStdString();
    EXPECT_TRUE(seen.warning.contains("cmp.py")) << seen.warning.toStdString();
    EXPECT_TRUE(seen.warning.contains("vtk")) << seen.warning.toStdString();
    EXPECT_TRUE(seen.openDuringWarning);
    EXPECT_TRUE(seen.openAfterWarning);
    EXPECT_TRUE(seen.laterWarnings.isEmpty()) << seen.laterWarnings.join('\n').toStdString();
    ASSERT_EQ(document->dataSets()->size(), 1u);
    EXPECT_EQ(document->dataSets()->front()->path(), data);
}

// The file dialog lists every file it would accept, whatever the letter case of its type, and
// nothing else: in its own list, and by patterns that list them in a chooser that matches names
// letter for letter, as the desktop's own does.
TEST(OpenPanel, FileDialogListsTheFilesOfItsTypeInAnyLetterCase) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* name : {"lower.vtk", "UPPER.VTK", "Mixed.Vtk", "notes.txt", "vtk"})
        ASSERT_TRUE(writeFile(dir.filePath(name), "# vtk DataFile Version 3.0\n"));

    QStringList listed, patterns;
    QString stuck;
    bool loaded = false;
    QElapsedTimer clock;
    QTimer watcher;
    watcher.setInterval(10);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        auto* dialog = shownWindow<QFileDialog>();
        if (clock.elapsed() > 20000) {
            stuck = QStringLiteral("the listing did not come");
            closeShownDialogs();
            return;
        }
        if (!dialog)
            return;
        auto* files = dialog->findChild<QFileSystemModel*>();
        auto* list = dialog->findChild<QListView*>("listView");
        if (!files || !list) {
            stuck = QStringLiteral("the file dialog has no list");
            closeShownDialogs();
            return;
        }
        if (QDir(dialog->directory()) != QDir(dir.path())) {
            QObject::connect(files, &QFileSystemModel::directoryLoaded, dialog,
                             [&loaded, &dir](const QString& path) {
                                 loaded = loaded || QDir(path) == QDir(dir.path());
                             });
            dialog->setDirectory(dir.path());
            return;
        }
        if (!loaded)
            return;
        for (const QString& filter : dialog->nameFilters()) {
            const int open = filter.lastIndexOf('('), close = filter.lastIndexOf(')');
            patterns << filter.mid(open + 1, close - open - 1).split(' ', Qt::SkipEmptyParts);
        }
        // What the list shows: its rows that can be chosen.
        QAbstractItemModel* shown = list->model();
        for (int row = 0; row < shown->rowCount(list->rootIndex()); ++row) {
            const QModelIndex index = shown->index(row, 0, list->rootIndex());
            if (shown->flags(index) & Qt::ItemIsEnabled)
                listed << index.data().toString();
        }
        dialog->reject();
    });
    clock.start();
    watcher.start();
    OpenPanel panel = OpenPanel::openPanel();
    panel.setAllowedFileTypes({QStringLiteral("vtk")});
    panel.runModalForTypes({QStringLiteral("vtk")});
    watcher.stop();

    EXPECT_TRUE(stuck.isEmpty()) << stuck.toStdString();
    listed.sort();
    EXPECT_EQ(listed, (QStringList{"Mixed.Vtk", "UPPER.VTK", "lower.vtk"}));
    QStringList matched;
    for (const char* name : {"lower.vtk", "UPPER.VTK", "Mixed.Vtk", "notes.txt", "vtk"})
        for (const QString& pattern : patterns)
            if (QRegExp(pattern, Qt::CaseSensitive, QRegExp::Wildcard).exactMatch(name))
                matched << name;
    EXPECT_EQ(matched, (QStringList{"lower.vtk", "UPPER.VTK", "Mixed.Vtk"}))
        << patterns.join(' ').toStdString();
}

// Asked in the middle of busy work, the user chooses with the usual cursor; the busy cursor
// comes back once the panel has closed.
TEST(OpenPanel, AsksWithTheUsualCursorInTheMiddleOfBusyWork) {
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);
    bool overriddenWhileAsking = true;
    const OpenPanel::Runner previous =
        OpenPanel::setRunner([&overriddenWhileAsking](const OpenPanel&) {
            overriddenWhileAsking = QApplication::overrideCursor() != nullptr;
            return QStringList{"/data/survey.vtk"};
        });
    {
        platform::BusyCursor outer;
        platform::BusyCursor inner;
        OpenPanel panel = OpenPanel::openPanel();
        panel.runModalForTypes({"vtk"});
        EXPECT_FALSE(overriddenWhileAsking);
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "both guards restored";
    OpenPanel::setRunner(previous);
}
