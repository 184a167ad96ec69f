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
    QLineEdit* name = nullptr;
    auto type = [&name](const QString& path) {
        name->setText(path);
        QTest::keyClick(name, Qt::Key_Return);
    };
    // Each step schedules the next before it acts, since the act may run a modal loop.
    std::function<void()> refuse, retry;
    refuse = [&] {
        ASSERT_TRUE(waitUntil([&] {
            dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            return dialog != nullptr;
        }));
        name = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        QTimer::singleShot(0, [&] {
            QMessageBox* box = nullptr;
            ASSERT_TRUE(waitUntil([&box] {
                box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                return box != nullptr;
            }));
            seen.warning = box->text();
            seen.openDuringWarning = dialog->isVisible();
            QTimer::singleShot(0, retry);
            box->accept();
        });
        type(script);
    };
    retry = [&] {
        ASSERT_TRUE(waitUntil([&] { return QApplication::activeModalWidget() == dialog; }));
        seen.openAfterWarning = dialog->isVisible();
        type(data);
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
