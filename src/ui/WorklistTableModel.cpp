/*
 * Answers a table view's questions out of a Worklist, which holds the rows, the order and the
 * ticks; the model keeps no copy of them. A click on a check box arrives in setData, goes on to
 * Worklist::toggle and comes back as dataChanged for the view and ticked for the window. Whatever
 * replaces the rows shown has to run inside change, or be a sort, so that the view drops its old
 * indexes.
 */
#include "ui/WorklistTableModel.h"

#include "commands/WorklistCommands.h"
#include "platform/Cp1252.h"

namespace pelmar::ui {

namespace {

// Indexed by column number, the same number that data casts to QsoColumn, so the headings must
// stay in that enum's order.
const char* const kHeadings[kQsoColumns] = {"Call", "Date", "Time UTC", "Band",    "kHz",
                                            "Mode", "Line", "Sent",     "Received"};

QString fromLog(std::string_view text) { return QString::fromStdString(cp1252ToUtf8(text)); }

}  // namespace

WorklistTableModel::WorklistTableModel(Worklist& list, QObject* parent) : QAbstractTableModel(parent), list_(list) {}

int WorklistTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(list_.shown().size());
}

int WorklistTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kQsoColumns; }

QVariant WorklistTableModel::data(const QModelIndex& index, int role) const {
    // The row is checked here because cellText, open and ticked reach it with at(), which throws
    // past the end.
    if (!index.isValid() || static_cast<std::size_t>(index.row()) >= list_.shown().size()) return {};
    const auto row = static_cast<std::size_t>(index.row());
    const auto column = static_cast<QsoColumn>(index.column());
    const bool open = list_.open(row, column);
    switch (role) {
        case Qt::CheckStateRole:
            // An invalid value means no check box; flags and setData rely on it to tell which
            // cells can be ticked.
            if (!open) return {};
            return list_.ticked(row, column) ? Qt::Checked : Qt::Unchecked;
        case Qt::TextAlignmentRole:
            if (column == QsoColumn::Khz || column == QsoColumn::Line) return int(Qt::AlignRight | Qt::AlignVCenter);
            return {};
        case Qt::AccessibleTextRole:
            // A screen reader hears the tick with the state.
            if (open && list_.ticked(row, column)) return QStringLiteral("N, ticked");
            return fromLog(list_.cellText(row, column));
        case Qt::DisplayRole: return fromLog(list_.cellText(row, column));
        default: return {};
    }
}

bool WorklistTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::CheckStateRole || !index.isValid()) return false;
    const auto column = static_cast<QsoColumn>(index.column());
    const bool want = value.toInt() == Qt::Checked;
    const QVariant now = data(index, Qt::CheckStateRole);
    // toggle flips the tick, so it may run only when the wanted state differs: asking for a tick
    // that is already set would otherwise clear it.
    if (!now.isValid() || (now.toInt() == Qt::Checked) == want) return false;
    list_.toggle({index.row()}, column);
    emit dataChanged(index, index, {Qt::CheckStateRole, Qt::AccessibleTextRole});
    emit ticked();
    return true;
}

QVariant WorklistTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= kQsoColumns) return {};
    if (role == Qt::DisplayRole) return QString::fromLatin1(kHeadings[section]);
    return {};
}

Qt::ItemFlags WorklistTableModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (data(index, Qt::CheckStateRole).isValid()) f |= Qt::ItemIsUserCheckable;
    return f;
}

void WorklistTableModel::sort(int column, Qt::SortOrder order) {
    if (column < 0 || column >= kQsoColumns) return;
    // The reset loses the view's selection and current cell, since row numbers mean other QSOs in
    // the new order.
    beginResetModel();
    list_.setOrder({static_cast<QsoColumn>(column), order == Qt::DescendingOrder});
    endResetModel();
}

void WorklistTableModel::change(const std::function<void()>& how) {
    beginResetModel();
    // Stays true while the callback runs, including any event loop a message box starts in it, so
    // that WorklistWindow::follow can keep out.
    changing_ = true;
    how();
    changing_ = false;
    endResetModel();
}

void WorklistTableModel::ticksChanged(int firstRow, int lastRow) {
    if (firstRow > lastRow) return;
    // One block from Sent to Received over all rows between the two. No reset is needed, so the
    // selection stays.
    emit dataChanged(index(firstRow, static_cast<int>(QsoColumn::Sent)),
                     index(lastRow, static_cast<int>(QsoColumn::Received)),
                     {Qt::CheckStateRole, Qt::AccessibleTextRole});
}

}  // namespace pelmar::ui
