/*
 * Maps a frequency in kHz to a band name through one fixed table, whose order is also the menu
 * order that name() indexes.
 */
#include "core/BandTable.h"

#include <array>
#include <cstdint>

namespace pelmar {

namespace {

struct Band {
    std::string_view name;
    std::uint64_t lower;  // exclusive, kHz
    std::uint64_t upper;  // exclusive, kHz
};

constexpr std::array<Band, BandTable::kCount> kBands = {{
    {"160m", 1700, 2000},
    {"80m", 3499, 4000},
    {"40m", 6999, 7500},
    {"30m", 9999, 10300},
    {"20m", 13999, 14500},
    {"17m", 17999, 18500},
    {"15m", 20999, 21600},
    {"12m", 24499, 25000},
    {"10m", 27999, 30000},
    {"6m", 49999, 52000},
    {"2m", 140999, 149000},
    {"70cm", 419999, 450000},
}};

}  // namespace

// at() throws std::out_of_range for an index outside the table, negative ones included.
std::string_view BandTable::name(int i) { return kBands.at(static_cast<std::size_t>(i)).name; }

std::string_view BandTable::bandOf(std::string_view khz) {
    while (khz.size() > 1 && khz.front() == '0') khz.remove_prefix(1);  // leading zeros add nothing
    // Eighteen digits stay below 10^18, so the sum cannot overflow 64 bits.
    if (khz.empty() || khz.size() > 18) return {};
    std::uint64_t value = 0;
    for (char c : khz) {
        if (c < '0' || c > '9') return {};
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    for (const Band& b : kBands) {
        // 14074 lies between 13999 and 14500 and gives "20m"; 14500 itself gives nothing.
        if (b.lower < value && value < b.upper) return b.name;
    }
    return {};
}

}  // namespace pelmar
