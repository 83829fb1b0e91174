#pragma once

#include <string>

namespace pelmar {

struct LocalDateTime {
    int year = 2000;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// The local clock and the user's regional date and time texts.
class Clock {
public:
    virtual ~Clock() = default;
    virtual LocalDateTime now() const = 0;
    // Today's date as the user's regional settings write it in short form.
    virtual std::string shortDateText() const = 0;
    // The current time as the user's regional settings write it.
    virtual std::string timeText() const = 0;
};

// The system clock; the texts follow LC_TIME (strftime %x and %X), on Windows the user's
// regional settings.
class SystemClock : public Clock {
public:
    LocalDateTime now() const override;
    std::string shortDateText() const override;
    std::string timeText() const override;
};

std::string eightDigitDate(const LocalDateTime& t);  // YYYYMMDD
std::string fourDigitTime(const LocalDateTime& t);   // hhmm

}  // namespace pelmar
