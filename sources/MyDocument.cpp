/*
 * A document holding a shared array of data sets, whose every change is announced to observers
 * under the "dataSets" key. The document observes itself and adds or removes each data set's four
 * actors in the left VTK view. An array controller, observing too, drives the data set list, its
 * buttons and the per-selection controls. A box widget's callback copies the box's planes into
 * every data set and rebuilds its layers. Switches for fog, the clipping box and the scale bar are
 * bound to properties with signals.
 */
#include "MyDocument.h"

#include "Allocator.h"
#include "BasicVTKView.h"
#include "Bindings.h"
#include "DataSet.h"
#include "DocumentController.h"
#include "Log.h"
#include "LookupTableEditor.h"
#include "SelectionBindings.h"
#include "ui_MyDocument.h"

#include <vtkInteractorStyleSwitch.h>
#include <vtkLookupTable.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkSmartPointer.h>

#include <QFileInfo>
#include <QMainWindow>

namespace {
const QString dataSetsKey = QStringLiteral("dataSets");
}

MyDocument::MyDocument() : dataSets_(std::make_shared<DataSetArray>()) {
    // Observing its own key routes every mutation below through observeValueForKeyPath.
    addObserver(this, dataSetsKey, platform::ObservingOptionNew | platform::ObservingOptionOld,
                nullptr);
}

MyDocument::~MyDocument() = default;

void MyDocument::loadInterface(platform::Document* owner, QMainWindow* window) {
    // Assumes the owner is a MyDocument.
    auto* document = static_cast<MyDocument*>(owner);
    auto* contents = new QWidget(window);
    document->ui = std::make_unique<Ui::MyDocument>();
    document->ui->setupUi(contents);
    window->setCentralWidget(contents);
    window->resize(contents->size());

    // Plain pointers into widgets owned by the new central widget.
    document->leftVTKView = document->ui->leftVTKView;
    document->glyphColorEditor = document->ui->glyphColorEditor;
    QObject::connect(document->ui->blueRedButton, &QPushButton::clicked,
                     document->ui->glyphColorEditor, &LookupTableEditor::loadBlueRed);
    platform::bindSwitch(document->ui->depthCueingSwitch, document, "depthCueing");
    // Uses ui, so it must follow setupUi.
    document->connectDataSetControls();
    platform::bindSwitch(document->ui->clippingBoxSwitch, document, "clippingBox");
    platform::bindSwitch(document->ui->continuousClippingSwitch, document, "continuousClipping");
    platform::bindSwitch(document->ui->showScaleSwitch, document, "showScale");
}

