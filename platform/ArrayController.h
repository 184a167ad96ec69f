#pragma once

#include "BusyCursor.h"
#include "KeyValueObserving.h"

#include <QAbstractListModel>
#include <QItemSelectionModel>
#include <QPointer>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

// What list views and controls see of an array controller: a list model of the controlled
// objects, the chosen objects (the selection), and the add and remove actions.
class ArrayControllerBase : public QAbstractListModel {
    Q_OBJECT
public:
    explicit ArrayControllerBase(QObject* parent = nullptr);

    // The selection of the chosen objects; give it to the list view that shows the objects.
    QItemSelectionModel* selectionModel() const { return selection; }
    // The rows of the chosen objects, ascending.
    std::vector<int> selectionIndexes() const;
    void setSelectionIndexes(const std::vector<int>& indexes);
    // The chosen object when exactly one is chosen; null otherwise.
    virtual QObject* selectedObject() const = 0;
    bool canRemove() const { return !selection->selectedRows().isEmpty(); }

public slots:
    // Makes a new object and appends it to the content; it becomes the chosen one. The busy
    // cursor shows while the object is made and inserted.
    virtual void add() = 0;
    // Takes the chosen objects out of the content.
    virtual void remove() = 0;

signals:
    // The chosen object (`selectedObject`) is another one now.
    void selectionChanged();
    void canRemoveChanged(bool canRemove);

protected:
    // Call after every change of the rows or of the selection.
    void selectionMayHaveChanged();

private:
    QItemSelectionModel* selection;
    QPointer<QObject> lastSelected;
    bool hadSelection = false;
};

// An array controller over a to-many key of some owner: it lists the owner's array, makes new
// objects with a factory and inserts and removes them through the owner's mutators, so that the
// owner's observers get insertion and removal changes. It keeps its own copy of the array in
// step with the owner: register it as an observer of the key.
template <class T> class ArrayController : public ArrayControllerBase, public KeyValueObserver<T> {
public:
    using Object = std::shared_ptr<T>;
    using Array = std::vector<Object>;

    // How the controller reaches the owner's array.
    struct Content {
        std::function<Array()> objects;
        std::function<void(const Array& objects, const std::vector<int>& indexes)> insert;
        std::function<void(const std::vector<int>& indexes)> remove;
    };
    // Makes a new object to add; a null object adds nothing.
    using Factory = std::function<Object()>;
    // The text a list shows for an object.
    using Title = std::function<QString(const T& object)>;

    ArrayController(Content content, Factory factory, Title title, QObject* parent = nullptr)
        : ArrayControllerBase(parent), content(std::move(content)), factory(std::move(factory)),
          title(std::move(title)), arranged(this->content.objects()) {}

    const Array& arrangedObjects() const { return arranged; }

    Array selectedObjects() const {
        Array objects;
        for (int row : selectionIndexes())
            if (row < static_cast<int>(arranged.size()))
                objects.push_back(arranged[row]);
        return objects;
    }

    QObject* selectedObject() const override {
        const std::vector<int> rows = selectionIndexes();
        if (rows.size() != 1 || rows.front() >= static_cast<int>(arranged.size()))
            return nullptr;
        return arranged[rows.front()].get();
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : static_cast<int>(arranged.size());
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= rowCount() || role != Qt::DisplayRole)
            return QVariant();
        return title(*arranged[index.row()]);
    }

    void add() override {
        BusyCursor busy;
        Object object = factory();
        if (!object)
            return;
        const int index = static_cast<int>(content.objects().size());
        content.insert({object}, {index});
        const auto at = std::find(arranged.begin(), arranged.end(), object);
        if (at != arranged.end())
            setSelectionIndexes({static_cast<int>(at - arranged.begin())});
        BusyCursor::holdThroughPostedEvents();
    }

    void remove() override {
        const std::vector<int> indexes = selectionIndexes();
        if (indexes.empty())
            return;
        content.remove(indexes);
        // The nearest remaining object becomes the chosen one.
        if (!arranged.empty())
            setSelectionIndexes({std::min(indexes.front(), static_cast<int>(arranged.size()) - 1)});
    }

    // Keeps the rows in step with the owner's array.
    void observeValueForKeyPath(const QString&, QObject*, const ArrayChange<T>& change,
                                void*) override {
        switch (change.kind) {
        case ChangeKind::Insertion:
            for (size_t k = 0; k < change.indexes.size() && k < change.newValues.size(); ++k) {
                const int row = change.indexes[k];
                beginInsertRows(QModelIndex(), row, row);
                arranged.insert(arranged.begin() + row, change.newValues[k]);
                endInsertRows();
            }
            break;
        case ChangeKind::Removal:
            for (auto it = change.indexes.rbegin(); it != change.indexes.rend(); ++it) {
                beginRemoveRows(QModelIndex(), *it, *it);
                arranged.erase(arranged.begin() + *it);
                endRemoveRows();
            }
            break;
        case ChangeKind::Replacement:
            for (size_t k = 0; k < change.indexes.size() && k < change.newValues.size(); ++k) {
                const int row = change.indexes[k];
                arranged[row] = change.newValues[k];
                emit dataChanged(index(row), index(row));
            }
            break;
        case ChangeKind::Setting:
            beginResetModel();
            arranged = content.objects();
            endResetModel();
            break;
        }
        selectionMayHaveChanged();
    }

private:
    Content content;
    Factory factory;
    Title title;
    Array arranged;
};

} // namespace platform
