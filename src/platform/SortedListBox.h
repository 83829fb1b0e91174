#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/SortedCalls.h"

namespace pelmar {

// A list box that keeps its items in ascending byte order and keeps equal items, held as
// SortedCalls: added items are sorted in bulk on the next read, which no caller can tell
// apart from a sorted insert per item. Views returned by item() stay valid until the list
// changes.
class SortedListBox {
public:
    using SelectionHandler = std::function<void()>;

    // Runs on every setSelectedIndex, also to none and also to the index already selected.
    void setSelectionHandler(SelectionHandler handler) { onSelect_ = std::move(handler); }

    void addItem(std::string_view text);
    void reserve(std::size_t items, std::size_t bytes) { own(true).reserve(items, bytes); }
    // Removes all items; the selection becomes none without running the selection handling.
    void clear();
    // As clear(), but keeps the memory for the next items (see SortedCalls).
    void clearKeepingMemory();
    // Replaces the items by those of the lists, which it leaves empty, merged by up to
    // `threads` threads (see SortedCalls). As clearKeepingMemory() for the selection.
    void replaceWithMerged(std::vector<SortedCalls>& lists, int threads = 1);
    // Replaces the items by `calls`. As clearKeepingMemory() for the selection.
    void replaceWith(SortedCalls calls);

    // Shows the items of `other` that begin with `prefix` instead of its own, in order, without
    // a copy: the two lists share other's memory, and what this one shows stays as it is
    // when `other` changes later. As clearKeepingMemory() for the selection.
    void showItemsOf(const SortedListBox& other, std::string_view prefix);

    int count() const { return static_cast<int>(shown_); }
    std::string_view item(int index) const;

    int selectedIndex() const { return selected_; }
    // Any index outside the items means none. Runs the selection handling at once.
    void setSelectedIndex(int index);
    // Empty when no item is selected.
    std::string_view selectedText() const;

    // Changes with every change of the items or the selection, for views that redraw lazily.
    std::uint64_t revision() const { return revision_; }
    // Changes with every change of the items only, so a view can keep its scroll position
    // when just the selection moves.
    std::uint64_t itemsRevision() const { return itemsRevision_; }

    bool visible = true;

private:
    void itemsChanged();

    // The calls that add and clear change, which no other list shares; with `keepItems` the
    // items shown until now, else none.
    SortedCalls& own(bool keepItems);

    // Sorted on the first read after a change; a read does not change what the list holds.
    // Shared with the lists that show a part of it, or the list whose part this one shows.
    mutable std::shared_ptr<SortedCalls> calls_ = std::make_shared<SortedCalls>();
    std::size_t first_ = 0;  // the first item shown
    std::size_t shown_ = 0;  // how many are shown
    int selected_ = -1;
    std::uint64_t revision_ = 0;
    std::uint64_t itemsRevision_ = 0;
    SelectionHandler onSelect_;
};

}  // namespace pelmar
