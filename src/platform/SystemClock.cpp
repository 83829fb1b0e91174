#include "platform/Clock.h"

#include <cstdio>
#include <ctime>

#ifdef _WIN32
#include <windows.h>
#endif

namespace pelmar {

namespace {

std::tm localNow() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
#ifdef _WIN32
    localtime_s(&tm, &t);
#else
    localtime_r(&t, &tm);
#endif
    return tm;
}

#ifndef _WIN32
// Windows takes the texts from the user's regional settings instead (below).
std::string format(const char* pattern) {
    std::tm tm = localNow();
    char buffer[128];
    std::size_t n = std::strftime(buffer, sizeof buffer, pattern, &tm);
    return std::string(buffer, n);
}
#endif

}  // namespace

LocalDateTime SystemClock::now() const {
    std::tm tm = localNow();
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

#ifdef _WIN32
namespace {

// The C library of Windows writes %x and %X in the "C" locale's way whatever the user set,
// so the texts come from the user's regional settings themselves, in the system's code page.
std::string inCodePage(const wchar_t* text, int length) {
    if (length <= 1) return {};
    int n = WideCharToMultiByte(CP_ACP, 0, text, length - 1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, text, length - 1, out.data(), n, nullptr, nullptr);
    return out;
}

}  // namespace

std::string SystemClock::shortDateText() const {
    wchar_t text[128];
    return inCodePage(text,
                      GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, nullptr, nullptr, text, 128, nullptr));
}
std::string SystemClock::timeText() const {
    wchar_t text[128];
    return inCodePage(text, GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, 0, nullptr, nullptr, text, 128));
}
#else
std::string SystemClock::shortDateText() const { return format("%x"); }
std::string SystemClock::timeText() const { return format("%X"); }
#endif

std::string eightDigitDate(const LocalDateTime& t) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d%02d%02d", t.year % 10000, t.month % 100, t.day % 100);
    return buffer;
}

std::string fourDigitTime(const LocalDateTime& t) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d%02d", t.hour % 100, t.minute % 100);
    return buffer;
}

}  // namespace pelmar
