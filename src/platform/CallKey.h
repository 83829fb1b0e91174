#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace pelmar {

// The first eight bytes of a text as a number that sorts as they do: big-endian, padded with
// zeros. Loads of whole words, not a byte at a time: a poll may add a hundred thousand
// items, most of them calls of four to seven bytes; a shorter text is read in two loads that
// overlap.
inline std::uint64_t prefixKey(std::string_view text) {
    const char* p = text.data();
    const std::size_t n = text.size();
    if constexpr (std::endian::native != std::endian::little) {
        unsigned char bytes[8] = {};
        std::memcpy(bytes, p, std::min<std::size_t>(n, 8));
        std::uint64_t key = 0;
        for (int i = 0; i < 8; ++i) key |= std::uint64_t{bytes[i]} << (56 - 8 * i);
        return key;
    }
    std::uint64_t word = 0;  // the first bytes, the first of them lowest
    if (n >= 8) {
        std::memcpy(&word, p, 8);
    } else if (n >= 4) {
        std::uint32_t low = 0;
        std::uint32_t high = 0;
        std::memcpy(&low, p, 4);
        std::memcpy(&high, p + n - 4, 4);
        word = low | std::uint64_t{high} << (8 * (n - 4));
    } else if (n > 0) {
        const auto byte = [p](std::size_t i) { return std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * i); };
        word = byte(0) | byte(n / 2) | byte(n - 1);
    }
    return __builtin_bswap64(word);
}

// The order of two texts whose first eight bytes are equal.
inline bool textBefore(std::string_view x, std::string_view y) {
    // One text of at most eight bytes begins the other.
    if (x.size() <= 8 || y.size() <= 8) return x.size() < y.size();
    return x.substr(8) < y.substr(8);
}

}  // namespace pelmar
