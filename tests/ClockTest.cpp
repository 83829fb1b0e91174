#include <gtest/gtest.h>

#include <clocale>
#include <ctime>
#include <string>

#include "platform/Clock.h"

namespace pelmar {
namespace {

// The regional texts follow LC_TIME; the test sets the C locale's and puts the process's
// own back afterwards.
class TimeLocale {
public:
    explicit TimeLocale(const char* name) : saved_(std::setlocale(LC_TIME, nullptr)) {
        std::setlocale(LC_TIME, name);
    }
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
            {"year", now.year, "%Y"},   {"month", now.month, "%m"},   {"day", now.day, "%d"},
            {"hour", now.hour, "%H"},   {"minute", now.minute, "%M"}, {"second", now.second, "%S"},
        };
        for (const Part& p : parts) EXPECT_EQ(p.value, std::stoi(cText(t, p.pattern))) << p.name;
        // What the stamp and the backup name are made of.
        EXPECT_EQ(eightDigitDate(now), cText(t, "%Y%m%d"));
        EXPECT_EQ(fourDigitTime(now), cText(t, "%H%M"));
        // The C locale's short date and time.
        EXPECT_EQ(date, cText(t, "%m/%d/%y"));
        EXPECT_EQ(time, cText(t, "%H:%M:%S"));
        return;
    }
    FAIL() << "the clock never held still for one read";
}

}  // namespace
}  // namespace pelmar
