#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pelmar {

// Short texts, each with a number, found again by their bytes: the prefixes and calls of a
// country file and the distinct calls of a log (some 500,000 in a log of a million QSOs).
// An open-addressing hash table whose slot holds a text of up to eight bytes itself, with
// its number, so that looking one up reads one slot (one cache line) in the usual case;
// longer texts lie in one pool of bytes. No allocation a text.
class TextIndex {
public:
    static constexpr std::uint32_t kNone = 0xFFFFFFFF;

    // The number kept with `text`, or kNone.
    std::uint32_t find(std::string_view text) const;
    // Keeps `value` with `text` unless the text is there already. The number kept with it
    // either way, and whether it was added.
    std::pair<std::uint32_t, bool> insert(std::string_view text, std::uint32_t value) {
        return insert(text, hashOf(text), value);
    }
    // The same with the text's hashOf, for a caller that asked for its slot beforehand.
    std::pair<std::uint32_t, bool> insert(std::string_view text, std::uint64_t hash, std::uint32_t value);
    static std::uint64_t hashOf(std::string_view text);
    // Asks the processor for the slot of a text with this hash: a big table's slots are
    // rarely in its cache, and asking for some at once waits for them together.
    void prefetch(std::uint64_t hash) const {
#if defined(__GNUC__) || defined(__clang__)
        if (!slots_.empty()) __builtin_prefetch(&slots_[static_cast<std::size_t>(hash) & (slots_.size() - 1)]);
#else
        (void)hash;
#endif
    }
    std::size_t size() const { return size_; }
    // Each text with its number, in no particular order.
    template <class Each>
    void forEach(Each each) const {
        for (const Slot& s : slots_) {
            if (s.length != 0) each(textOf(s), s.value);
        }
    }

private:
    struct Slot {
        std::uint64_t bytes = 0;  // a text of up to 8 bytes, zero-padded; else its offset in the pool
        std::uint32_t value = 0;
        std::uint16_t length = 0;  // the text's length + 1; 0: an empty slot
        std::uint16_t tag = 0;     // bits of the hash the slot's index does not use
    };
    static constexpr std::size_t kInline = 8;

    std::string_view textOf(const Slot& s) const;
    // The slot that holds `text`, or the empty slot where it would go.
    std::size_t slotOf(std::string_view text, std::uint64_t hash) const;
    void grow();

    std::vector<Slot> slots_;
    std::size_t size_ = 0;
    std::string pool_;
};

}  // namespace pelmar
