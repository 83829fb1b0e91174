#pragma once

#include <QAbstractTableModel>
#include <functional>

namespace pelmar {
class Worklist;
}

namespace pelmar::ui {

// The worklist's rows for a table view: each cell is made from the table when the view
// asks for it, so a log of millions of QSOs costs the view no more than the rows it paints.
// The sent and received cells of an empty field carry the tick as a check box.
class WorklistTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit WorklistTableModel(Worklist& list, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    void sort(int column, Qt::SortOrder order) override;

    // Runs a change of the rows shown (a filter, an order, a new read of the log).
    void change(const std::function<void()>& how);
    bool changing() const { return changing_; }
    // The ticks of some rows changed.
    void ticksChanged(int firstRow, int lastRow);

signals:
    // A tick set by a click in a cell.
    void ticked();

private:
    Worklist& list_;
    bool changing_ = false;
};

}  // namespace pelmar::ui
