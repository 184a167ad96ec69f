// The document: its keys, the change records of its data set list, its window, the File menu's
// outcomes and the application delegate at quit.
#include "BasicVTKView.h"
#include "DataSet.h"
#include "DocumentController.h"
#include "MyDocument.h"
#include "TestSupport.h"
#include "ToolkitOutputWindow.h"
#include "WindowController.h"
#include "ui_MyDocument.h"

#include <vtkInteractorStyleSwitch.h>

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace testing_support;
using platform::ChangeKind;

namespace {

// Observer that keeps every notification it gets, in arrival order, so a test can compare the key
// path and change record of each call against an expected table.
struct Recorder : platform::KeyValueObserver<DataSet> {
    struct Call {
        QString keyPath;
        MyDocument::Change change;
    };
    std::vector<Call> calls;
    void observeValueForKeyPath(const QString& keyPath, QObject*, const MyDocument::Change& change,
                                void*) override {
        calls.push_back({keyPath, change});
    }
};

// Each call makes a distinct data set, so comparing lists of shared pointers compares identities
// and a misplaced item shows up.
std::shared_ptr<DataSet> item() {
    return std::make_shared<DataSet>();
}

} // namespace

// A new document has a list that is empty but not null, and every switch off. Loading returns true
// for any bytes and any type name, yet leaves the list empty, and no "vtk" representation is
// offered.
TEST(MyDocument, NewDocumentHasEmptyListAndSwitchesOff) {
    MyDocument document;
    ASSERT_NE(document.dataSets(), nullptr);
    EXPECT_TRUE(document.dataSets()->empty());
    EXPECT_FALSE(document.depthCueing());
    EXPECT_FALSE(document.clippingBox());
    EXPECT_FALSE(document.continuousClipping());
    EXPECT_FALSE(document.showScale());
    EXPECT_EQ(document.windowNibName(), "MyDocument");
    EXPECT_FALSE(document.dataRepresentationOfType("vtk").has_value());
    EXPECT_TRUE(document.loadDataRepresentation(QByteArray("anything"), "whatever"));
    EXPECT_TRUE(document.dataSets()->empty());
}

TEST(MyDocument, EveryListChangeReachesObserversWithItsRecord) {
    MyDocument document;
    Recorder recorder;
    document.addObserver(&recorder, "dataSets", 3, nullptr);
    auto a = item(), b = item(), c = item(), d = item();

    // The indexes name places in the resulting list: inserting a, b at 0, 1 into an empty list
    // gives {a, b}.
    document.insertDataSets({a, b}, {0, 1});
    // Index 1 puts c between a and b, giving {a, c, b}.
    document.insertDataSets({c}, {1});
    EXPECT_EQ(*document.dataSets(), (MyDocument::DataSetArray{a, c, b}));
    // Replaces b, which sits at index 2, with d, giving {a, c, d}; the record carries b as the old
    // value.
    document.replaceDataSetsAtIndexes({2}, {d});
    // Removes a and d, leaving {c}; the old values follow the order of the indexes, {a, d}.
    document.removeDataSetsAtIndexes({0, 2});
    EXPECT_EQ(*document.dataSets(), (MyDocument::DataSetArray{c}));
    auto fresh = std::make_shared<MyDocument::DataSetArray>(MyDocument::DataSetArray{a});
    // Setting a whole array gives a record with no indexes, whose old values are the entire
    // previous list {c}.
    document.setDataSets(fresh);

    struct Expected {
        ChangeKind kind;
        std::vector<int> indexes;
        MyDocument::DataSetArray newValues, oldValues;
    };
    // One record per mutator call above, in call order, each naming its kind, indexes, new and old
    // values.
    const std::vector<Expected> expected = {
        {ChangeKind::Insertion, {0, 1}, {a, b}, {}}, {ChangeKind::Insertion, {1}, {c}, {}},
        {ChangeKind::Replacement, {2}, {d}, {b}},    {ChangeKind::Removal, {0, 2}, {}, {a, d}},
        {ChangeKind::Setting, {}, {a}, {c}},
    };
    ASSERT_EQ(recorder.calls.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(recorder.calls[k].keyPath, "dataSets");
        EXPECT_EQ(recorder.calls[k].change.kind, expected[k].kind);
        EXPECT_EQ(recorder.calls[k].change.indexes, expected[k].indexes);
        EXPECT_EQ(recorder.calls[k].change.newValues, expected[k].newValues);
        EXPECT_EQ(recorder.calls[k].change.oldValues, expected[k].oldValues);
    }
    // The document keeps the very array it was given, not a copy: the pointers, not just the
    // contents, are equal.
    EXPECT_EQ(document.dataSets(), fresh);
}

