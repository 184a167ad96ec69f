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
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using platform::OpenPanel;
using namespace testing_support;

namespace {

bool writeFile(const QString& path, const QByteArray& text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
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
    } seen;
    QFileDialog* dialog = nullptr;
    // Types a name into the dialog's file name field and confirms it, as Return does.
    auto type = [&dialog](const QString& path) {
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        name->setText(path);
        QMetaObject::invokeMethod(dialog, "accept");
    };
    // Should a step not find what it waits for, the panels close so that the test ends.
    auto giveUp = [] {
        while (QWidget* modal = QApplication::activeModalWidget())
            if (auto* d = qobject_cast<QDialog*>(modal))
                d->reject();
            else
                modal->close();
    };
    // Each step schedules the next before it acts, since the act may run a modal loop.
    std::function<void()> refuse, retry;
    refuse = [&] {
        if (!waitUntil([&] {
                dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                return dialog != nullptr;
            }))
            return giveUp();
        QTimer::singleShot(0, [&] {
            QMessageBox* box = nullptr;
            if (!waitUntil([&box] {
                    box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                    return box != nullptr;
                }))
                return giveUp();
            seen.warning = box->text();
            seen.openDuringWarning = dialog->isVisible();
            QTimer::singleShot(0, retry);
            box->accept();
        });
        type(script);
    };
    retry = [&] {
        if (!waitUntil([&] { return QApplication::activeModalWidget() == dialog; }))
            return giveUp();
        seen.openAfterWarning = dialog->isVisible();
        type(data);
        giveUp(); // closes the dialog if it did not take the name
    };
    QTimer::singleShot(0, refuse);
    QTest::mouseClick(document->interface()->addDataSetButton, Qt::LeftButton);

    EXPECT_TRUE(seen.warning.contains("cmp.py")) << seen.warning.toStdString();
    EXPECT_TRUE(seen.warning.contains("vtk")) << seen.warning.toStdString();
    EXPECT_TRUE(seen.openDuringWarning);
    EXPECT_TRUE(seen.openAfterWarning);
    ASSERT_EQ(document->dataSets()->size(), 1u);
    EXPECT_EQ(document->dataSets()->front()->path(), data);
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
