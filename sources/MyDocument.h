#pragma once

#include "ArrayController.h"
#include "Document.h"
#include "KeyValueObserving.h"

#include <vtkBoxWidget.h>
#include <vtkCommand.h>
#include <vtkScalarBarActor.h>
#include <vtkSmartPointer.h>

#include <QPointer>

#include <memory>
#include <vector>

class BasicVTKView;
class DataSet;
class LookupTableEditor;
class QMainWindow;

namespace Ui {
class MyDocument;
}

// The document of one window: its 3-D view, its list of data sets and the window-wide switches.
class MyDocument : public platform::Document, public platform::KeyValueObserver<DataSet> {
    Q_OBJECT
    Q_PROPERTY(bool depthCueing READ depthCueing WRITE setDepthCueing NOTIFY depthCueingChanged)
    Q_PROPERTY(bool clippingBox READ clippingBox WRITE setClippingBox NOTIFY clippingBoxChanged)
    Q_PROPERTY(bool continuousClipping READ continuousClipping WRITE setContinuousClipping NOTIFY
                   continuousClippingChanged)
    Q_PROPERTY(bool showScale READ showScale WRITE setShowScale NOTIFY showScaleChanged)

public:
    using DataSetArray = std::vector<std::shared_ptr<DataSet>>;
    using Change = platform::ArrayChange<DataSet>;

    MyDocument();
    ~MyDocument() override;

    // Builds the window's contents from the interface definition and connects the outlets.
    static void loadInterface(platform::Document* owner, QMainWindow* window);

    QString windowNibName() const override;
    void windowControllerDidLoadNib(platform::WindowController* windowController) override;
    std::optional<QByteArray> dataRepresentationOfType(const QString& type) override;
    bool loadDataRepresentation(const QByteArray& data, const QString& type) override;
    void applicationWillTerminate() override;
    void displayFirstResponder() override;

    // The data sets, in list order. The array itself is handed out; change it only through
    // the mutators below, which tell the key's observers.
    std::shared_ptr<DataSetArray> dataSets() const { return dataSets_; }
    void setDataSets(std::shared_ptr<DataSetArray> array);
    // The index sets rise strictly and name positions that exist: in the array as it will be
    // for an insertion, as it is for a removal or a replacement; one object per index. Any
    // other index set is refused (false): nothing changes and no observer is told.
    bool insertDataSets(const DataSetArray& objects, const std::vector<int>& indexes);
    bool removeDataSetsAtIndexes(const std::vector<int>& indexes);
    bool replaceDataSetsAtIndexes(const std::vector<int>& indexes, const DataSetArray& objects);

    void addObserver(platform::KeyValueObserver<DataSet>* observer, const QString& keyPath,
                     int options, void* context);
    void removeObserver(platform::KeyValueObserver<DataSet>* observer, const QString& keyPath);
    void observeValueForKeyPath(const QString& keyPath, QObject* object, const Change& change,
                                void* context) override;

    bool depthCueing() const { return depthCueing_; }
    void setDepthCueing(bool on);
    bool clippingBox() const { return clippingBox_; }
    void setClippingBox(bool on);
    bool continuousClipping() const { return continuousClipping_; }
    void setContinuousClipping(bool on);
    bool showScale() const { return showScale_; }
    void setShowScale(bool on);

    // Copies the box's six planes into every data set and re-derives both layers of each.
    void updateWidget(vtkBoxWidget* widget);

    vtkBoxWidget* boxWidget() const { return boxWidget_; }
    vtkScalarBarActor* scalarBar() const { return scalarBar_; }

    // Outlets, connected by the interface definition.
    QPointer<BasicVTKView> leftVTKView;
    QPointer<LookupTableEditor> glyphColorEditor;

    Ui::MyDocument* interface() const { return ui.get(); }
    // Outlet: the array controller over `dataSets` that the window's list and data set
    // controls work through; null until the window is loaded.
    platform::ArrayController<DataSet>* dataSetController() const {
        return dataSetController_.get();
    }

signals:
    void depthCueingChanged();
    void clippingBoxChanged();
    void continuousClippingChanged();
    void showScaleChanged();

private:
    void setupLeftVTKView();
    void observeBoxWidget(unsigned long event);
    void didChangeDataSets(const Change& change);
    // Logs the refusal of an index set; false.
    bool refuseIndexes(const char* mutator) const;
    void connectDataSetControls();

    std::shared_ptr<DataSetArray> dataSets_;
    bool depthCueing_ = false;
    bool clippingBox_ = false;
    bool continuousClipping_ = false;
    bool showScale_ = false;
    vtkSmartPointer<vtkScalarBarActor> scalarBar_;
    vtkSmartPointer<vtkBoxWidget> boxWidget_;

    platform::KeyValueObservers<DataSet> observers;
    // Observes `dataSets`, so it goes before the observers do.
    std::unique_ptr<platform::ArrayController<DataSet>> dataSetController_;
    std::unique_ptr<Ui::MyDocument> ui;
};

// Carries the clipping box's interaction events to its document.
class vtkMyCallback : public vtkCommand {
public:
    static vtkMyCallback* New() { return new vtkMyCallback; }
    void Execute(vtkObject* caller, unsigned long eventId, void* callData) override;
    void SetSelf(MyDocument* document) { self = document; }

private:
    vtkMyCallback() = default;
    ~vtkMyCallback() override = default;

    MyDocument* self = nullptr;
};
