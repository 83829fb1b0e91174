#include "platform/SortedCalls.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstring>
#include <memory>
#include <thread>

#include "platform/CallKey.h"

namespace pelmar {

namespace {

// A length that does not fit the item's 24 bits stands in eight bytes before the text.
constexpr std::uint64_t kLongText = (1u << 24) - 1;
// Below this many items a comparison sort is as fast and needs no counters.
constexpr std::size_t kRadixFrom = 4096;

// Puts a text into the compact form's arena, its length before it; false when the places' four
// bytes would not reach it.
bool appendCompact(std::string& texts, std::string_view text) {
    if (texts.size() + text.size() + 9 >= (std::uint64_t{1} << 32)) return false;
    if (text.size() < 255) {
        texts += static_cast<char>(text.size());
    } else {
        const std::uint64_t n = text.size();
        texts += static_cast<char>(255);
        texts.append(reinterpret_cast<const char*>(&n), sizeof n);
    }
    texts += text;
    return true;
}

// Sorts items by their 64-bit keys least significant digit first, sixteen bits a digit,
// through a spare array. A big list gets a spare array of half of it, not of all of it,
// which would double the list's memory while it is sorted: each half is sorted apart, then
// the first half is moved there and the halves are merged back. Equal keys may change
// their order.
template <class T>
class KeySortOf {
public:
    KeySortOf(SortedCalls::Buffer<T>& spare, std::vector<std::uint32_t>& counts) : spare_(spare), counts_(counts) {}

    // The counters a sort of `n` items uses, so that memory for them can be set aside.
    static std::size_t countsFor(std::size_t n) { return n <= kNarrowUpTo ? countsOf<8>() : countsOf<16>(); }

    void operator()(T* a, std::size_t n) {
        // Up to here the spare array is a few MB, and the merge would cost more than it.
        constexpr std::size_t kWholeUpTo = std::size_t{1} << 18;
        if (n <= kWholeUpTo) {
            spare_.resize(n);
            byDigits(a, n);
            return;
        }
        const std::size_t half = n / 2;
        spare_.resize(n - half);
        byDigits(a, half);
        byDigits(a + half, n - half);
        std::copy(a, a + half, spare_.data());
        // The merged items never reach the second half's next unmerged item.
        const T* x = spare_.data();
        const T* xEnd = x + half;
        const T* y = a + half;
        const T* yEnd = a + n;
        T* out = a;
        while (x != xEnd && y != yEnd) *out++ = y->key < x->key ? *y++ : *x++;
        std::copy(x, xEnd, out);
    }

private:
    // Up to here digits of eight bits cost less: the counters of sixteen bits, four times 2^16
    // of them, would outnumber the items.
    static constexpr std::size_t kNarrowUpTo = std::size_t{1} << 17;

    // A counter for each value of each digit.
    template <int kBits>
    static constexpr std::size_t countsOf() {
        return (64 / kBits) << kBits;
    }

    void byDigits(T* a, std::size_t n) {
        if (n <= kNarrowUpTo) {
            byDigitsOf<8>(a, n);
        } else {
            byDigitsOf<16>(a, n);
        }
    }

    // A digit all items share is passed over.
    template <int kBits>
    void byDigitsOf(T* a, std::size_t n) {
        constexpr int kDigits = 64 / kBits;
        constexpr std::size_t kValues = std::size_t{1} << kBits;
        counts_.assign(countsOf<kBits>(), 0);
        for (std::size_t i = 0; i < n; ++i) {
            for (int d = 0; d < kDigits; ++d) ++counts_[d * kValues + ((a[i].key >> (kBits * d)) & (kValues - 1))];
        }
        T* from = a;
        T* to = spare_.data();
        for (int d = 0; d < kDigits; ++d) {
            std::uint32_t* count = &counts_[d * kValues];
            if (std::find(count, count + kValues, static_cast<std::uint32_t>(n)) != count + kValues) continue;
            std::uint32_t start = 0;
            for (std::size_t v = 0; v < kValues; ++v) {
                const std::uint32_t items = count[v];
                count[v] = start;
                start += items;
            }
            for (std::size_t i = 0; i < n; ++i) to[count[(from[i].key >> (kBits * d)) & (kValues - 1)]++] = from[i];
            std::swap(from, to);
        }
        if (from != a) std::copy(from, from + n, a);
    }

