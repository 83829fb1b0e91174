#pragma once

#include <string_view>

namespace pelmar {

// Turns a kHz text into a band name of the band menu ("160m" .. "70cm").
class BandTable {
public:
    // The band whose exclusive bounds hold the kHz text as a number; empty when the text
    // is not all digits or lies in no band.
    static std::string_view bandOf(std::string_view khz);

    static constexpr int kCount = 12;
    // The band names in menu order, from 0 ("160m") to kCount - 1 ("70cm").
    static std::string_view name(int i);
};

}  // namespace pelmar
