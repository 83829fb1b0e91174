#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pelmar {

// A list box that keeps its items in ascending byte order and keeps equal items.
// Items live in one arena, so a list of a million calls costs a few bytes per item;
// added items are sorted in bulk on the next read (a radix sort on their first eight
// bytes), which no caller can tell apart from a sorted insert per item. Views returned by
// item() stay valid until the list changes.
class SortedListBox {
public:
    using SelectionHandler = std::function<void()>;

    // Runs on every setSelectedIndex, also to none and also to the index already selected.
    void setSelectionHandler(SelectionHandler handler) { onSelect_ = std::move(handler); }

    void addItem(std::string_view text);
    void reserve(std::size_t items, std::size_t bytes);
    // Removes all items; the selection becomes none without running the selection handling.
    void clear();
    // As clear(), but keeps the memory for the next items: a list that is emptied and filled
    // again on every key pays for fresh pages each time otherwise, as much as for adding.
    void clearKeepingMemory();
    // Replaces the items by those of the lists, which it leaves empty: lists filled at once
    // by several threads become one without being sorted again, merged by up to `threads`
    // threads. As clearKeepingMemory() for the selection and the memory.
    void replaceWithMerged(std::vector<SortedListBox>& lists, int threads = 1);

    int count() const { return static_cast<int>(items_.size()); }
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
    // Sixteen bytes, so that sorting moves little.
    struct Item {
        std::uint64_t key;    // first eight bytes, big-endian, zero padded
        std::uint64_t place;  // offset in the arena << 24 | length, see text()
    };
    void ensureSorted() const;
    std::string_view text(const Item& item) const;

    std::string arena_;
    mutable std::vector<Item> items_;
    mutable bool sorted_ = true;
    int selected_ = -1;
    std::uint64_t revision_ = 0;
    std::uint64_t itemsRevision_ = 0;
    SelectionHandler onSelect_;
};

}  // namespace pelmar
