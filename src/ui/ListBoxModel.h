#pragma once

#include <QAbstractListModel>
#include <cstdint>

#include "ui/ShownText.h"

namespace pelmar {
class SortedListBox;
}

namespace pelmar::ui {

// A Qt view model over a sorted list of the window model; it holds no copy of the items.
class ListBoxModel : public QAbstractListModel {
    Q_OBJECT
public:
    ListBoxModel(const SortedListBox& list, TextSource source, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    // Without the base class's checks through two virtual calls: the view asks for every
    // row's index when it lays out a list of a million calls.
    QModelIndex index(int row, int column = 0, const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // Resets the view when the items changed since the last call; a move of the selection
    // alone keeps the view as it is.
    void sync();

private:
    const SortedListBox& list_;
    TextSource source_;
    std::uint64_t revision_ = ~std::uint64_t{0};
    int rows_ = 0;
};

}  // namespace pelmar::ui