// An index set that does not rise, or names a place that does not exist, is refused whole: the
// list and its observers see nothing. One that rises and is in range changes the list as the
// record says.
TEST(MyDocument, MutatorsTakeOnlyRisingIndexSetsInRange) {
    // a to d fill the list each case starts from; x and y are the objects inserted or put in as
    // replacements.
    auto a = item(), b = item(), c = item(), d = item(), x = item(), y = item();
    using Array = MyDocument::DataSetArray;
    struct Case {
        const char* what;
        std::function<bool(MyDocument&)> change;
        bool taken;
        Array after;
    };
    // Insert indexes refer to the list after insertion: {1, 5} on four items yields six items with
    // y last, while {5} for one object is refused because the new list has only five places.
    const Case cases[] = {
        {"remove falling",
         [](MyDocument& m) {
             return m.removeDataSetsAtIndexes({2, 0});
         },
         false,
         {a, b, c, d}},
        {"remove rising",
         [](MyDocument& m) {
             return m.removeDataSetsAtIndexes({0, 2});
         },
         true,
         {b, d}},
        {"remove twice the same",
         [](MyDocument& m) {
             return m.removeDataSetsAtIndexes({1, 1});
         },
         false,
         {a, b, c, d}},
        {"remove past the end",
         [](MyDocument& m) { return m.removeDataSetsAtIndexes({4}); },
         false,
         {a, b, c, d}},
        {"remove below zero",
         [](MyDocument& m) { return m.removeDataSetsAtIndexes({-1}); },
         false,
         {a, b, c, d}},
        {"insert falling",
         [&](MyDocument& m) {
             return m.insertDataSets({x, y}, {3, 1});
         },
         false,
         {a, b, c, d}},
        {"insert rising, the last past the old end",
         [&](MyDocument& m) {
             return m.insertDataSets({x, y}, {1, 5});
         },
         true,
         {a, x, b, c, d, y}},
        {"insert appending",
         [&](MyDocument& m) { return m.insertDataSets({x}, {4}); },
         true,
         {a, b, c, d, x}},
        {"insert past the end",
         [&](MyDocument& m) { return m.insertDataSets({x}, {5}); },
         false,
         {a, b, c, d}},
        {"insert more objects than indexes",
         [&](MyDocument& m) {
             return m.insertDataSets({x, y}, {0});
         },
         false,
         {a, b, c, d}},
        {"replace falling",
         [&](MyDocument& m) {
             return m.replaceDataSetsAtIndexes({2, 1}, {x, y});
         },
         false,
         {a, b, c, d}},
        {"replace past the end",
         [&](MyDocument& m) { return m.replaceDataSetsAtIndexes({4}, {x}); },
         false,
         {a, b, c, d}},
        {"replace rising",
         [&](MyDocument& m) {
             return m.replaceDataSetsAtIndexes({1, 3}, {x, y});
         },
         true,
         {a, x, c, y}},
    };
    for (const Case& step : cases) {
        SCOPED_TRACE(step.what);
        // Each case starts from a new document, so a refused or accepted change cannot carry over
        // into the next case.
        MyDocument document;
        document.setDataSets(std::make_shared<Array>(Array{a, b, c, d}));
        Recorder recorder;
        // The observer is added after the list is set up, so the setting itself is not recorded
        // and only the tested change counts.
        document.addObserver(&recorder, "dataSets", 3, nullptr);
        EXPECT_EQ(step.change(document), step.taken);
        EXPECT_EQ(*document.dataSets(), step.after);
        // An accepted change notifies exactly once, and a refused one not at all.
        EXPECT_EQ(recorder.calls.size(), step.taken ? 1u : 0u);
    }
}

