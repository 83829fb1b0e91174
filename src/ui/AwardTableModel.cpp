/*
 * Feeds the award grid to a view. It stores only the entity numbers to list, in row order, and
 * builds each cell's text, spoken text and colours from the award book when the view asks. A
 * change in the book therefore shows only once the view asks again, which the reset in show()
 * brings about.
 */
#include "ui/AwardTableModel.h"

#include <QColor>

#include "commands/AwardCommands.h"
#include "ui/ShownText.h"

namespace pelmar::ui {

namespace {

// An entity's name comes from the country file, which may be anyone's: cut as a line of the log.
QString fromModel(const std::string& text) { return shownLine(text, TextSource::Log); }

}  // namespace

AwardTableModel::AwardTableModel(const AwardBook& book, QObject* parent) : QAbstractTableModel(parent), book_(book) {}

// The table is flat: a valid parent is a cell, and cells have no children.
int AwardTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int AwardTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kAwardColumns; }

QVariant AwardTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || static_cast<std::size_t>(index.row()) >= rows_.size()) return {};
    const std::uint16_t entity = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
        case Qt::DisplayRole: return fromModel(awardCellText(book_, entity, index.column()));
        case Qt::AccessibleTextRole: return fromModel(awardCellSpoken(book_, entity, index.column()));
        case Qt::TextAlignmentRole:
            if (index.column() >= 2) return int(Qt::AlignCenter);
            return {};
        case Qt::BackgroundRole: {
            // The colours of the grid's "Y" and "N".
            const std::string mark = awardCellText(book_, entity, index.column());
            // Only mark columns with a mark are filled: "C" gets green, any other mark red.
            if (index.column() < kAwardFixedColumns || mark.empty()) return {};
            return mark == "C" ? QColor(128, 255, 128) : QColor(255, 192, 192);
        }
        // Black goes with the pale fills above; a dark palette's light text would be hard to read
        // on them.
        case Qt::ForegroundRole:
            if (index.column() < kAwardFixedColumns || awardCellText(book_, entity, index.column()).empty()) return {};
            return QColor(Qt::black);
        default: return {};
    }
}

QVariant AwardTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= kAwardColumns) return {};
    if (role == Qt::DisplayRole) return fromModel(awardHeading(section));
    if (role == Qt::ToolTipRole && section >= kAwardFixedColumns)
        return QStringLiteral("C: a card confirms it; W: worked, no card yet");
    return {};
}

void AwardTableModel::show(std::vector<std::uint16_t> rows) {
    // The reset makes attached views drop their current row and selection, so a caller that wants
    // to keep them must note them first and set them again.
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

}  // namespace pelmar::ui