void MyDocument::connectDataSetControls() {
    using Controller = platform::ArrayController<DataSet>;
    Controller::Content content;
    // Each call returns a copy of the current array.
    content.objects = [this] { return *dataSets(); };
    content.insert = [this](const DataSetArray& objects, const std::vector<int>& indexes) {
        insertDataSets(objects, indexes);
    };
    content.remove = [this](const std::vector<int>& indexes) { removeDataSetsAtIndexes(indexes); };
    auto newDataSet = []() -> std::shared_ptr<DataSet> {
        auto dataSet = std::make_shared<DataSet>();
        // Gives null when init fails.
        return dataSet->init() ? dataSet : nullptr;
    };
    // The list shows the file name alone: a path ending in c.vtk shows as c.vtk.
    auto title = [](const DataSet& dataSet) { return QFileInfo(dataSet.path()).fileName(); };
    dataSetController_ = std::make_unique<Controller>(content, newDataSet, title);
    Controller* controller = dataSetController_.get();
    // The controller observes the array as well, so it sees changes it did not make itself.
    addObserver(controller, dataSetsKey,
                platform::ObservingOptionNew | platform::ObservingOptionOld, nullptr);

    ui->dataSetList->setModel(controller);
    // The list shows the controller's selection; the one it made for itself goes.
    QItemSelectionModel* ownSelection = ui->dataSetList->selectionModel();
    ui->dataSetList->setSelectionModel(controller->selectionModel());
    // Qt does not delete a replaced selection model, so the view's own one is deleted here.
    delete ownSelection;
    QObject::connect(ui->addDataSetButton, &QPushButton::clicked, controller, &Controller::add);
    QObject::connect(ui->removeDataSetButton, &QPushButton::clicked, controller,
                     &Controller::remove);
    // Starts from the controller's current state, then follows canRemoveChanged.
    ui->removeDataSetButton->setEnabled(controller->canRemove());
    QObject::connect(controller, &Controller::canRemoveChanged, ui->removeDataSetButton,
                     &QWidget::setEnabled);

    platform::bindSelectionSwitch(ui->visibleSwitch, controller, "visible");
    platform::bindSelectionSwitch(ui->glyphVisibleSwitch, controller, "glyphVisible");
    platform::bindSelectionSwitch(ui->volumeVisibleSwitch, controller, "volumeVisible");
    platform::bindSelectionSwitch(ui->glyphClipSwitch, controller, "glyphClip");
    platform::bindSelectionSwitch(ui->volumeClipSwitch, controller, "volumeClip");
    platform::bindSelectionChoice(ui->glyphSourceChoice, controller, "glyphSource");
    platform::bindSelectionNumber(ui->glyphScaleField, controller, "glyphScale");
    platform::bindSelectionNumber(ui->zScaleField, controller, "zScale");
    platform::bindSelectionText(ui->pathField, controller, "path");
    platform::bindSelectionText(ui->descriptionText, controller, "description");
}

QString MyDocument::windowNibName() const {
    return QStringLiteral("MyDocument");
}

void MyDocument::windowControllerDidLoadNib(platform::WindowController* windowController) {
    platform::Document::windowControllerDidLoadNib(windowController);
    // Dereferences leftVTKView, so it must already be set.
    setupLeftVTKView();
    platform::DocumentController::shared()->setDelegate(this);
}

void MyDocument::setupLeftVTKView() {
    leftVTKView->initializeVTKSupport();
    vtkSmartPointer<vtkInteractorStyleSwitch> style =
        vtkSmartPointer<vtkInteractorStyleSwitch>::New();
    style->SetCurrentStyleToTrackballCamera();
    leftVTKView->getInteractor()->SetInteractorStyle(style);

    boxWidget_ = vtkSmartPointer<vtkBoxWidget>::New();
    boxWidget_->SetInteractor(leftVTKView->getInteractor());
    // The box is placed at 1.25 times the size of its prop's bounds.
    boxWidget_->SetPlaceFactor(1.25);
    boxWidget_->RotationEnabledOff();
    // By default the planes are updated once a box interaction ends; continuousClipping switches
    // to every interaction event.
    observeBoxWidget(vtkCommand::EndInteractionEvent);
    scalarBar_ = vtkSmartPointer<vtkScalarBarActor>::New();

    leftVTKView->setNeedsDisplay(true);
}

void MyDocument::observeBoxWidget(unsigned long event) {
    vtkSmartPointer<vtkMyCallback> callback =
        vtkSmartPointer<vtkMyCallback>::Take(vtkMyCallback::New());
    callback->SetSelf(this);
    boxWidget_->AddObserver(event, callback, 0.0f);
}

std::optional<QByteArray> MyDocument::dataRepresentationOfType(const QString&) {
    // No data is written; loading accepts any data without reading it.
    return std::nullopt;
}

bool MyDocument::loadDataRepresentation(const QByteArray&, const QString&) {
    return true;
}

void MyDocument::applicationWillTerminate() {
    if (leftVTKView)
        leftVTKView->cleanUpVTKSupport();
}

void MyDocument::displayFirstResponder() {
    if (leftVTKView)
        leftVTKView->setNeedsDisplay(true);
}

