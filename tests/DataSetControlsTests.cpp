// The chosen data set's controls as a user meets them: number fields that always show the value
// the data set holds, a description shown whole at the window's first size, and the busy cursor
// while a data set loads or a change is drawn.
#include "BasicVTKView.h"
#include "DataSet.h"
#include "DataSetTestSupport.h"
#include "DocumentController.h"
#include "MyDocument.h"
#include "TestSupport.h"
#include "WindowController.h"
#include "ui_MyDocument.h"

#include <vtkCallbackCommand.h>
#include <vtkGenericOpenGLRenderWindow.h>
#include <vtkOutputWindow.h>
#include <vtkSmartPointer.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace testing_support;

namespace {

// A document window with one data set added through Add… and chosen.
struct WindowWithDataSet {
    explicit WindowWithDataSet(const QString& path) {
        controller = makeDocumentController();
        document = openDocumentWindow(*controller);
        ui = document->interface();
        ScriptedOpenPanel panel({path});
        QTest::mouseClick(ui->addDataSetButton, Qt::LeftButton);
        if (!document->dataSets()->empty())
            dataSet = document->dataSets()->front().get();
    }

    std::unique_ptr<platform::DocumentController> controller;
    MyDocument* document = nullptr;
    Ui::MyDocument* ui = nullptr;
    DataSet* dataSet = nullptr;
};

// The shape of the cursor that overrides every window's, or the usual arrow when none does.
Qt::CursorShape shownCursor() {
    const QCursor* cursor = QApplication::overrideCursor();
    return cursor ? cursor->shape() : Qt::ArrowCursor;
}

// Records the application's cursor at every render of a render window.
struct RenderCursors {
    explicit RenderCursors(vtkRenderWindow* window) : window(window) {
        command->SetClientData(this);
        command->SetCallback([](vtkObject*, unsigned long, void* self, void*) {
            static_cast<RenderCursors*>(self)->shapes.push_back(shownCursor());
        });
        tag = window->AddObserver(vtkCommand::StartEvent, command);
    }
    ~RenderCursors() { window->RemoveObserver(tag); }

    vtkRenderWindow* window;
    vtkSmartPointer<vtkCallbackCommand> command = vtkSmartPointer<vtkCallbackCommand>::New();
    unsigned long tag = 0;
    std::vector<Qt::CursorShape> shapes;
};

// Records the application's cursor whenever the toolkit reports an error.
class ErrorCursors : public vtkOutputWindow {
public:
    static ErrorCursors* New() { return new ErrorCursors; }
    void DisplayErrorText(const char*) override { shapes.push_back(shownCursor()); }
    void DisplayWarningText(const char*) override {}
    std::vector<Qt::CursorShape> shapes;
};

} // namespace

// An emptied field, or one left halfway through a number, shows the held value again once
// editing ends, by Enter or by moving on; the data set keeps its value.
TEST(DataSetControls, NumberFieldLeftWithoutANumberShowsTheHeldValueAgain) {
    WindowWithDataSet window(dataPath("layers.vtk"));
    ASSERT_NE(window.dataSet, nullptr);
    Ui::MyDocument* ui = window.ui;

    struct Field {
        QLineEdit* control;
        const char* key;
        float held;
        const char* shown;
    };
    const Field fields[] = {
        {ui->glyphScaleField, "glyphScale", 0.2f, "0.2"},
        {ui->zScaleField, "zScale", 5.0f, "5"},
    };
    const char* unfinished[] = {"", "-", "1e", "."};
    for (const Field& field : fields) {
        for (const char* text : unfinished) {
            for (bool byEnter : {true, false}) {
                SCOPED_TRACE(std::string(field.key) + " left as \"" + text + "\" by " +
                             (byEnter ? "Enter" : "moving on"));
                field.control->selectAll();
                QTest::keyClick(field.control, Qt::Key_Backspace);
                QTest::keyClicks(field.control, text);
                ASSERT_EQ(field.control->text(), QString::fromUtf8(text));
                if (byEnter) {
                    QTest::keyClick(field.control, Qt::Key_Return);
                } else {
                    // Sent straight to the field: test processes share the X server's focus.
                    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
                    QApplication::sendEvent(field.control, &leave);
                }
                EXPECT_EQ(field.control->text(), field.shown);
                EXPECT_EQ(window.dataSet->property(field.key).toFloat(), field.held);
            }
        }
    }

    // A number typed in is still taken.
    ui->zScaleField->selectAll();
    QTest::keyClicks(ui->zScaleField, "2.5");
    QTest::keyClick(ui->zScaleField, Qt::Key_Return);
    EXPECT_EQ(window.dataSet->zScale(), 2.5f);
    EXPECT_EQ(ui->zScaleField->text(), "2.5");
}

