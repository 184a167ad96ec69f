// The data set list of a document window: the document's observer that puts data set actors in
// the 3-D view, the Add and Remove buttons, the controls of the chosen data set, and what a
// removed data set leaves behind.
#include "BasicVTKView.h"
#include "DataSet.h"
#include "DataSetTestSupport.h"
#include "DocumentController.h"
#include "MyDocument.h"
#include "TestSupport.h"
#include "ToolkitOutputWindow.h"
#include "WindowController.h"
#include "ui_MyDocument.h"

#include <vtkActor.h>
#include <vtkActorCollection.h>
#include <vtkAlgorithmOutput.h>
#include <vtkMapper.h>
#include <vtkPolyDataReader.h>
#include <vtkRenderer.h>
#include <vtkWeakPointer.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

using namespace testing_support;
using platform::ChangeKind;

namespace {

// Walks the renderer's collection with an iterator held here, in collection order, so tests
// compare the order of the actors as well as which ones are present.
std::vector<vtkActor*> actorsIn(vtkRenderer* renderer) {
    std::vector<vtkActor*> actors;
    vtkActorCollection* collection = renderer->GetActors();
    vtkCollectionSimpleIterator it;
    collection->InitTraversal(it);
    while (vtkActor* actor = collection->GetNextActor(it))
        actors.push_back(actor);
    return actors;
}

// The order the observer adds a data set's actors in.
std::vector<vtkActor*> actorsOf(std::initializer_list<std::shared_ptr<DataSet>> dataSets) {
    std::vector<vtkActor*> actors;
    // Four actors per data set, so the list for n data sets holds 4n entries.
    for (const auto& d : dataSets)
        for (vtkActor* actor :
             {d->glyphActor(), d->volumeActor(), d->clippedVolumeActor(), d->clippedGlyphActor()})
            actors.push_back(actor);
    return actors;
}

// Builds by hand the change record the document would otherwise send its observers.
MyDocument::Change change(ChangeKind kind, std::vector<int> indexes,
                          MyDocument::DataSetArray newValues, MyDocument::DataSetArray oldValues) {
    MyDocument::Change c;
    c.kind = kind;
    c.indexes = std::move(indexes);
    c.newValues = std::move(newValues);
    c.oldValues = std::move(oldValues);
    return c;
}

// Clicks 8 pixels in from the left edge at half the height, instead of the widget centre that
// QTest uses when no position is given.
void clickSwitch(QCheckBox* control) {
    QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, QPoint(8, control->height() / 2));
}

// Focus first; selecting all makes the typed text replace the old value, and Return ends the
// editing so the field hands the number on.
void enterNumber(QLineEdit* field, const QString& text) {
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

// statm gives the total size and then the resident size, both in pages; for example, 4096-byte
// pages count 4 kB each. If the file cannot be read, both stay 0 and the result is 0.
long residentKilobytes() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

} // namespace

