#include "platform/SortedListBox.h"

namespace pelmar {

void SortedListBox::itemsChanged() {
    ++revision_;
    ++itemsRevision_;
}

void SortedListBox::addItem(std::string_view text) {
    calls_.add(text);
    itemsChanged();
}

void SortedListBox::clear() {
    calls_.clear();
    selected_ = -1;
    itemsChanged();
}

void SortedListBox::clearKeepingMemory() {
    calls_.clearKeepingMemory();
    selected_ = -1;
    itemsChanged();
}

void SortedListBox::replaceWithMerged(std::vector<SortedCalls>& lists, int threads) {
    calls_.replaceWithMerged(lists, threads);
    selected_ = -1;
    itemsChanged();
}

std::string_view SortedListBox::item(int index) const {
    if (index < 0 || index >= count()) return {};
    calls_.sort();
    return calls_[static_cast<std::size_t>(index)];
}

void SortedListBox::setSelectedIndex(int index) {
    selected_ = (index >= 0 && index < count()) ? index : -1;
    ++revision_;
    if (onSelect_) onSelect_();
}

std::string_view SortedListBox::selectedText() const { return item(selected_); }

}  // namespace pelmar
