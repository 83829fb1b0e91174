/*
 * Turns a frequency in Hz into two texts for ADIF: the band's name, found by walking a sorted
 * table, and the value in MHz, built with whole-number arithmetic so that no digit is rounded.
 */
#include "cards/engine/AdifBands.h"

#include <array>

namespace pelmar {

namespace {

struct Band {
    std::string_view name;
    std::uint64_t lowest;   // Hz, included
    std::uint64_t highest;  // Hz, included
};

// ADIF 3.1's band enumeration, in order of frequency.
constexpr std::array<Band, 33> kBands = {{
    {"2190m", 135'700, 137'800},
    {"630m", 472'000, 479'000},
    {"560m", 501'000, 504'000},
    {"160m", 1'800'000, 2'000'000},
    {"80m", 3'500'000, 4'000'000},
    {"60m", 5'060'000, 5'450'000},
    {"40m", 7'000'000, 7'300'000},
    {"30m", 10'100'000, 10'150'000},
    {"20m", 14'000'000, 14'350'000},
    {"17m", 18'068'000, 18'168'000},
    {"15m", 21'000'000, 21'450'000},
    {"12m", 24'890'000, 24'990'000},
    {"10m", 28'000'000, 29'700'000},
    {"8m", 40'000'000, 45'000'000},
    {"6m", 50'000'000, 54'000'000},
    {"5m", 54'000'001, 69'900'000},
    {"4m", 70'000'000, 71'000'000},
    {"2m", 144'000'000, 148'000'000},
    {"1.25m", 222'000'000, 225'000'000},
    {"70cm", 420'000'000, 450'000'000},
    {"33cm", 902'000'000, 928'000'000},
    {"23cm", 1'240'000'000, 1'300'000'000},
    {"13cm", 2'300'000'000, 2'450'000'000},
    {"9cm", 3'300'000'000, 3'500'000'000},
    {"6cm", 5'650'000'000, 5'925'000'000},
    {"3cm", 10'000'000'000, 10'500'000'000},
    {"1.25cm", 24'000'000'000, 24'250'000'000},
    {"6mm", 47'000'000'000, 47'200'000'000},
    {"4mm", 75'500'000'000, 81'000'000'000},
    {"2.5mm", 119'980'000'000, 123'000'000'000},
    {"2mm", 134'000'000'000, 149'000'000'000},
    {"1mm", 241'000'000'000, 250'000'000'000},
    {"submm", 300'000'000'000, 7'500'000'000'000},
}};

}  // namespace

std::string_view AdifBands::bandOf(std::uint64_t hertz) {
    for (const Band& b : kBands) {
        // The bands ascend without overlap, so a frequency below this lower edge lies in a gap:
        // 7'350'000 is past 40m and below 30m's 10'100'000, and gets an empty name.
        if (hertz < b.lowest) return {};
        if (hertz <= b.highest) return b.name;
    }
    return {};
}

std::string AdifBands::mhzText(std::uint64_t hertz) {
    std::string text = std::to_string(hertz / 1'000'000);
    std::string fraction = std::to_string(hertz % 1'000'000);
    // The remainder is below 1'000'000, so it has at most six digits and the count cannot wrap.
    // 7'030'500 leaves "30500", which becomes "030500", then "0305", giving "7.0305"; without the
    // padding it would read 7.305.
    fraction.insert(0, 6 - fraction.size(), '0');
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    // A whole number of MHz loses all six zeros and gets no point: 7'000'000 gives "7".
    if (!fraction.empty()) text += '.' + fraction;
    return text;
}

}  // namespace pelmar
