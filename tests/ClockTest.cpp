#include <gtest/gtest.h>

#include <clocale>
#include <ctime>
#include <string>
#include <vector>

#include "platform/Clock.h"

namespace pelmar {
namespace {

// The regional texts follow LC_TIME; the test sets the C locale's and puts the process's
// own back afterwards.
class TimeLocale {
public:
    explicit TimeLocale(const char* name) : saved_(std::setlocale(LC_TIME, nullptr)) { std::setlocale(LC_TIME, name); }
    ~TimeLocale() { std::setlocale(LC_TIME, saved_.c_str()); }

private:
    std::string saved_;
};

// The C library's own text of the local time t.
std::string cText(std::time_t t, const char* pattern) {
    const std::tm tm = *std::localtime(&t);  // the test runs on one thread
    char buffer[64];
    return std::string(buffer, std::strftime(buffer, sizeof buffer, pattern, &tm));
}

#ifdef _WIN32
// A short date read by the order its separator stands for ("." day first, "-" year first,
// "/" month first), as YYYYMMDD; a two-digit year is taken in the century of now.
std::string inOrderOf(const std::string& date, const LocalDateTime& now) {
    std::vector<int> parts;
    char separator = 0;
    for (std::size_t at = 0; at < date.size();) {
        std::size_t end = date.find_first_not_of("0123456789", at);
        if (end == at) {
            if (!separator) separator = date[at];
            ++at;
            continue;
        }
        parts.push_back(std::stoi(date.substr(at, end - at)));
        at = end == std::string::npos ? date.size() : end;
    }
    if (parts.size() != 3) return "not three numbers";
    int y = separator == '-' ? parts[0] : parts[2];
    int m = separator == '/' ? parts[0] : parts[1];
    int d = separator == '.' ? parts[0] : separator == '-' ? parts[2] : parts[1];
    if (y < 100) y += now.year / 100 * 100;
    return eightDigitDate({y, m, d, 0, 0, 0});
}
#endif

// The real clock, read within one second, against the C library's writing of that second.
TEST(SystemClock, AgreesWithTheCLibrary) {
    const TimeLocale c("C");
    const SystemClock clock;
    for (int attempt = 0; attempt < 10; ++attempt) {
        const std::time_t t = std::time(nullptr);
        const LocalDateTime now = clock.now();
        const std::string date = clock.shortDateText();
        const std::string time = clock.timeText();
        if (std::time(nullptr) != t) continue;  // a second passed meanwhile

        struct Part {
            const char* name;
            int value;
            const char* pattern;
        };
        const Part parts[] = {
            {"year", now.year, "%Y"}, {"month", now.month, "%m"},   {"day", now.day, "%d"},
            {"hour", now.hour, "%H"}, {"minute", now.minute, "%M"}, {"second", now.second, "%S"},
        };
        for (const Part& p : parts) EXPECT_EQ(p.value, std::stoi(cText(t, p.pattern))) << p.name;
        // What the stamp and the backup name are made of.
        EXPECT_EQ(eightDigitDate(now), cText(t, "%Y%m%d"));
        EXPECT_EQ(fourDigitTime(now), cText(t, "%H%M"));
#ifdef _WIN32
        // Windows writes them as the user's regional settings say, which the C library there
        // ignores: the date's separator tells the order of day, month and year, and the
        // time holds the minutes and seconds.
        EXPECT_EQ(inOrderOf(date, now), cText(t, "%Y%m%d")) << date;
        // The minutes, one separator, the seconds; at 10:10 PM the hour reads as the minutes.
        const std::string minutes = cText(t, "%M");
        const std::string seconds = cText(t, "%S");
        bool found = false;
        for (std::size_t at = time.find(minutes); at != std::string::npos && !found; at = time.find(minutes, at + 1))
            found = at + 5 <= time.size() && time.compare(at + 3, 2, seconds) == 0;
        EXPECT_TRUE(found) << time;
#else
        // The C locale's short date and time.
        EXPECT_EQ(date, cText(t, "%m/%d/%y"));
        EXPECT_EQ(time, cText(t, "%H:%M:%S"));
#endif
        return;
    }
    FAIL() << "the clock never held still for one read";
}

}  // namespace
}  // namespace pelmar