void MyDocument::setDataSets(std::shared_ptr<DataSetArray> array) {
    // A null array is ignored and nothing is announced.
    if (!array)
        return;
    std::shared_ptr<DataSetArray> old = dataSets_;
    dataSets_ = std::move(array);
    Change change;
    change.kind = platform::ChangeKind::Setting;
    change.newValues = *dataSets_;
    // A Setting change carries the whole old and new arrays.
    change.oldValues = *old;
    didChangeDataSets(change);
}

bool MyDocument::insertDataSets(const DataSetArray& objects, const std::vector<int>& indexes) {
    // Indexes must rise and lie below the size after insertion, one per object.
    if (objects.size() != indexes.size() ||
        !platform::ascendingBelow(indexes, dataSets_->size() + indexes.size()))
        return refuseIndexes("insertDataSets");
    Change change;
    change.kind = platform::ChangeKind::Insertion;
    change.indexes = indexes;
    change.newValues = objects;
    for (size_t k = 0; k < indexes.size(); ++k)
        dataSets_->insert(dataSets_->begin() + indexes[k], objects[k]);
    didChangeDataSets(change);
    return true;
}

bool MyDocument::removeDataSetsAtIndexes(const std::vector<int>& indexes) {
    if (!platform::ascendingBelow(indexes, dataSets_->size()))
        return refuseIndexes("removeDataSetsAtIndexes");
    Change change;
    change.kind = platform::ChangeKind::Removal;
    change.indexes = indexes;
    for (int index : indexes)
        change.oldValues.push_back((*dataSets_)[index]);
    for (auto it = indexes.rbegin(); it != indexes.rend(); ++it)
        dataSets_->erase(dataSets_->begin() + *it);
    didChangeDataSets(change);
    return true;
}

bool MyDocument::replaceDataSetsAtIndexes(const std::vector<int>& indexes,
                                          const DataSetArray& objects) {
    // Replacement indexes must lie within the current array.
    if (objects.size() != indexes.size() || !platform::ascendingBelow(indexes, dataSets_->size()))
        return refuseIndexes("replaceDataSetsAtIndexes");
    Change change;
    change.kind = platform::ChangeKind::Replacement;
    change.indexes = indexes;
    change.newValues = objects;
    for (size_t k = 0; k < indexes.size(); ++k) {
        change.oldValues.push_back((*dataSets_)[indexes[k]]);
        (*dataSets_)[indexes[k]] = objects[k];
    }
    didChangeDataSets(change);
    return true;
}

bool MyDocument::refuseIndexes(const char* mutator) const {
    platform::systemLog(QStringLiteral("%1: the index set is not rising or not in range; the data "
                                       "sets are left as they were")
                            .arg(QLatin1String(mutator)));
    // Always false, so mutators return it directly.
    return false;
}

void MyDocument::didChangeDataSets(const Change& change) {
    observers.notify(dataSetsKey, this, change);
}

void MyDocument::addObserver(platform::KeyValueObserver<DataSet>* observer, const QString& keyPath,
                             int options, void* context) {
    observers.addObserver(observer, keyPath, options, context);
}

void MyDocument::removeObserver(platform::KeyValueObserver<DataSet>* observer,
                                const QString& keyPath) {
    observers.removeObserver(observer, keyPath);
}

