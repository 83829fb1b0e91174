/*
 * Presents a SortedListBox to a Qt view, reading each line from the list when asked. Only the row
 * count is held here, and sync() alone changes it, inside a reset.
 */
#include "ui/ListBoxModel.h"

#include "platform/SortedListBox.h"

namespace pelmar::ui {

ListBoxModel::ListBoxModel(const SortedListBox& list, TextSource source, QObject* parent)
    : QAbstractListModel(parent), list_(list), source_(source) {}

int ListBoxModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

QModelIndex ListBoxModel::index(int row, int column, const QModelIndex& parent) const {
    if (parent.isValid() || column != 0 || row < 0 || row >= rows_) return {};
    return createIndex(row, column);
}

QVariant ListBoxModel::data(const QModelIndex& index, int role) const {
    // The list can have shrunk since the last sync(), so a row still valid for the view is checked
    // against the live count before item() is called.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= list_.count()) return {};
    return shownLine(list_.item(index.row()), source_);
}

void ListBoxModel::sync() {
    // revision_ starts with all bits set, so a list at revision 0 still fills the view on the
    // first call.
    if (list_.itemsRevision() == revision_) return;
    revision_ = list_.itemsRevision();
    beginResetModel();
    rows_ = list_.count();
    endResetModel();
}

}  // namespace pelmar::ui
