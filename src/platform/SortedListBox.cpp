/*
 * Keeps a sorted list of texts with a selection, showing a window of `shown_` texts from `first_`
 * on in a list that several boxes may share. Changes to the items go through own() first, so other
 * boxes keep what they show; reading sorts lazily.
 */
#include "platform/SortedListBox.h"

#include <algorithm>

namespace pelmar {

void SortedListBox::itemsChanged() {
    ++revision_;
    ++itemsRevision_;
}

// Afterwards the list is this box's alone and the window spans it; without `keepItems` a shared
// list's texts are not copied, and the caller must set `shown_`.
SortedCalls& SortedListBox::own(bool keepItems) {
    // A part of another list, or memory another list still shows: the items go elsewhere.
    if (calls_.use_count() > 1 || first_ != 0 || shown_ != calls_->size()) {
        auto mine = std::make_shared<SortedCalls>();
        if (keepItems) {
            // The window counts places in sorted order.
            calls_->sort();
            for (std::size_t i = first_; i < first_ + shown_; ++i) mine->add((*calls_)[i]);
        } else {
            shown_ = 0;
        }
        calls_ = std::move(mine);
        first_ = 0;
    }
    return *calls_;
}

void SortedListBox::addItem(std::string_view text) {
    own(true).add(text);
    ++shown_;
    itemsChanged();
}

void SortedListBox::clear() {
    own(false).clear();
    shown_ = 0;
    selected_ = -1;
    itemsChanged();
}

void SortedListBox::clearKeepingMemory() {
    own(false).clearKeepingMemory();
    shown_ = 0;
    selected_ = -1;
    itemsChanged();
}

void SortedListBox::replaceWithMerged(std::vector<SortedCalls>& lists, int threads) {
    own(false).replaceWithMerged(lists, threads);
    shown_ = calls_->size();
    selected_ = -1;
    itemsChanged();
}

void SortedListBox::replaceWith(SortedCalls calls) {
    own(false) = std::move(calls);
    shown_ = calls_->size();
    selected_ = -1;
    itemsChanged();
}

void SortedListBox::showItemsOf(const SortedListBox& other, std::string_view prefix) {
    other.calls_->sort();
    const auto [first, end] = other.calls_->rangeBeginningWith(prefix);
    // Only within the part the other list shows.
    first_ = std::clamp(first, other.first_, other.first_ + other.shown_);
    // Where the other shows [10, 20) and the prefix matches [5, 12), this gives 10 and 2; a match
    // wholly outside gives zero texts.
    shown_ = std::clamp(end, first_, other.first_ + other.shown_) - first_;
    calls_ = other.calls_;
    selected_ = -1;
    itemsChanged();
}

// An index of -1, no selection, gives an empty view.
std::string_view SortedListBox::item(int index) const {
    if (index < 0 || index >= count()) return {};
    calls_->sort();
    return (*calls_)[first_ + static_cast<std::size_t>(index)];
}

void SortedListBox::setSelectedIndex(int index) {
    selected_ = (index >= 0 && index < count()) ? index : -1;
    // The items stay, so `itemsRevision_` does too.
    ++revision_;
    if (onSelect_) onSelect_();
}

std::string_view SortedListBox::selectedText() const { return item(selected_); }

}  // namespace pelmar