// The observer, fed change records made by hand.
TEST(DataSetList, ObserverAddsAndRemovesTheActorsTheChangeNames) {
    auto controller = makeDocumentController();
    MyDocument* document = openDocumentWindow(*controller);
    BasicVTKView* view = document->leftVTKView;
    vtkRenderer* renderer = view->getRenderer();
    // Four loads of the same file give four distinct data sets, each with its own actors.
    auto a = loadDataSet(dataPath("layers.vtk"));
    auto b = loadDataSet(dataPath("layers.vtk"));
    auto c = loadDataSet(dataPath("layers.vtk"));
    auto d = loadDataSet(dataPath("layers.vtk"));

    // `actors` is the exact renderer contents after the step; `redisplays` is whether the view is
    // marked to draw again.
    struct Step {
        const char* what;
        QString keyPath;
        MyDocument::Change change;
        std::vector<vtkActor*> actors; // in the renderer afterwards
        bool redisplays;
    };
    // Insertion at 1 and 3 with b and c pairs each index with the value at the same place and
    // lands as a, b, c. Setting and replacement leave the actors as they are but still mark the
    // view. A key path other than "dataSets" changes nothing and marks nothing. Removing at 0 and
    // 2 from a, b, d leaves b.
    const Step steps[] = {
        {"first into an empty list", "dataSets", change(ChangeKind::Insertion, {0}, {a}, {}),
         actorsOf({a}), true},
        {"two at 1 and 3 pair in order", "dataSets",
         change(ChangeKind::Insertion, {1, 3}, {b, c}, {}), actorsOf({a, b, c}), true},
        {"one appended", "dataSets", change(ChangeKind::Insertion, {3}, {d}, {}),
         actorsOf({a, b, c, d}), true},
        {"an empty index set", "dataSets", change(ChangeKind::Insertion, {}, {}, {}),
         actorsOf({a, b, c, d}), true},
        {"removal of the one at 2", "dataSets", change(ChangeKind::Removal, {2}, {}, {c}),
         actorsOf({a, b, d}), true},
        {"setting", "dataSets", change(ChangeKind::Setting, {}, {c}, {a, b, d}),
         actorsOf({a, b, d}), true},
        {"replacement", "dataSets", change(ChangeKind::Replacement, {0}, {c}, {a}),
         actorsOf({a, b, d}), true},
        {"another key path", "depthCueing", change(ChangeKind::Insertion, {0}, {c}, {}),
         actorsOf({a, b, d}), false},
        {"removal of two", "dataSets", change(ChangeKind::Removal, {0, 2}, {}, {a, d}),
         actorsOf({b}), true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Waiting until the view has drawn means any needsDisplay seen afterwards comes from this
        // step alone.
        ASSERT_TRUE(waitUntil([view] { return !view->needsDisplay(); }));
        // Called directly, with the document as the observed object and no context.
        document->observeValueForKeyPath(step.keyPath, document, step.change, nullptr);
        EXPECT_EQ(actorsIn(renderer), step.actors);
        EXPECT_EQ(view->needsDisplay(), step.redisplays);
    }
    // The observer shows nothing by itself: the actors come in as the data sets have them.
    for (vtkActor* actor : actorsIn(renderer))
        EXPECT_FALSE(actor->GetVisibility());
}

TEST(DataSetList, AddAsksForAFileAndListsTheNewDataSetCancelAddsNothing) {
    auto controller = makeDocumentController();
    MyDocument* document = openDocumentWindow(*controller);
    Ui::MyDocument* ui = document->interface();
    vtkRenderer* renderer = document->leftVTKView->getRenderer();
    // No answers queued yet; each cancel or answer queues one reply, used in order, one per click.
    ScriptedOpenPanel panel;

    panel.cancel();
    QTest::mouseClick(ui->addDataSetButton, Qt::LeftButton);
    // The panel was asked once even though the user cancelled.
    EXPECT_EQ(panel.requests.size(), 1u);
    EXPECT_TRUE(document->dataSets()->empty());
    EXPECT_EQ(ui->dataSetList->model()->rowCount(), 0);
    EXPECT_TRUE(actorsIn(renderer).empty());
    EXPECT_FALSE(ui->visibleSwitch->isEnabled());
    EXPECT_FALSE(ui->removeDataSetButton->isEnabled());

    const QString first = dataPath("layers.vtk"), second = dataPath("range.vtk");
    panel.answer(first);
    panel.answer(second);
    QTest::mouseClick(ui->addDataSetButton, Qt::LeftButton);
    QTest::mouseClick(ui->addDataSetButton, Qt::LeftButton);
    ASSERT_EQ(document->dataSets()->size(), 2u);
    const auto& dataSets = *document->dataSets();
    EXPECT_EQ(dataSets[0]->path(), first);
    EXPECT_EQ(dataSets[1]->path(), second);
    // Each data set's actors are in the renderer, in list order.
    EXPECT_EQ(actorsIn(renderer), actorsOf({dataSets[0], dataSets[1]}));

    // The list names the files; the one added last is the chosen one, and the controls show it.
    QAbstractItemModel* model = ui->dataSetList->model();
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->index(0, 0).data().toString(), "layers.vtk");
    EXPECT_EQ(model->index(1, 0).data().toString(), "range.vtk");
    // The data set added last is the chosen one.
    EXPECT_EQ(document->dataSetController()->selectedObject(), dataSets[1].get());
    EXPECT_TRUE(ui->removeDataSetButton->isEnabled());
    EXPECT_TRUE(ui->visibleSwitch->isEnabled());
    // A new data set starts not visible.
    EXPECT_FALSE(ui->visibleSwitch->isChecked());
    EXPECT_EQ(ui->glyphSourceChoice->currentText(), "Sphere");
    EXPECT_EQ(ui->glyphScaleField->text(), "0.2");
    EXPECT_EQ(ui->zScaleField->text(), "5");
    EXPECT_EQ(ui->pathField->text(), second);
    // The description is the path, then the bounds on each axis, then the scalar range, each as
    // low...high with six decimals.
    EXPECT_EQ(ui->descriptionText->toPlainText(),
              second + " [0.000000...10.000000, 0.000000...5.000000, -1.000000...1.000000] "
                       "[0.500000...100.000000]");
}

