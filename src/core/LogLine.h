#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pelmar {

// Field n (from 1) of a log line: the text between the (n-1)th and the nth ";".
// None when the line lacks the ";" that closes the field.
std::optional<std::string_view> fieldOf(std::string_view line, int n);
// The same, reading a missing field as empty.
std::string_view field(std::string_view line, int n);
// The 0-based position of the k-th ";" of a line, or npos.
std::size_t separatorPos(std::string_view line, int k);

// "DD.MM.YYYY" from the characters of field 3 that exist.
std::string gridDateText(std::string_view field3);
// Characters 9 to 12 of field 3, as far as they exist.
std::string_view gridTimeText(std::string_view field3);
// Field 7 without its last three characters; empty when it has three or fewer.
std::string_view khzText(std::string_view field7);

}  // namespace pelmar