    SortedCalls::Buffer<T>& spare_;
    std::vector<std::uint32_t>& counts_;
};

}  // namespace

std::string_view SortedCalls::text(const Item& item) const {
    std::uint64_t offset = item.place >> 24;
    std::uint64_t length = item.place & kLongText;
    if (length == kLongText) {
        std::memcpy(&length, arena_.data() + offset, sizeof length);
        offset += sizeof length;
    }
    return {arena_.data() + offset, static_cast<std::size_t>(length)};
}

void SortedCalls::compact() {
    Room room = roomToCompact();
    compact(room);
    if (compact_) arena_.shrink_to_fit();
}

SortedCalls::Room SortedCalls::roomToCompact() const {
    Room room;
    if (sorted_ && compact_) return room;
    if (!sorted_ && items_.size() >= kRadixFrom) {
        room.spare_.reserve(items_.size());
        room.counts_.reserve(KeySortOf<Item>::countsFor(items_.size()));
    }
    // Each text once, a byte before it; texts of 255 bytes or more take eight more.
    room.texts_.reserve(arena_.size() + items_.size());
    room.places_.reserve(items_.size());
    return room;
}

void SortedCalls::compact(Room& room) {
    sortIn(room);
    if (compact_ || arena_.size() >= (std::uint64_t{1} << 32)) return;
    std::string& texts = room.texts_;
    Buffer<std::uint32_t>& places = room.places_;
    const Item* last = nullptr;
    for (const Item& item : items_) {
        // Sorted, so equal texts stand together; equal keys of up to eight bytes and equal
        // lengths are equal texts.
        const std::uint64_t length = item.place & kLongText;
        const bool same = last && last->key == item.key && (last->place & kLongText) == length &&
                          (length <= 8 || text(*last) == text(item));
        if (!same) {
            places.push_back(static_cast<std::uint32_t>(texts.size()));
            if (!appendCompact(texts, text(item))) return;
        } else {
            places.push_back(places.back());
        }
        last = &item;
    }
    room.items_.swap(items_);
    room.arena_.swap(arena_);
    arena_ = std::move(texts);
    places_ = std::move(places);
    compact_ = true;
}

namespace {

// Runs work(0) to work(count - 1) at once, each but the first on a thread of its own (or here,
// when no thread is to be had), and returns once all are done.
template <class Work>
void runAtOnce(std::size_t count, const Work& work) {
    std::vector<std::thread> helpers;
    for (std::size_t k = 1; k < count; ++k) {
        try {
            helpers.emplace_back(work, k);
        } catch (...) {
            work(k);
        }
    }
    work(0);
    for (std::thread& t : helpers) t.join();
}

// Where the texts of a sorted list that come before `text` end.
std::size_t firstNotBefore(const SortedCalls& list, std::string_view text) {
    std::size_t from = 0;
    std::size_t to = list.size();
    while (from < to) {
        const std::size_t mid = from + (to - from) / 2;
        if (list[mid] < text) {
            from = mid + 1;
        } else {
            to = mid;
        }
    }
    return from;
}

}  // namespace

void SortedCalls::mergeCompact(std::vector<SortedCalls>& lists, int threads) {
    std::size_t texts = 0;
    std::size_t bytes = 0;
    const SortedCalls* biggest = nullptr;
    for (const SortedCalls& list : lists) {
        // One too big for the compact form, or lists that together may be.
        if (!list.compact_) return replaceWithMerged(lists, threads);
        texts += list.size();
        bytes += list.arena_.size();
        if (!biggest || list.size() > biggest->size()) biggest = &list;
    }
    // appendCompact() below then never refuses a text: a range's texts take at most what the
    // lists hold of them.
    if (bytes + 9 >= (std::uint64_t{1} << 32)) return replaceWithMerged(lists, threads);
    clear();
    if (!biggest) return;

    // The texts are cut into ranges at texts of the biggest list; equal texts fall in one
    // range, so each range is merged on its own, into an arena of its own and its own
    // stretch of the places.
    constexpr std::size_t kTextsPerRange = 1 << 15;
    const auto ranges = std::clamp<std::size_t>(
        std::min(texts / kTextsPerRange, static_cast<std::size_t>(std::max(threads, 1))), 1, 64);
    // first[r][k]: where list k's texts of range r begin; the ends are the next range's.
    std::vector<std::vector<std::size_t>> first(ranges + 1, std::vector<std::size_t>(lists.size()));
    for (std::size_t r = 1; r < ranges; ++r) {
        const std::string_view cut = (*biggest)[r * biggest->size() / ranges];
        for (std::size_t k = 0; k < lists.size(); ++k) first[r][k] = firstNotBefore(lists[k], cut);
    }
    for (std::size_t k = 0; k < lists.size(); ++k) first[ranges][k] = lists[k].size();
    // placeAt[r]: where range r's places begin among all of them.
    std::vector<std::size_t> placeAt(ranges + 1);
    for (std::size_t r = 0; r <= ranges; ++r) {
        for (std::size_t k = 0; k < lists.size(); ++k) placeAt[r] += first[r][k];
    }
    places_.resize(texts);
    // Each range's texts get room for all the lists hold of them; the texts shared by lists
    // take less, and room never written to costs no memory. Given here, not by the threads
    // that fill it: memory a thread took stays with it, and the calls list would stand beside
    // megabytes that no other thread can use.
    std::vector<std::string> arenas(ranges);
    for (std::size_t r = 0; r < ranges; ++r) {
        std::size_t rangeBytes = 0;
        for (std::size_t k = 0; k < lists.size(); ++k) {
            const Buffer<std::uint32_t>& at = lists[k].places_;
            const std::size_t from = first[r][k];
            const std::size_t to = first[r + 1][k];
            if (from < to) rangeBytes += (to < at.size() ? at[to] : lists[k].arena_.size()) - at[from];
        }
        arenas[r].reserve(rangeBytes);
    }

    auto mergeRange = [&](std::size_t r) {
        // Each list's next text, the number of places after it that hold the same, its key
        // and where its texts of this range end.
        struct Cursor {
            std::size_t at = 0;
            std::size_t same = 0;
            std::size_t end = 0;
            std::uint64_t key = 0;
        };
        std::vector<Cursor> cursors(lists.size());
        auto load = [&](std::size_t k) {
            Cursor& c = cursors[k];
            const SortedCalls& list = lists[k];
            if (c.at >= c.end) return;
            c.same = 1;
            while (c.at + c.same < c.end && list.places_[c.at + c.same] == list.places_[c.at]) ++c.same;
            c.key = prefixKey(list[c.at]);
        };
        auto before = [&](std::size_t x, std::size_t y) {
            const Cursor& a = cursors[x];
            const Cursor& b = cursors[y];
            if (a.key != b.key) return a.key < b.key;
            return textBefore(lists[x][a.at], lists[y][b.at]);
        };
        std::size_t leaves = 1;
        while (leaves < lists.size()) leaves *= 2;
        auto done = [&](std::size_t k) { return k >= lists.size() || cursors[k].at >= cursors[k].end; };
        auto winner = [&](std::size_t x, std::size_t y) {
            if (done(y)) return x;
            if (done(x)) return y;
            return before(y, x) ? y : x;
        };
        // A tournament over the lists' next texts, as in replaceWithMerged.
        std::vector<std::size_t> tree(2 * leaves);
        for (std::size_t k = 0; k < lists.size(); ++k) {
            cursors[k].at = first[r][k];
            cursors[k].end = first[r + 1][k];
            load(k);
        }
        for (std::size_t k = 0; k < leaves; ++k) tree[leaves + k] = k;
        for (std::size_t i = leaves - 1; i > 0; --i) tree[i] = winner(tree[2 * i], tree[2 * i + 1]);
        // Filled here and moved back once done: the ranges' strings share cache lines.
        std::string merged = std::move(arenas[r]);
        std::size_t out = placeAt[r];  // where the next places go
        std::string_view last;         // the text `place` holds
        std::uint32_t place = 0;
        bool any = false;
        for (;;) {
            const std::size_t best = leaves > 1 ? tree[1] : 0;
            if (done(best)) break;
            Cursor& c = cursors[best];
            const std::string_view text = lists[best][c.at];
            if (!any || text != last) {
                place = static_cast<std::uint32_t>(merged.size());
                appendCompact(merged, text);
                last = std::string_view(merged).substr(merged.size() - text.size());
                any = true;
            }
            std::fill_n(places_.begin() + static_cast<std::ptrdiff_t>(out), c.same, place);
            out += c.same;
            c.at += c.same;
            load(best);
            for (std::size_t i = (leaves + best) / 2; i > 0; i /= 2) tree[i] = winner(tree[2 * i], tree[2 * i + 1]);
        }
        arenas[r] = std::move(merged);
    };
    runAtOnce(ranges, mergeRange);

    // The ranges' arenas one after another, each range's places moved by the bytes before it.
    std::size_t merged = 0;
    for (const std::string& arena : arenas) merged += arena.size();
    arena_.reserve(merged);
    for (std::size_t r = 0; r < ranges; ++r) {
        const auto base = static_cast<std::uint32_t>(arena_.size());
        if (base != 0) {
            for (std::size_t i = placeAt[r]; i < placeAt[r + 1]; ++i) places_[i] += base;
        }
        arena_ += arenas[r];
        std::string().swap(arenas[r]);
    }
    compact_ = true;
    sorted_ = true;
    for (SortedCalls& list : lists) list.clear();
}

void SortedCalls::expand() {
    SortedCalls items;
    items.reserve(places_.size(), arena_.size());
    for (std::size_t i = 0; i < places_.size(); ++i) items.add((*this)[i]);
    *this = std::move(items);
}

void SortedCalls::add(std::string_view text) {
    if (compact_) expand();
    std::uint64_t length = text.size();
    Item item{prefixKey(text), static_cast<std::uint64_t>(arena_.size()) << 24 | std::min(length, kLongText)};
    if (length >= kLongText) arena_.append(reinterpret_cast<const char*>(&length), sizeof length);
    arena_.append(text);
    if (sorted_ && !items_.empty()) {
        const Item& last = items_.back();
        if (last.key > item.key || (last.key == item.key && this->text(last) > text)) sorted_ = false;
    }
    items_.push_back(item);
}

void SortedCalls::reserve(std::size_t texts, std::size_t bytes) {
    if (compact_) expand();
    items_.reserve(texts);
    arena_.reserve(bytes);
}

void SortedCalls::clear() {
    clearKeepingMemory();
    items_.shrink_to_fit();
    arena_.shrink_to_fit();
    places_.shrink_to_fit();
}

void SortedCalls::clearKeepingMemory() {
    items_.clear();
    arena_.clear();
    places_.clear();
    compact_ = false;
    sorted_ = true;
}

void SortedCalls::sort() {
    Room room;
    sortIn(room);
}

void SortedCalls::sortIn(Room& room) {
    if (sorted_) return;
    sorted_ = true;
    auto less = [this](const Item& a, const Item& b) {
        return a.key != b.key ? a.key < b.key : textBefore(text(a), text(b));
    };
    const std::size_t n = items_.size();
    if (n < kRadixFrom) {
        std::sort(items_.begin(), items_.end(), less);
        return;
    }
    KeySortOf<Item>(room.spare_, room.counts_)(items_.data(), n);
    // Items with equal keys are equal texts unless their lengths differ or pass eight bytes;
    // only a run that holds different texts, and is not in order already, is sorted again.
    for (std::size_t i = 0; i < n;) {
        std::size_t j = i + 1;
        bool same = true;
        const std::string_view first = text(items_[i]);
        for (; j < n && items_[j].key == items_[i].key; ++j) {
            same = same && first.size() <= 8 && text(items_[j]).size() == first.size();
        }
        Item* run = items_.data();
        if (!same && !std::is_sorted(run + i, run + j, less)) std::sort(run + i, run + j, less);
        i = j;
    }
}

void SortedCalls::replaceWithMerged(std::vector<SortedCalls>& lists, int threads) {
    clearKeepingMemory();
    std::size_t items = 0;
    std::size_t bytes = 0;
    const SortedCalls* biggest = nullptr;
    for (SortedCalls& list : lists) {
        if (list.compact_) list.expand();
        list.sort();
        items += list.items_.size();
        bytes += list.arena_.size();
        if (!biggest || list.items_.size() > biggest->items_.size()) biggest = &list;
    }
    std::vector<std::uint64_t> base;  // where each list's arena begins in this one
    arena_.reserve(bytes);
    for (const SortedCalls& list : lists) {
        base.push_back(arena_.size());
        arena_ += list.arena_;
    }
    items_.resize(items);

    // The keys are cut into ranges at keys of the biggest list; all items of one key fall in
    // one range, so each range is merged on its own into its own stretch of the items.
    constexpr std::size_t kItemsPerRange = 1 << 13;
    const auto ranges = static_cast<std::size_t>(std::clamp<std::size_t>(
        std::min(items / kItemsPerRange, static_cast<std::size_t>(std::max(threads, 1))), 1, 64));
    std::vector<std::uint64_t> cuts;  // the first key of each range after the first
    for (std::size_t r = 1; r < ranges; ++r) cuts.push_back(biggest->items_[r * biggest->items_.size() / ranges].key);
    // first[r][k]: where list k's items of range r begin; the ends are the next range's.
    std::vector<std::vector<std::size_t>> first(ranges + 1, std::vector<std::size_t>(lists.size()));
    for (std::size_t k = 0; k < lists.size(); ++k) {
        const Buffer<Item>& v = lists[k].items_;
        for (std::size_t r = 1; r < ranges; ++r) {
            first[r][k] = static_cast<std::size_t>(
                std::lower_bound(v.begin(), v.end(), cuts[r - 1],
                                 [](const Item& i, std::uint64_t key) { return i.key < key; }) -
                v.begin());
        }
        first[ranges][k] = v.size();
    }
    // Whether item a of list x comes before item b of list y; equal keys are told apart by
    // their lengths while one is at most eight bytes, as textBefore does, without the texts.
    auto before = [&](const Item& a, std::size_t x, const Item& b, std::size_t y) {
        if (a.key != b.key) return a.key < b.key;
        const std::uint64_t la = a.place & kLongText;
        const std::uint64_t lb = b.place & kLongText;
        if (la <= 8 || lb <= 8) return la < lb;
        return textBefore(lists[x].text(a), lists[y].text(b));
    };
    auto mergeRange = [&](std::size_t r) {
        std::size_t out = 0;
        for (std::size_t k = 0; k < lists.size(); ++k) out += first[r][k];
        // A tournament over the lists' next items: each node holds the list whose item wins
        // below it, an earlier list where equal, so that taking an item replays one path.
        std::size_t leaves = 1;
        while (leaves < lists.size()) leaves *= 2;
        std::vector<std::size_t> next(leaves), end(leaves);
        for (std::size_t k = 0; k < lists.size(); ++k) next[k] = first[r][k], end[k] = first[r + 1][k];
        std::vector<std::size_t> tree(2 * leaves);
        auto winner = [&](std::size_t x, std::size_t y) {
            if (next[y] == end[y]) return x;
            if (next[x] == end[x]) return y;
            return before(lists[y].items_[next[y]], y, lists[x].items_[next[x]], x) ? y : x;
        };
        for (std::size_t k = 0; k < leaves; ++k) tree[leaves + k] = k;
        for (std::size_t i = leaves - 1; i > 0; --i) tree[i] = winner(tree[2 * i], tree[2 * i + 1]);
        for (;;) {
            const std::size_t best = leaves > 1 ? tree[1] : 0;
            if (next[best] == end[best]) break;
            const Item& item = lists[best].items_[next[best]++];
            items_[out++] = {item.key, item.place + (base[best] << 24)};
            for (std::size_t i = (leaves + best) / 2; i > 0; i /= 2) tree[i] = winner(tree[2 * i], tree[2 * i + 1]);
        }
    };
    runAtOnce(ranges, mergeRange);

    sorted_ = true;
    for (SortedCalls& list : lists) list.clear();
}

std::pair<std::size_t, std::size_t> SortedCalls::rangeBeginningWith(std::string_view prefix) const {
    assert(sorted_);
    // The texts that begin with it follow each other: none before it sorts after it.
    auto point = [this](std::size_t from, std::size_t to, auto before) {
        while (from < to) {
            const std::size_t mid = from + (to - from) / 2;
            if (before((*this)[mid])) {
                from = mid + 1;
            } else {
                to = mid;
            }
        }
        return from;
    };
    const std::size_t first = point(0, size(), [&](std::string_view t) { return t < prefix; });
    const std::size_t end =
        point(first, size(), [&](std::string_view t) { return t.substr(0, prefix.size()) == prefix; });
    return {first, end};
}

std::string_view SortedCalls::operator[](std::size_t index) const {
    assert(sorted_ && index < size());
    if (!compact_) return text(items_[index]);
    const char* at = arena_.data() + places_[index];
    std::uint64_t length = static_cast<unsigned char>(*at++);
    if (length == 255) {
        std::memcpy(&length, at, sizeof length);
        at += sizeof length;
    }
    return {at, static_cast<std::size_t>(length)};
}

}  // namespace pelmar