// Without a scripted choice, Add runs a modal file dialog for one .vtk file.
TEST(DataSetList, AddRunsAFileDialogForOneVtkFile) {
    auto controller = makeDocumentController();
    MyDocument* document = openDocumentWindow(*controller);
    const QString path = dataPath("layers.vtk");
    struct Seen {
        QFileDialog::FileMode mode = QFileDialog::AnyFile;
        QStringList filters;
    };
    // Answers the dialog once it runs: chooses `path`, or cancels when it is null.
    auto answerDialog = [](const QString& choice, Seen* seen) {
        // A zero-delay timer fires once the event loop runs, which happens inside the modal dialog
        // the click starts; waitUntil then polls until that dialog is the active modal widget.
        QTimer::singleShot(0, [choice, seen] {
            QFileDialog* dialog = nullptr;
            ASSERT_TRUE(waitUntil([&dialog] {
                dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                return dialog != nullptr;
            }));
            // Mode and filters are recorded before the dialog is closed.
            seen->mode = dialog->fileMode();
            seen->filters = dialog->nameFilters();
            if (choice.isNull()) {
                dialog->reject();
            } else {
                dialog->selectFile(choice);
                static_cast<QDialog*>(dialog)->accept();
            }
        });
    };

    Seen cancelled;
    answerDialog(QString(), &cancelled);
    QTest::mouseClick(document->interface()->addDataSetButton, Qt::LeftButton);
    EXPECT_TRUE(document->dataSets()->empty());
    // ExistingFile lets the dialog return only one file that already exists.
    EXPECT_EQ(cancelled.mode, QFileDialog::ExistingFile);

    Seen chosen;
    answerDialog(path, &chosen);
    QTest::mouseClick(document->interface()->addDataSetButton, Qt::LeftButton);
    ASSERT_EQ(document->dataSets()->size(), 1u);
    EXPECT_EQ(document->dataSets()->front()->path(), path);
    ASSERT_EQ(chosen.filters.size(), 1);
    // One filter, for files of type vtk (what it lists: OpenPanel's tests).
    EXPECT_TRUE(chosen.filters.front().startsWith("Files of type vtk ("))
        << chosen.filters.front().toStdString();
}

