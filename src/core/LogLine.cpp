/*
 * Cuts fields out of a log line by counting semicolons, and reshapes fields 3 and 7 for display.
 * The views returned point into the caller's text, so they must not outlive it.
 */
#include "core/LogLine.h"

#include <cstring>

namespace pelmar {

namespace {

std::string_view range(std::string_view text, std::size_t from1, std::size_t count) {
    std::size_t start = from1 - 1;
    // substr throws when the start lies past the end, so short text ends here as empty.
    if (start >= text.size()) return {};
    return text.substr(start, count);
}

}  // namespace

// Hops from one ";" to the next; a k below 1 skips the loop and gives npos.
std::size_t separatorPos(std::string_view line, int k) {
    std::size_t pos = 0;
    for (int i = 0; i < k; ++i) {
        const void* hit = pos < line.size() ? std::memchr(line.data() + pos, ';', line.size() - pos) : nullptr;
        if (!hit) return std::string_view::npos;
        std::size_t at = static_cast<std::size_t>(static_cast<const char*>(hit) - line.data());
        if (i == k - 1) return at;
        pos = at + 1;
    }
    return std::string_view::npos;
}

std::optional<std::string_view> fieldOf(std::string_view line, int n) {
    if (n < 1) return std::nullopt;
    std::size_t start = 0;
    if (n > 1) {
        std::size_t open = separatorPos(line, n - 1);
        if (open == std::string_view::npos) return std::nullopt;
        start = open + 1;
    }
    std::size_t close = line.find(';', start);
    if (close == std::string_view::npos) return std::nullopt;
    return line.substr(start, close - start);
}

std::string_view field(std::string_view line, int n) { return fieldOf(line, n).value_or(std::string_view{}); }

// "202403150930" gives "15.03.2024"; an empty field still gives the two dots.
std::string gridDateText(std::string_view field3) {
    std::string text;
    text.reserve(10);
    text.append(range(field3, 7, 2));
    text += '.';
    text.append(range(field3, 5, 2));
    text += '.';
    text.append(range(field3, 1, 4));
    return text;
}

std::string_view gridTimeText(std::string_view field3) { return range(field3, 9, 4); }

std::string_view khzText(std::string_view field7) {
    // "14074000" gives "14074"; the check also keeps size() - 3 from wrapping below zero.
    if (field7.size() <= 3) return {};
    return field7.substr(0, field7.size() - 3);
}

}  // namespace pelmar
