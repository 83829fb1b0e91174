/*
 * Turns a date typed in one of three forms into an eight-digit stamp, and a stamp back into text
 * with dashes. Length and separators pick the form, digitsAt reads the parts, and the calendar
 * check comes last.
 */
#include "worklist/engine/CardDate.h"

namespace pelmar {

namespace {

// False when the field would run past the end or holds a non-digit; value may then hold a partial
// number, so it counts only after true.
bool digitsAt(std::string_view t, std::size_t from, std::size_t count, int& value) {
    if (from + count > t.size()) return false;
    value = 0;
    for (std::size_t i = from; i < from + count; ++i) {
        if (t[i] < '0' || t[i] > '9') return false;
        value = value * 10 + (t[i] - '0');
    }
    return true;
}

// The month indexes the table and must be 1 to 12; cardStamp tests that before it calls here.
int daysIn(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

std::optional<std::string> cardStamp(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    int y = 0, m = 0, d = 0;
    bool read = false;
    if (text.size() == 8) {
        read = digitsAt(text, 0, 4, y) && digitsAt(text, 4, 2, m) && digitsAt(text, 6, 2, d);
    } else if (text.size() == 10 && text[4] == '-' && text[7] == '-') {
        read = digitsAt(text, 0, 4, y) && digitsAt(text, 5, 2, m) && digitsAt(text, 8, 2, d);
    } else if (text.size() == 10 && text[2] == '.' && text[5] == '.') {
        read = digitsAt(text, 0, 2, d) && digitsAt(text, 3, 2, m) && digitsAt(text, 6, 4, y);
    }
    if (!read || y < 1900 || y > 2099 || m < 1 || m > 12 || d < 1 || d > daysIn(y, m)) return std::nullopt;
    // The year has four digits here, so the stamp has eight: "05.03.2005" gives "20050305".
    std::string stamp = std::to_string(y);
    stamp += static_cast<char>('0' + m / 10);
    stamp += static_cast<char>('0' + m % 10);
    stamp += static_cast<char>('0' + d / 10);
    stamp += static_cast<char>('0' + d % 10);
    return stamp;
}

std::string cardDateText(std::string_view stamp) {
    // A text of another length comes back unchanged.
    if (stamp.size() != 8) return std::string(stamp);
    return std::string(stamp.substr(0, 4)) + "-" + std::string(stamp.substr(4, 2)) + "-" +
           std::string(stamp.substr(6, 2));
}

}  // namespace pelmar