TEST(DataSetList, RemoveTakesTheChosenDataSetsAndTheirActorsOut) {
    auto controller = makeDocumentController();
    MyDocument* document = openDocumentWindow(*controller);
    Ui::MyDocument* ui = document->interface();
    BasicVTKView* view = document->leftVTKView;
    ScriptedOpenPanel panel;
    for (int i = 0; i < 3; ++i) {
        panel.answer(dataPath("layers.vtk"));
        QTest::mouseClick(ui->addDataSetButton, Qt::LeftButton);
    }
    // A copy of the shared pointers taken before removal keeps the data sets alive to compare with
    // what the change record reports.
    const MyDocument::DataSetArray before = *document->dataSets();
    ASSERT_EQ(before.size(), 3u);

    struct Recorder : platform::KeyValueObserver<DataSet> {
        std::vector<MyDocument::Change> changes;
        void observeValueForKeyPath(const QString&, QObject*, const MyDocument::Change& change,
                                    void*) override {
            changes.push_back(change);
        }
    } recorder;
    // The recorder sees every change record the document sends for "dataSets".
    document->addObserver(&recorder, "dataSets", 3, nullptr);

    // Choose the first and the last with the mouse, the second with the control key.
    QListView* list = ui->dataSetList;
    auto rowCentre = [list](int row) {
        return list->visualRect(list->model()->index(row, 0)).center();
    };
    // A plain click chooses row 0; the control-click adds row 2 without dropping row 0.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rowCentre(0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, rowCentre(2));
    // With two rows chosen there is no single chosen object, and the controls are disabled.
    EXPECT_EQ(document->dataSetController()->selectedObject(), nullptr); // two chosen
    EXPECT_FALSE(ui->visibleSwitch->isEnabled());

    // Waiting until the view is idle makes the needsDisplay check after removal reflect the
    // removal alone.
    ASSERT_TRUE(waitUntil([view] { return !view->needsDisplay(); }));
    QTest::mouseClick(ui->removeDataSetButton, Qt::LeftButton);
    // Both rows go out in one removal record, with ascending indexes and the old values in the
    // same order.
    ASSERT_EQ(recorder.changes.size(), 1u);
    EXPECT_EQ(recorder.changes[0].kind, ChangeKind::Removal);
    EXPECT_EQ(recorder.changes[0].indexes, (std::vector<int>{0, 2}));
    EXPECT_EQ(recorder.changes[0].oldValues, (MyDocument::DataSetArray{before[0], before[2]}));
    EXPECT_EQ(*document->dataSets(), MyDocument::DataSetArray{before[1]});
    EXPECT_EQ(actorsIn(view->getRenderer()), actorsOf({before[1]}));
    EXPECT_TRUE(view->needsDisplay());
    EXPECT_EQ(list->model()->rowCount(), 1);
    // Removed before the recorder, a local, is destroyed, which happens before the controller and
    // its document are.
    document->removeObserver(&recorder, "dataSets");
}