// A long path and wide numbers: the whole description is shown, inside the "Data sets" box, at
// the size the window opens with.
TEST(DataSetControls, DescriptionIsShownWholeAtTheWindowsFirstSize) {
    QTemporaryDir dir;
    const QString folder =
        dir.filePath("field-campaign-measurements-spring/site-north-east-boreholes-2026");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + "/soil-samples-survey-of-the-whole-site.vtk";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("# vtk DataFile Version 3.0\nwide numbers\nASCII\nDATASET POLYDATA\n"
                   "POINTS 2 double\n-123456789.5 -2345678.25 -34567.125\n"
                   "987654321.5 8765432.25 76543.125\n"
                   "POINT_DATA 2\nSCALARS value double 1\nLOOKUP_TABLE default\n"
                   "0.000125\n98765432.5\n");
    }
    WindowWithDataSet window(path);
    ASSERT_NE(window.dataSet, nullptr);
    const QSize firstSize = window.document->windowController()->size();
    processEvents();

    QPlainTextEdit* text = window.ui->descriptionText;
    const QString description = window.dataSet->description();
    ASSERT_GT(description.size(), 200);
    EXPECT_EQ(text->toPlainText(), description);
    EXPECT_EQ(text->verticalScrollBar()->maximum(), 0) << "every line fits";
    EXPECT_EQ(text->horizontalScrollBar()->maximum(), 0) << "lines are wrapped";
    EXPECT_GT(text->height(), 0);
    const QRect box = window.ui->dataSetBox->contentsRect();
    const QRect shown(text->mapTo(window.ui->dataSetBox, QPoint(0, 0)), text->size());
    EXPECT_TRUE(box.contains(shown)) << "inside the \"Data sets\" box";
    EXPECT_EQ(window.document->windowController()->size(), firstSize);
}

// The busy cursor is up while the file is read, and until the new data set is in the list. The
// user chooses the file with the usual cursor, and afterwards the usual cursor is back.
TEST(DataSetControls, BusyCursorWhileADataSetLoads) {
    auto controller = makeDocumentController();
    MyDocument* document = openDocumentWindow(*controller);
    processEvents();
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);

    Qt::CursorShape whileChoosing = Qt::BusyCursor;
    const platform::OpenPanel::Runner previous =
        platform::OpenPanel::setRunner([&whileChoosing](const platform::OpenPanel&) {
            whileChoosing = shownCursor();
            return QStringList{dataPath("not-legacy.vtk")};
        });
    struct Recorder : platform::KeyValueObserver<DataSet> {
        std::vector<Qt::CursorShape> shapes;
        void observeValueForKeyPath(const QString&, QObject*, const MyDocument::Change&,
                                    void*) override {
            shapes.push_back(shownCursor());
        }
    } inserted;
    document->addObserver(&inserted, "dataSets", 3, nullptr);
    vtkSmartPointer<ErrorCursors> errors = vtkSmartPointer<ErrorCursors>::New();
    vtkSmartPointer<vtkOutputWindow> output = vtkOutputWindow::GetInstance();
    vtkOutputWindow::SetInstance(errors);

    QTest::mouseClick(document->interface()->addDataSetButton, Qt::LeftButton);
    vtkOutputWindow::SetInstance(output);
    platform::OpenPanel::setRunner(previous);
    document->removeObserver(&inserted, "dataSets");

    EXPECT_EQ(whileChoosing, Qt::ArrowCursor);
    ASSERT_FALSE(errors->shapes.empty()) << "the reader reports the file it cannot read";
    EXPECT_EQ(errors->shapes.front(), Qt::WaitCursor) << "while the file is read";
    EXPECT_EQ(inserted.shapes, std::vector<Qt::CursorShape>{Qt::WaitCursor});
    EXPECT_TRUE(waitUntil([] { return QApplication::overrideCursor() == nullptr; }));
}

// Every control that changes the chosen data set's pipeline or layers shows the busy cursor
// until the view has drawn the change.
TEST(DataSetControls, BusyCursorWhileAChangeIsDrawn) {
    WindowWithDataSet window(dataPath("layers.vtk"));
    ASSERT_NE(window.dataSet, nullptr);
    Ui::MyDocument* ui = window.ui;
    BasicVTKView* view = window.document->leftVTKView;
    RenderCursors renders(view->getVTKRenderWindow());

    auto clickSwitch = [](QCheckBox* control) {
        QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier,
                          QPoint(8, control->height() / 2));
    };
    auto enterNumber = [](QLineEdit* field, const QString& text) {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    };
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"Visible", [&] { clickSwitch(ui->visibleSwitch); }},
        {"Glyphs", [&] { clickSwitch(ui->glyphVisibleSwitch); }},
        {"Volume", [&] { clickSwitch(ui->volumeVisibleSwitch); }},
        {"Clip glyphs", [&] { clickSwitch(ui->glyphClipSwitch); }},
        {"Clip volume", [&] { clickSwitch(ui->volumeClipSwitch); }},
        {"Glyph shape",
         [&] {
             ui->glyphSourceChoice->setFocus();
             QTest::keyClick(ui->glyphSourceChoice, Qt::Key_Down);
         }},
        {"Glyph scale", [&] { enterNumber(ui->glyphScaleField, "0.5"); }},
        {"Z scale", [&] { enterNumber(ui->zScaleField, "2"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(waitUntil(
            [&] { return !view->needsDisplay() && QApplication::overrideCursor() == nullptr; }));
        renders.shapes.clear();
        c.change();
        EXPECT_EQ(shownCursor(), Qt::WaitCursor) << "right after the change";
        ASSERT_TRUE(waitUntil([&] { return !renders.shapes.empty(); }));
        EXPECT_EQ(renders.shapes.front(), Qt::WaitCursor) << "while the view draws the change";
        EXPECT_TRUE(waitUntil([] { return QApplication::overrideCursor() == nullptr; }));
    }
    EXPECT_TRUE(window.dataSet->volumeClip());
    EXPECT_EQ(window.dataSet->glyphSource(), "Cube");
    EXPECT_EQ(window.dataSet->zScale(), 2.0f);
}
