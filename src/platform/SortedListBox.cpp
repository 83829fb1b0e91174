#include "platform/SortedListBox.h"

#include <algorithm>
#include <cstring>

namespace pelmar {

namespace {

std::uint64_t prefixKey(std::string_view text) {
    std::uint64_t key = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        key <<= 8;
        if (i < text.size()) key |= static_cast<unsigned char>(text[i]);
    }
    return key;
}

}  // namespace

void SortedListBox::addItem(std::string_view text) {
    Item item{prefixKey(text), arena_.size(), static_cast<std::uint32_t>(text.size())};
    arena_.append(text);
    if (sorted_ && !items_.empty()) {
        const Item& last = items_.back();
        if (last.key > item.key || (last.key == item.key && this->text(last) > text)) sorted_ = false;
    }
    items_.push_back(item);
    ++revision_;
    ++itemsRevision_;
}

void SortedListBox::reserve(std::size_t items, std::size_t bytes) {
    items_.reserve(items);
    arena_.reserve(bytes);
}

void SortedListBox::clear() {
    items_.clear();
    items_.shrink_to_fit();
    arena_.clear();
    arena_.shrink_to_fit();
    sorted_ = true;
    selected_ = -1;
    ++revision_;
    ++itemsRevision_;
}

void SortedListBox::ensureSorted() const {
    if (sorted_) return;
    std::sort(items_.begin(), items_.end(), [this](const Item& a, const Item& b) {
        if (a.key != b.key) return a.key < b.key;
        return text(a) < text(b);
    });
    sorted_ = true;
}

std::string_view SortedListBox::item(int index) const {
    if (index < 0 || index >= count()) return {};
    ensureSorted();
    return text(items_[static_cast<std::size_t>(index)]);
}

void SortedListBox::setSelectedIndex(int index) {
    selected_ = (index >= 0 && index < count()) ? index : -1;
    ++revision_;
    if (onSelect_) onSelect_();
}

std::string_view SortedListBox::selectedText() const { return item(selected_); }

}  // namespace pelmar
