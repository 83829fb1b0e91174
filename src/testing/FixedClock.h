/*
 * Answers every question about the time from stored values, which stay the same until a test
 * changes them.
 */
#pragma once

#include <string>

#include "platform/Clock.h"

namespace pelmar::testing {

// A fixed moment and fixed regional texts.
class FixedClock : public Clock {
public:
    FixedClock() = default;
    FixedClock(LocalDateTime at, std::string date, std::string time)
        : moment(at), dateText(std::move(date)), clockText(std::move(time)) {}

    LocalDateTime now() const override { return moment; }
    std::string shortDateText() const override { return dateText; }
    std::string timeText() const override { return clockText; }

    // The two texts are not derived from the moment: change all three together to keep them in
    // step.
    LocalDateTime moment{2005, 3, 14, 12, 30, 45};
    std::string dateText = "14.03.2005";
    std::string clockText = "12:30:45";
};

}  // namespace pelmar::testing
