/*
 * Keeps an array controller's selection and its announcements in step: the selection model sits on
 * the list model itself, and both a selection change and a model reset run one check. That check
 * emits selectionChanged only when the single chosen object differs from the last one announced,
 * and canRemoveChanged only when whether anything is chosen flips.
 */
#include "ArrayController.h"

namespace platform {

ArrayControllerBase::ArrayControllerBase(QObject* parent)
    : QAbstractListModel(parent), selection(new QItemSelectionModel(this, this)) {
    connect(selection, &QItemSelectionModel::selectionChanged, this,
            &ArrayControllerBase::selectionMayHaveChanged);
    // A reset replaces the rows wholesale, so the check runs on it too and does not wait for a
    // selection signal.
    connect(this, &QAbstractItemModel::modelReset, this,
            &ArrayControllerBase::selectionMayHaveChanged);
}

std::vector<int> ArrayControllerBase::selectionIndexes() const {
    std::vector<int> rows;
    for (const QModelIndex& index : selection->selectedRows())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void ArrayControllerBase::setSelectionIndexes(const std::vector<int>& indexes) {
    QItemSelection chosen;
    for (int row : indexes)
        chosen.select(index(row), index(row));
    // ClearAndSelect with Rows replaces the whole selection, so an empty list clears it; the
    // current index then moves to the first chosen row without changing the selection again.
    selection->select(chosen, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (!indexes.empty())
        selection->setCurrentIndex(index(indexes.front()), QItemSelectionModel::NoUpdate);
}

void ArrayControllerBase::selectionMayHaveChanged() {
    QObject* chosen = selectedObject();
    // lastSelected is a QPointer, so an object destroyed since the last announcement reads as null
    // here.
    if (chosen != lastSelected.data()) {
        lastSelected = chosen;
        emit selectionChanged();
    }
    const bool has = canRemove();
    if (has != hadSelection) {
        hadSelection = has;
        emit canRemoveChanged(has);
    }
}

} // namespace platform