void MyDocument::observeValueForKeyPath(const QString& keyPath, QObject*, const Change& change,
                                        void*) {
    // Changes to other keys are ignored.
    if (keyPath != dataSetsKey)
        return;
    if (change.kind == platform::ChangeKind::Insertion ||
        change.kind == platform::ChangeKind::Removal) {
        const bool inserted = change.kind == platform::ChangeKind::Insertion;
        const DataSetArray& objects = inserted ? change.newValues : change.oldValues;
        // The k-th index goes with the k-th data set of the change; the indexes only pace it.
        for (size_t k = 0; k < change.indexes.size() && k < objects.size(); ++k) {
            const DataSet* dataSet = objects[k].get();
            for (vtkActor* actor : {dataSet->glyphActor(), dataSet->volumeActor(),
                                    dataSet->clippedVolumeActor(), dataSet->clippedGlyphActor()}) {
                // Without a view or renderer the actors are skipped, and nothing here adds them
                // later.
                vtkRenderer* renderer = leftVTKView ? leftVTKView->getRenderer() : nullptr;
                if (!renderer)
                    continue;
                if (inserted)
                    renderer->AddActor(actor);
                else
                    renderer->RemoveActor(actor);
            }
            // The box was placed around this glyph layer; it needs the actor only to be placed
            // again, which takes the then first data set's, so it lets the removed one go.
            if (!inserted && boxWidget_ && boxWidget_->GetProp3D() == dataSet->glyphActor())
                boxWidget_->SetProp3D(nullptr);
        }
        // What the removed data sets held, and the draws' buffers kept for them, goes back to
        // the system once the view has drawn without them.
        if (!inserted)
            platform::returnFreedMemorySoon();
    }
    // Every change, Setting and Replacement included, ends in a redraw, but only Insertion and
    // Removal add or remove actors.
    if (leftVTKView)
        leftVTKView->setNeedsDisplay(true);
}

void MyDocument::setDepthCueing(bool on) {
    // Stored even without a view; the signal is always emitted.
    depthCueing_ = on;
    if (leftVTKView) {
        leftVTKView->setFog(on);
        leftVTKView->setNeedsDisplay(true);
    }
    emit depthCueingChanged();
}

void MyDocument::setClippingBox(bool on) {
    // With no data sets the switch is ignored: nothing is stored and no signal is emitted.
    if (dataSets_->empty())
        return;
    clippingBox_ = on;
    if (on) {
        // The box is always placed around the first data set's glyph actor.
        boxWidget_->SetProp3D(dataSets_->front()->glyphActor());
        boxWidget_->PlaceWidget();
        boxWidget_->SetEnabled(1);
    } else {
        boxWidget_->SetEnabled(0);
    }
    emit clippingBoxChanged();
}

void MyDocument::setContinuousClipping(bool on) {
    continuousClipping_ = on;
    if (boxWidget_) {
        // Both events are cleared first, so exactly one callback remains whichever mode was on.
        boxWidget_->RemoveObservers(vtkCommand::EndInteractionEvent);
        boxWidget_->RemoveObservers(vtkCommand::InteractionEvent);
        observeBoxWidget(on ? vtkCommand::InteractionEvent : vtkCommand::EndInteractionEvent);
    }
    emit continuousClippingChanged();
}

void MyDocument::setShowScale(bool on) {
    if (dataSets_->empty())
        return;
    showScale_ = on;
    if (on) {
        // The scale bar shows the first data set's colour table.
        scalarBar_->SetLookupTable(dataSets_->front()->colorTable());
        leftVTKView->getRenderer()->AddActor(scalarBar_);
    } else {
        leftVTKView->getRenderer()->RemoveActor(scalarBar_);
    }
    leftVTKView->setNeedsDisplay(true);
    emit showScaleChanged();
}

void MyDocument::updateWidget(vtkBoxWidget* widget) {
    // The list is counted afresh at every pass.
    for (size_t i = 0; i < dataSets_->size(); ++i) {
        DataSet* dataSet = (*dataSets_)[i].get();
        // The box's six planes are written into this data set's planes before both layers are
        // rebuilt.
        widget->GetPlanes(dataSet->planes());
        dataSet->updateGlyphLayer();
        dataSet->updateVolumeLayer();
    }
}

void vtkMyCallback::Execute(vtkObject* caller, unsigned long, void*) {
    // The caller is the box widget this callback was added to; without a document nothing happens.
    if (self)
        self->updateWidget(static_cast<vtkBoxWidget*>(caller));
}
