#pragma once

#include <QAbstractTableModel>
#include <cstdint>
#include <vector>

namespace pelmar {
class AwardBook;
}

namespace pelmar::ui {

// The entities the award window lists, one row each, with a mark for every band and mode
// class; made from the award model when the view asks for a cell.
class AwardTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit AwardTableModel(const AwardBook& book, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The entities to show, as indexes of the country file, in order.
    void show(std::vector<std::uint16_t> rows);
    std::uint16_t entityAt(int row) const { return rows_.at(static_cast<std::size_t>(row)); }

private:
    const AwardBook& book_;
    std::vector<std::uint16_t> rows_;
};

}  // namespace pelmar::ui