TEST(MyDocument, SetDataSetsIgnoresNullAndKeepsTheSameArray) {
    MyDocument document;
    Recorder recorder;
    document.addObserver(&recorder, "dataSets", 3, nullptr);
    auto array = document.dataSets();
    // A null array is ignored: the old array stays and observers hear nothing.
    document.setDataSets(nullptr);
    EXPECT_EQ(document.dataSets(), array);
    EXPECT_TRUE(recorder.calls.empty());

    std::weak_ptr<MyDocument::DataSetArray> weak = array;
    // Setting the array the document already holds still counts as a setting and notifies once.
    document.setDataSets(document.dataSets());
    array.reset();
    // After the test drops its own reference, the array is still alive, so the document holds a
    // reference of its own.
    EXPECT_FALSE(weak.expired());
    EXPECT_EQ(document.dataSets(), weak.lock());
    EXPECT_EQ(recorder.calls.size(), 1u);
}

// Opening a window makes the document the controller's delegate and sets its left view's
// interactor to the trackball camera style. A document with no file is titled "Untitled".
TEST(MyDocument, WindowHasTheViewSetUpWithTrackballAndIsDelegate) {
    auto controller = makeDocumentController();
    MyDocument* document = openDocumentWindow(*controller);
    ASSERT_NE(document, nullptr);
    ASSERT_TRUE(document->leftVTKView);
    EXPECT_EQ(controller->delegate(), document);
    auto* style = vtkInteractorStyleSwitch::SafeDownCast(
        document->leftVTKView->getInteractor()->GetInteractorStyle());
    ASSERT_NE(style, nullptr);
    EXPECT_STREQ(style->GetCurrentStyle()->GetClassName(), "vtkInteractorStyleTrackballCamera");
    EXPECT_EQ(document->windowController()->windowTitle(), "Untitled");
}

TEST(MyDocument, DepthCueingSwitchSetsFogAndRedrawsWithoutDataSets) {
    auto controller = makeDocumentController();
    MyDocument* document = openDocumentWindow(*controller);
    BasicVTKView* view = document->leftVTKView;
    QCheckBox* control = document->interface()->depthCueingSwitch;
    EXPECT_EQ(control->text(), "Depth cueing");

    const int draws = view->drawCount();
    // The click lands 8 pixels in from the left, at mid height, so it hits the box of the check
    // box.
    QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, QPoint(8, control->height() / 2));
    EXPECT_TRUE(document->depthCueing());
    EXPECT_TRUE(view->getFog());
    EXPECT_TRUE(view->needsDisplay());
    // The redraw is not done inside the click: the draw count rises only once events have run,
    // hence the wait.
    EXPECT_TRUE(waitUntil([&] { return view->drawCount() > draws; }));

    // The binding works both ways: setting the property clears the check box and turns the fog
    // off.
    document->setDepthCueing(false);
    EXPECT_FALSE(control->isChecked());
    EXPECT_FALSE(view->getFog());
}

TEST(MyDocument, OpenAnyFileGivesEmptyDocumentAndSaveFails) {
    QTemporaryDir dir;
    const QString path = dir.filePath("measurements.bin");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Arbitrary bytes, not a document, written under a name with no document extension.
        file.write("\x00\xff garbage that is no document", 30);
    }
    auto controller = makeDocumentController();
    // Even such a file opens as an empty document titled with the file's name.
    auto* document = static_cast<MyDocument*>(controller->openDocument(path));
    ASSERT_NE(document, nullptr);
    EXPECT_TRUE(document->dataSets()->empty());
    EXPECT_EQ(document->windowController()->windowTitle(), "measurements.bin");

    const QString target = dir.filePath("saved.doc");
    // Saving fails, creates no file and leaves an alert whose text says the document could not be
    // saved.
    EXPECT_FALSE(controller->saveDocument(document, target));
    EXPECT_FALSE(QFileInfo::exists(target));
    ASSERT_NE(controller->lastAlert(), nullptr);
    EXPECT_TRUE(controller->lastAlert()->text().contains("could not be saved"));
}

