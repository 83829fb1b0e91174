#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace pelmar {

// The fields of a log line that cards and exports use, cut by the log's one field rule
// (core/LogLine.h) in a single pass. Each view points into the line, which must outlive it.
struct QsoFields {
    std::optional<std::string_view> call;      // field 2
    std::optional<std::string_view> when;      // field 3: YYYYMMDDhhmm, further characters ignored
    std::optional<std::string_view> sent;      // field 5: empty while no card was sent
    std::optional<std::string_view> received;  // field 6: empty while no card came
    std::optional<std::string_view> hertz;     // field 7: the frequency in Hz
    std::optional<std::string_view> mode;      // field 10, exactly as stored

    static QsoFields of(std::string_view line);

    // A QSO is a line with a call in field 2.
    bool isQso() const { return call && !call->empty(); }
    bool isSent() const { return sent && !sent->empty(); }
    bool isReceived() const { return received && !received->empty(); }
};

// The eight digits of a calendar day from 1930 on (the first day ADIF takes), as they stand
// at the start of `text`; none for anything else.
std::optional<std::string_view> dayOf(std::string_view text);
// Four digits hhmm of a time of day at characters 9 to 12 of field 3; none for anything else.
std::optional<std::string_view> timeOfDayOf(std::string_view when);
// A frequency in Hz written as 1 to 18 decimal digits; none for anything else.
std::optional<std::uint64_t> hertzOf(std::string_view digits);

}  // namespace pelmar