TEST(DataSetList, ControlsSetTheChosenDataSetsKeysAndShowIt) {
    auto controller = makeDocumentController();
    MyDocument* document = openDocumentWindow(*controller);
    Ui::MyDocument* ui = document->interface();
    BasicVTKView* view = document->leftVTKView;
    // The first click gets layers.vtk and the second range.vtk.
    ScriptedOpenPanel panel({dataPath("layers.vtk"), dataPath("range.vtk")});
    QTest::mouseClick(ui->addDataSetButton, Qt::LeftButton);
    QTest::mouseClick(ui->addDataSetButton, Qt::LeftButton);
    const MyDocument::DataSetArray dataSets = *document->dataSets();
    // Chooses the first data set, since the one added last was chosen.
    document->dataSetController()->setSelectionIndexes({0});
    DataSet* chosen = dataSets[0].get();

    // Each switch sets its flag and the view redraws at once, whatever has the focus.
    struct Case {
        QCheckBox* control;
        const char* key;
    };
    const Case switches[] = {
        {ui->visibleSwitch, "visible"},
        {ui->glyphVisibleSwitch, "glyphVisible"},
        {ui->volumeVisibleSwitch, "volumeVisible"},
        {ui->glyphClipSwitch, "glyphClip"},
        {ui->volumeClipSwitch, "volumeClip"},
    };
    // For each switch, wait until the view is idle, note its draw count, and expect a later draw
    // once the switch is clicked.
    for (const Case& c : switches) {
        SCOPED_TRACE(c.key);
        ASSERT_TRUE(waitUntil([view] { return !view->needsDisplay(); }));
        const int draws = view->drawCount();
        clickSwitch(c.control);
        EXPECT_TRUE(chosen->property(c.key).toBool());
        EXPECT_TRUE(c.control->isChecked());
        EXPECT_TRUE(waitUntil([&] { return view->drawCount() > draws; }));
    }
    // With the data set, glyphs and volume visible and both clips on, the clipped actors are
    // shown.
    EXPECT_TRUE(chosen->clippedGlyphActor()->GetVisibility());
    EXPECT_TRUE(chosen->clippedVolumeActor()->GetVisibility());
    // The other data set kept its values.
    EXPECT_FALSE(dataSets[1]->visible());

    ui->glyphSourceChoice->setFocus();
    // Down moves the choice from Sphere to the next entry, Cube.
    QTest::keyClick(ui->glyphSourceChoice, Qt::Key_Down);
    EXPECT_EQ(chosen->glyphSource(), "Cube");
    // The glyph filter's second input, port 1, is produced by a cube source.
    EXPECT_TRUE(chosen->glyph()->GetInputConnection(1, 0)->GetProducer()->IsA("vtkCubeSource"));

    enterNumber(ui->glyphScaleField, "0.75");
    EXPECT_EQ(chosen->glyphScale(), 0.75f);
    enterNumber(ui->zScaleField, "-2");
    EXPECT_EQ(chosen->zScale(), -2.0f);
    // The field shows -2 with no decimal part.
    EXPECT_EQ(ui->zScaleField->text(), "-2");

    // A value set elsewhere shows in the control.
    chosen->setGlyphClip(false);
    EXPECT_FALSE(ui->glyphClipSwitch->isChecked());
    // "Other" is not in the choice list, so the list shows no entry.
    chosen->setGlyphSource("Other");
    EXPECT_EQ(ui->glyphSourceChoice->currentIndex(), -1);

    // Choosing the other data set shows its values, and the controls act on it.
    document->dataSetController()->setSelectionIndexes({1});
    EXPECT_FALSE(ui->visibleSwitch->isChecked());
    EXPECT_EQ(ui->glyphSourceChoice->currentText(), "Sphere");
    EXPECT_EQ(ui->zScaleField->text(), "5");
    EXPECT_EQ(ui->pathField->text(), dataPath("range.vtk"));
    // The switch now acts on the second data set; the first keeps the values it was given.
    clickSwitch(ui->visibleSwitch);
    EXPECT_TRUE(dataSets[1]->visible());
    EXPECT_TRUE(chosen->visible());
    EXPECT_EQ(chosen->zScale(), -2.0f);
}

TEST(DataSetList, DescriptionIsAskedOncePerChoice) {
    auto controller = makeDocumentController();
    MyDocument* document = openDocumentWindow(*controller);
    Ui::MyDocument* ui = document->interface();
    ScriptedOpenPanel panel({dataPath("layers.vtk"), dataPath("range.vtk")});
    // Everything written to standard error during the two adds and the repaints is captured.
    const QByteArray log = capturedStderr([&] {
        QTest::mouseClick(ui->addDataSetButton, Qt::LeftButton);
        QTest::mouseClick(ui->addDataSetButton, Qt::LeftButton);
        // Repainting the list and the window asks no data set for its description.
        ui->dataSetList->viewport()->repaint();
        document->windowController()->repaint();
        processEvents();
    });
    // Each data set's bounds text appears exactly once in the log: one per choice, none from
    // repainting.
    EXPECT_EQ(log.count(" [0.000000...6.000000, 0.000000...4.000000, 0.000000...10.000000]"), 1);
    EXPECT_EQ(log.count(" [0.000000...10.000000, 0.000000...5.000000, -1.000000...1.000000]"), 1);
}