// At quit only the delegate's view, here the last one opened, gives up its renderer; other views
// keep theirs.
TEST(MyDocument, OnlyTheDelegatesViewCleansUpAtQuit) {
    auto controller = makeDocumentController();
    MyDocument* first = openDocumentWindow(*controller);
    MyDocument* second = openDocumentWindow(*controller);
    EXPECT_EQ(controller->delegate(), second);
    // The quit is queued with a zero delay so it runs once exec has started the event loop.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    EXPECT_EQ(qApp->exec(), 0);
    EXPECT_EQ(second->leftVTKView->getRenderer(), nullptr);
    EXPECT_NE(first->leftVTKView->getRenderer(), nullptr);
}

TEST(MyDocument, ClosedDocumentPassesDelegateToLatestLoadedOpenOne) {
    auto controller = makeDocumentController();
    MyDocument* first = openDocumentWindow(*controller);
    MyDocument* second = openDocumentWindow(*controller);
    MyDocument* third = openDocumentWindow(*controller);
    // Closing the delegate's window passes the delegate to the most recently opened document that
    // is still open.
    third->windowController()->close();
    EXPECT_EQ(controller->delegate(), second);
    second->windowController()->close();
    EXPECT_EQ(controller->delegate(), first);
    // The closed documents leave the controller's list only once pending events have run.
    processEvents();
    EXPECT_EQ(controller->documents().size(), 1u);
    first->windowController()->close();
    // With no document left open there is no delegate.
    EXPECT_EQ(controller->delegate(), nullptr);
}

TEST(MyDocument, ThreeWindowsCloseOneQuitEndsCleanly) {
    // Installs a capturing output window, so any toolkit warning printed while closing or quitting
    // shows up in its text.
    platform::ToolkitOutputWindow* output = platform::ToolkitOutputWindow::install();
    int status = -1;
    {
        auto controller = makeDocumentController();
        openDocumentWindow(*controller);
        MyDocument* middle = openDocumentWindow(*controller);
        MyDocument* last = openDocumentWindow(*controller);
        // Closing the middle window leaves the last one as delegate, whose view is cleaned up at
        // quit.
        middle->windowController()->close();
        QTimer::singleShot(50, qApp, &QCoreApplication::quit);
        status = qApp->exec();
        EXPECT_EQ(last->leftVTKView->getRenderer(), nullptr);
    }
    EXPECT_EQ(status, 0);
    EXPECT_EQ(output->text(), QString());
}

TEST(MyDocument, RedisplayRequestReachesTheMainWindowsView) {
    auto controller = makeDocumentController();
    MyDocument* first = openDocumentWindow(*controller);
    MyDocument* second = openDocumentWindow(*controller);
    ASSERT_EQ(controller->mainDocument(), second);

    // A redisplay request marks only the main window's view; the other view stays clean.
    platform::requestRedisplay();
    EXPECT_TRUE(second->leftVTKView->needsDisplay());
    EXPECT_FALSE(first->leftVTKView->needsDisplay());
    // The mark clears once the view has been drawn on the event loop.
    ASSERT_TRUE(waitUntil([&] { return !second->leftVTKView->needsDisplay(); }));

    // Making the first window active makes it the main window: the request follows. The
    // activation is set in Qt directly, as other test processes share the X server's focus.
    QApplication::setActiveWindow(first->windowController());
    ASSERT_TRUE(waitUntil([&] { return controller->mainDocument() == first; }));
    first->interface()->depthCueingSwitch->setFocus();
    platform::requestRedisplay();
    // After activation the request follows the new main window, and the previous view is not
    // marked.
    EXPECT_TRUE(first->leftVTKView->needsDisplay());
    EXPECT_FALSE(second->leftVTKView->needsDisplay());
}
