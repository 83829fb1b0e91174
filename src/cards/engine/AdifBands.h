#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pelmar {

// ADIF's band names and the frequency text of its FREQ field.
class AdifBands {
public:
    // The ADIF band whose edges (both included) hold the frequency; empty when none does.
    static std::string_view bandOf(std::uint64_t hertz);
    // The frequency in MHz, exact, without trailing zeros: 14074000 gives "14.074".
    static std::string mhzText(std::uint64_t hertz);
};

}  // namespace pelmar
