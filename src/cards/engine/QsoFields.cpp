/*
 * Cuts a log line at its semicolons and checks the texts found as day, time or frequency. Cutting
 * and checking are separate: the cut hands out raw views, and the checkers refuse bad text with an
 * empty optional. Nothing is copied, so day and time results still point into the caller's text.
 */
#include "cards/engine/QsoFields.h"

#include <array>
#include <cstring>

namespace pelmar {

namespace {

constexpr int kLastField = 10;

// True for an empty text, so callers settle the length themselves.
bool allDigits(std::string_view text) {
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// Expects digits only; callers check that first and pass at most four, which an int holds easily.
int number(std::string_view digits) {
    int n = 0;
    for (char c : digits) n = n * 10 + (c - '0');
    return n;
}

bool leapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

}  // namespace

QsoFields QsoFields::of(std::string_view line) {
    // ends[k] is the position of the (k+1)th ";"; field n runs from after the (n-1)th to the nth.
    std::array<std::size_t, kLastField> ends{};
    int found = 0;
    std::size_t pos = 0;
    // Stops at the tenth semicolon, as no later field is used.
    while (found < kLastField && pos < line.size()) {
        const void* hit = std::memchr(line.data() + pos, ';', line.size() - pos);
        if (!hit) break;
        ends[static_cast<std::size_t>(found++)] = static_cast<std::size_t>(static_cast<const char*>(hit) - line.data());
        pos = ends[static_cast<std::size_t>(found - 1)] + 1;
    }
    auto fieldAt = [&](int n) -> std::optional<std::string_view> {
        // A field exists only if its closing semicolon was found: "1;AB;" has a field 2, "1;AB"
        // has none. Two semicolons in a row give a field that is present but empty.
        if (n > found) return std::nullopt;
        const std::size_t begin = n == 1 ? 0 : ends[static_cast<std::size_t>(n - 2)] + 1;
        return line.substr(begin, ends[static_cast<std::size_t>(n - 1)] - begin);
    };
    QsoFields f;
    f.call = fieldAt(2);
    f.when = fieldAt(3);
    f.sent = fieldAt(5);
    f.received = fieldAt(6);
    f.hertz = fieldAt(7);
    f.mode = fieldAt(10);
    return f;
}

std::optional<std::string_view> dayOf(std::string_view text) {
    if (text.size() < 8) return std::nullopt;
    const std::string_view day = text.substr(0, 8);
    if (!allDigits(day)) return std::nullopt;
    const int y = number(day.substr(0, 4)), m = number(day.substr(4, 2)), d = number(day.substr(6, 2));
    static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1930 || m < 1 || m > 12 || d < 1) return std::nullopt;
    // February gains its day here: 2000 is a leap year by the 400 rule, 2100 is not.
    const int last = kDays[static_cast<std::size_t>(m - 1)] + (m == 2 && leapYear(y) ? 1 : 0);
    if (d > last) return std::nullopt;
    return day;
}

// Looks at characters 9 to 12 alone; whether the first eight form a day is left to dayOf.
std::optional<std::string_view> timeOfDayOf(std::string_view when) {
    if (when.size() < 12) return std::nullopt;
    const std::string_view t = when.substr(8, 4);
    if (!allDigits(t) || number(t.substr(0, 2)) > 23 || number(t.substr(2, 2)) > 59) return std::nullopt;
    return t;
}

std::optional<std::uint64_t> hertzOf(std::string_view digits) {
    // Eighteen digits stay below 10^18, so the sum cannot overflow 64 bits.
    if (digits.empty() || digits.size() > 18 || !allDigits(digits)) return std::nullopt;
    std::uint64_t hz = 0;
    for (char c : digits) hz = hz * 10 + static_cast<std::uint64_t>(c - '0');
    return hz;
}

}  // namespace pelmar
