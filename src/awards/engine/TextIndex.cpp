/*
 * Keeps texts with their numbers in a hash table with linear probing. insert and find both hash
 * the text and let slotOf walk from the hashed slot to the text or to the first empty slot; insert
 * fills that slot, find only reads it. Nothing is ever removed, so an empty slot on the way proves
 * a text absent. grow doubles the table before it gets more than half full and places every text
 * anew.
 */
#include "awards/engine/TextIndex.h"

#include <cassert>
#include <cstring>

namespace pelmar {

namespace {

// Needs a text of at most eight bytes. The zero padding makes "K1" and "K1" plus a zero byte equal
// here; the slot's length tells them apart.
std::uint64_t packed(std::string_view text) {
    std::uint64_t w = 0;
    std::memcpy(&w, text.data(), text.size());
    return w;
}

std::uint16_t tagOf(std::uint64_t hash) { return static_cast<std::uint16_t>(hash >> 48); }

}  // namespace

std::uint64_t TextIndex::hashOf(std::string_view text) {
    // Eight bytes a step, each mixed by a multiplication: calls are short and alike, so the
    // bits of every byte must reach both the slot's index and its tag.
    const char* p = text.data();
    std::size_t n = text.size();
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
    while (n >= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        h = (h ^ w) * 0xBF58476D1CE4E5B9ull;
        h ^= h >> 31;
        p += 8;
        n -= 8;
    }
    if (n > 0) {
        std::uint64_t w = 0;
        std::memcpy(&w, p, n);
        h = (h ^ w) * 0x94D049BB133111EBull;
        h ^= h >> 29;
    }
    h *= 0xBF58476D1CE4E5B9ull;
    return h ^ (h >> 32);
}

// The view points into the slot or the pool, so a later insert may invalidate it.
std::string_view TextIndex::textOf(const Slot& s) const {
    const std::size_t length = s.length - 1u;
    if (length <= kInline) return {reinterpret_cast<const char*>(&s.bytes), length};
    return {pool_.data() + s.bytes, length};
}

// Needs a table that is not empty and whose size is a power of two, so that `& mask` wraps the
// index round.
std::size_t TextIndex::slotOf(std::string_view text, std::uint64_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    const auto length = static_cast<std::uint16_t>(text.size() + 1);
    const std::uint16_t tag = tagOf(hash);
    const bool inlined = text.size() <= kInline;
    const std::uint64_t bytes = inlined ? packed(text) : 0;
    for (std::size_t i = static_cast<std::size_t>(hash) & mask;; i = (i + 1) & mask) {
        const Slot& s = slots_[i];
        if (s.length == 0) return i;
        // Equal lengths also mean that both texts are inline or both are pooled, so `bytes` is
        // read the right way below.
        if (s.length != length || s.tag != tag) continue;
        if (inlined ? s.bytes == bytes : std::memcmp(pool_.data() + s.bytes, text.data(), text.size()) == 0) return i;
    }
}

std::uint32_t TextIndex::find(std::string_view text) const {
    // A slot keeps length + 1 in 16 bits: a text of 0xFFFF bytes would wrap to 0, the mark of an
    // empty slot.
    if (slots_.empty() || text.size() >= 0xFFFF) return kNone;
    const Slot& s = slots_[slotOf(text, hashOf(text))];
    return s.length == 0 ? kNone : s.value;
}

std::pair<std::uint32_t, bool> TextIndex::insert(std::string_view text, std::uint64_t hash, std::uint32_t value) {
    if (text.size() >= 0xFFFF) return {kNone, false};  // no call is that long
    // Invariant: at most half the slots are taken, so every probe ends at an empty slot.
    if ((size_ + 1) * 2 > slots_.size()) grow();
    // Taken after grow, which replaces the array. With 64 slots the 33rd text (33 * 2 > 64)
    // doubles the table to 128.
    Slot& s = slots_[slotOf(text, hash)];
    if (s.length != 0) return {s.value, false};
    if (text.size() <= kInline) {
        s.bytes = packed(text);
    } else {
        s.bytes = pool_.size();
        pool_.append(text);
    }
    s.value = value;
    s.length = static_cast<std::uint16_t>(text.size() + 1);
    s.tag = tagOf(hash);
    ++size_;
    return {value, true};
}

void TextIndex::grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 64 : old.size() * 2, Slot());
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& s : old) {
        if (s.length == 0) continue;
        // The slot keeps only 16 bits of the hash, so it is computed again. The texts are
        // distinct, so the first empty slot will do without a comparison.
        std::size_t i = static_cast<std::size_t>(hashOf(textOf(s))) & mask;
        while (slots_[i].length != 0) i = (i + 1) & mask;
        slots_[i] = s;
    }
}

}  // namespace pelmar
