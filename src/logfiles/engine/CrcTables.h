#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace pelmar {

// A reflected CRC of 32 bits by eight tables, eight bytes a step: the way of the checksums
// here where the processor lends no instruction.
using CrcTables = std::array<std::array<std::uint32_t, 256>, 8>;

inline CrcTables makeCrcTables(std::uint32_t reflectedPolynomial) {
    CrcTables t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? reflectedPolynomial ^ (c >> 1) : c >> 1;
        t[0][i] = c;
    }
    for (std::uint32_t i = 0; i < 256; ++i) {
        for (std::size_t s = 1; s < 8; ++s) t[s][i] = (t[s - 1][i] >> 8) ^ t[0][t[s - 1][i] & 0xFF];
    }
    return t;
}

// The register after n bytes from p, starting from c (neither inverted).
inline std::uint32_t crcByTables(const CrcTables& t, std::uint32_t c, const unsigned char* p, std::size_t n) {
    while (n >= 8) {
        std::uint32_t lo = c ^ (std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                                std::uint32_t(p[3]) << 24);
        c = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^ t[3][p[4]] ^
            t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]];
        p += 8;
        n -= 8;
    }
    while (n-- > 0) c = t[0][(c ^ *p++) & 0xFF] ^ (c >> 8);
    return c;
}

}  // namespace pelmar
