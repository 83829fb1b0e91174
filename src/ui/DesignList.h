#pragma once

#include <QListView>

namespace pelmar::ui {

// A list of a designed window. The user chooses an item by mouse or keys, but no click or
// key takes the choice away again: only a procedure sets the selection to none. So a click
// beside the items, or a Ctrl+click on the chosen one, never runs the selection handling
// with no item, which would clear the display.
class DesignList : public QListView {
    Q_OBJECT
public:
    explicit DesignList(QWidget* parent);

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index, const QEvent* event) const override;
};

}  // namespace pelmar::ui
