#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Files.h"

namespace pelmar {

class CallScanner;
struct Context;
struct SessionState;

// The search's filter test on a line: the same band and mode that Extract_Band and
// Extract_Mode would give, cut only as far as an active filter needs.
bool passesFilters(const SessionState& s, std::string_view line);

// One pass over the log made by the list fill, kept for the search of the same poll: the
// lines the search would show, and the state its scan would end in. The search uses it
// only when everything it was made for still holds; otherwise the search reads the log.
struct PollScan {
    struct Found {
        std::int32_t lineno;
        std::string line;
    };

    // What the pass was made for.
    fs::path log;
    FileStatus file;  // the log before it was read
    std::string text;
    std::int32_t linecount = 0;
    std::string bandfilter;
    std::string modefilter;
    std::int32_t callmatchBefore = 0;

    // What it found: the lines whose call equals the text and that pass the filters, in log
    // order, the number of lines read, the last of them, and callmatch after the last.
    std::vector<Found> found;
    std::int32_t linesRead = 0;
    std::string lastLine;
    std::int32_t callmatchAfter = 0;

    // True when the pass was made for the current state of ctx and of the log.
    bool fits(Context& ctx) const;
};

// Passes the lines of the scanner's log as the search does, without cutting lines that
// cannot matter: each line whose call begins with `text` goes to onPrefix (when given),
// each line that passes the filters and whose call equals `text` to onFound, in log order.
// Returns callmatch as a scan that tests every line leaves it, starting from `callmatch`.
// A line that passes the filters sets callmatch, so after a match each line is tested
// until one passes; at other times only the lines that hold ";" + text are looked at.
std::int32_t scanCalls(CallScanner& scanner, const SessionState& s, std::string_view text, std::int32_t callmatch,
                       const std::function<void(std::string_view call)>& onPrefix,
                       const std::function<void(std::int32_t lineno, std::string_view line)>& onFound);

}  // namespace pelmar
