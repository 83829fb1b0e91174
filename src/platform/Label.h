#pragma once

#include <cstdint>
#include <string>

namespace pelmar {

// Colours are 0x00BBGGRR: red in the lowest byte. A top byte 0x80 names a system colour.
using Colour = std::uint32_t;

inline constexpr Colour kWhite = 16777215;
inline constexpr Colour kBlack = 0;

// A label of the window model. Texts are single-byte (Windows-1252) bytes, never re-encoded.
struct Label {
    std::string caption;
    std::string tag;  // never shown to the user
    Colour backColour = kWhite;
    Colour textColour = kBlack;
    bool visible = true;
};

}  // namespace pelmar