// Removing a data set frees its whole pipeline, also when the clipping box was placed around it
// (the box keeps working and stays shown with no data set left).
TEST(DataSetList, RemovedDataSetReleasesItsToolkitObjects) {
    // Run once without and once with the clipping box placed.
    for (const bool boxPlaced : {false, true}) {
        SCOPED_TRACE(boxPlaced ? "clipping box placed around it" : "no clipping box");
        auto controller = makeDocumentController();
        MyDocument* document = openDocumentWindow(*controller);
        Ui::MyDocument* ui = document->interface();
        BasicVTKView* view = document->leftVTKView;
        ScriptedOpenPanel panel({dataPath("layers.vtk")});
        QTest::mouseClick(ui->addDataSetButton, Qt::LeftButton);
        // A weak pointer keeps no data set alive, so expired() after removal shows nothing else
        // holds it either.
        std::weak_ptr<DataSet> dataSet = document->dataSets()->front();
        {
            // The locked pointer is released at the closing brace, before removal.
            auto d = dataSet.lock();
            d->setVisible(true);
            d->setGlyphVisible(true);
            d->setVolumeVisible(true);
        }
        if (boxPlaced) {
            QTest::mouseClick(ui->clippingBoxSwitch, Qt::LeftButton);
            ASSERT_TRUE(document->clippingBox());
        }
        // Draws once so the whole pipeline has run before the objects are noted.
        renderedImage(view);

        // Each vtkWeakPointer becomes null when its object is destroyed.
        std::vector<vtkWeakPointer<vtkObject>> objects;
        {
            auto d = dataSet.lock();
            const std::vector<vtkObject*> held = {d->glyphActor(),
                                                  d->volumeActor(),
                                                  d->clippedGlyphActor(),
                                                  d->clippedVolumeActor(),
                                                  d->glyph(),
                                                  d->shepard(),
                                                  d->planes(),
                                                  d->scale(),
                                                  d->glyphActor()->GetMapper()};
            for (vtkObject* object : held)
                objects.emplace_back(object);
            // The reader, at the head of the pipeline.
            objects.emplace_back(d->glyph()->GetInputAlgorithm()->GetInputAlgorithm());
            ASSERT_TRUE(objects.back()->IsA("vtkPolyDataReader"));
        }
        QTest::mouseClick(ui->removeDataSetButton, Qt::LeftButton);
        // Draws again after removal, as the window would.
        renderedImage(view);
        EXPECT_TRUE(dataSet.expired());
        for (const auto& object : objects)
            EXPECT_EQ(object.GetPointer(), nullptr);
        // The box widget stays enabled only in the run where the box was placed.
        EXPECT_EQ(document->boxWidget()->GetEnabled(), boxPlaced ? 1 : 0);
    }
}

TEST(DataSetList, AddingAndRemovingTheSameFile200TimesLeavesMemoryFlat) {
    auto controller = makeDocumentController();
    MyDocument* document = openDocumentWindow(*controller);
    Ui::MyDocument* ui = document->interface();
    BasicVTKView* view = document->leftVTKView;
    ScriptedOpenPanel panel;
    auto cycle = [&] {
        panel.answer(dataPath("layers.vtk"));
        QTest::mouseClick(ui->addDataSetButton, Qt::LeftButton);
        // Each cycle removes what it added, so front is the data set just added.
        DataSet* d = document->dataSets()->front().get();
        d->setVisible(true);
        d->setGlyphVisible(true);
        d->setVolumeVisible(true);
        // Every part shown and the volume clipped, so each cycle builds and draws the whole
        // pipeline.
        d->setVolumeClip(true);
        renderedImage(view);
        QTest::mouseClick(ui->removeDataSetButton, Qt::LeftButton);
        renderedImage(view);
    };
    // Twenty cycles before the baseline, so memory that is set up once and kept is already
    // counted.
    for (int i = 0; i < 20; ++i)
        cycle();
    const long before = residentKilobytes();
    for (int i = 0; i < 200; ++i)
        cycle();
    // Growth is in kilobytes, the unit residentKilobytes returns.
    const long growth = residentKilobytes() - before;
    EXPECT_TRUE(document->dataSets()->empty());
    // One kept data set costs about 1 MB here; a leak of each would come to 200 MB.
    EXPECT_LT(growth, 8 * 1024) << growth << " kB";
}
