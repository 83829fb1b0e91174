#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pelmar {

// The pieces of the text records Pelmar keeps beside the log (the save marker, the undo
// journal): values that hold no control byte, so that a line ends only where it ends.

// Bytes below 0x20, "%" and 0x7F as %XX; with `space`, " " too, for a value followed by others.
std::string escapedText(std::string_view text, bool space = false);
// The bytes an escaped text stands for; false for a "%" without two hex digits.
bool unescapedText(std::string_view text, std::string& bytes);

// Decimal digits only, that fit.
bool parseNumber(std::string_view text, std::uint64_t& value);

// A CRC as eight hex digits, and back.
std::string crcText(std::uint32_t crc);
bool parseCrc(std::string_view text, std::uint32_t& value);

}  // namespace pelmar
