#pragma once

#include <optional>
#include <string_view>

namespace pelmar {

// The two call comparisons on field 2 of a log line, cut straight from the line so that
// a scan of a large log copies nothing. Same results as the field rule of core/LogLine.h:
// a line without the ";" that closes field 2 has no call and matches nothing.

// True when field 2 of the line equals call, byte for byte.
bool callEquals(std::string_view line, std::string_view call);
// Field 2 of the line when it begins with prefix; none otherwise.
std::optional<std::string_view> callWithPrefix(std::string_view line, std::string_view prefix);

}  // namespace pelmar
