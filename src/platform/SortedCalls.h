#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pelmar {

// Texts in ascending byte order, equal ones kept: the calls of a log or of a poll. They live
// in one arena, so a million calls cost a few bytes each; added texts are sorted in bulk by
// sort() (a radix sort on their first eight bytes). Views returned by operator[] stay valid
// until the texts change.
class SortedCalls {
public:
    void add(std::string_view text);
    void reserve(std::size_t texts, std::size_t bytes);
    // Removes all texts and gives their memory back.
    void clear();
    // As clear(), but keeps the memory for the next texts: a list that is emptied and filled
    // again on every key pays for fresh pages each time otherwise, as much as for adding.
    void clearKeepingMemory();

    // Puts the texts added since the last sort in order; cheap when they are.
    void sort();
    bool sorted() const { return sorted_; }
    // Replaces the texts by those of the lists, which it leaves empty (a list not yet sorted
    // is sorted first, here): lists filled at once by several threads become one without
    // being sorted again, merged by up to `threads` threads.
    void replaceWithMerged(std::vector<SortedCalls>& lists, int threads = 1);

    // Sorts the texts and keeps each one once, with its length, and four bytes for each place
    // it stands in: a list of a million calls that repeat, such as a log's, shrinks to a third.
    // Adding to the list later costs a copy back. Nothing changes for a list whose texts take
    // 4 GiB or more.
    void compact();

    // The memory compact() needs, for compacting the list on another thread than the one
    // that keeps it: memory a thread took and gave back stays with that thread (with glibc's
    // arenas), and the calls list would stand beside megabytes that no other thread uses.
    class Room;
    Room roomToCompact() const;
    // As compact(), in the memory of `room` alone while no text of 255 bytes or more is
    // there; that memory is then the list's, and what the list held before is the room's,
    // for the thread that gave it to free.
    void compact(Room& room);

    // Replaces the texts by those of the compact lists, merged by up to `threads` threads,
    // each text once as compact() keeps it; the lists are left empty. Where a list is not
    // compact, or the lists' texts take 4 GiB or more, they are merged as by
    // replaceWithMerged instead.
    void mergeCompact(std::vector<SortedCalls>& lists, int threads = 1);

    // Where the texts that begin with `prefix` stand: [first, second). Only once sorted.
    std::pair<std::size_t, std::size_t> rangeBeginningWith(std::string_view prefix) const;

    std::size_t size() const { return compact_ ? places_.size() : items_.size(); }
    bool empty() const { return size() == 0; }
    // Only once sorted; index below size().
    std::string_view operator[](std::size_t index) const;

    // A vector whose resize leaves new elements unset: every one is written right after, and
    // setting them first would touch the memory twice.
    template <class T>
    struct UnsetOnResize : std::allocator<T> {
        template <class U>
        struct rebind {
            using other = UnsetOnResize<U>;
        };
        template <class U, class... Args>
        void construct(U* p, Args&&... args) {
            if constexpr (sizeof...(Args) == 0) {
                ::new (static_cast<void*>(p)) U;
            } else {
                ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
            }
        }
    };
    template <class T>
    using Buffer = std::vector<T, UnsetOnResize<T>>;

private:
    // Sixteen bytes, so that sorting moves little.
    struct Item {
        std::uint64_t key;    // first eight bytes, big-endian, zero padded
        std::uint64_t place;  // offset in the arena << 24 | length, see text()
    };
    std::string_view text(const Item& item) const;
    // Back from the compact form, for adding.
    void expand();
    void sortIn(Room& room);

    std::string arena_;
    Buffer<Item> items_;
    // The compact form: each text once in the arena, its length before it (a byte, or 255 and
    // eight more), and where each text's length begins, in order.
    bool compact_ = false;
    Buffer<std::uint32_t> places_;
    bool sorted_ = true;

public:
    class Room {
        friend class SortedCalls;
        Buffer<Item> spare_;
        std::vector<std::uint32_t> counts_;
        std::string texts_;
        Buffer<std::uint32_t> places_;
        Buffer<Item> items_;  // the list's before it was compacted
        std::string arena_;
    };
};

}  // namespace pelmar
