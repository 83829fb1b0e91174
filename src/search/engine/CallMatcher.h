#pragma once

#include <optional>
#include <string_view>

namespace pelmar {

// The two comparisons of field 2 of a log line with a call text, cut straight from the
// line so that a scan of a large log copies nothing. Same results as the field rule of
// core/LogLine.h: a line without the ";" that closes field 2 has no call and matches nothing.
class CallMatcher {
public:
    // The text must outlive the matcher.
    explicit CallMatcher(std::string_view text);

    // True when field 2 of the line equals the text, byte for byte.
    bool equals(std::string_view line) const;
    // Field 2 of the line when it begins with the text; none otherwise.
    std::optional<std::string_view> prefixOf(std::string_view line) const;

private:
    std::string_view text_;
    // Field 2 never holds a ";", so a text with one can neither equal nor begin it;
    // without this "A;B" would seem to begin the line "U;A;B;".
    bool impossible_;
};

}  // namespace pelmar
