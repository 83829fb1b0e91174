#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Files.h"
#include "platform/SortedCalls.h"
#include "search/engine/QsoFilters.h"

namespace pelmar {

class CallScanner;

// How a pass splits a big log into parts that threads read at once.
struct PassPlan {
    std::uint64_t minPartBytes = std::uint64_t{4} << 20;  // a log below two parts is read in one go
    int maxParts = 0;                                     // 0: one for each processor, at most eight
};

// What a pass over the log leaves behind, as scanCalls over one CallScanner does.
struct PassOutcome {
    bool opened = false;  // false: the log could not be opened, see error
    bool failed = false;  // a read failed after `linesRead` lines, see error
    std::string error;
    std::int32_t callmatch = 0;
    std::int32_t linesRead = 0;
    std::string lastLine;
};

// The calls of a pass at a glance: how many, the first in log order, and whether every one
// equals it.
struct CallsSeen {
    std::int32_t count = 0;
    std::string first;
    bool oneCall = true;
};

// Where a pass hands what it finds, on the calling thread.
struct PassHandlers {
    // The calls that begin with the text, one by one in log order; none: not wanted.
    std::function<void(std::string_view call)> onPrefix;
    // When given, a pass in parts hands its calls here instead, once, after the last onFound:
    // in lists that the parts filled and sorted at once.
    std::function<void(std::vector<SortedCalls>& lists, const CallsSeen& seen)> onCallLists;
    // The lines whose call equals the text and that pass the filters, in log order.
    std::function<void(std::int32_t lineno, std::string_view line)> onFound;
};

// scanCalls over the first `lineLimit` lines of the log, starting from `callmatch`: the same
// calls to onPrefix (or the same calls in onCallLists) and to onFound, each in the same
// order, and the same outcome. A log of at least two parts is cut at line starts into parts that as many
// threads read at once; the calls then come once they have all ended. `logSize` is the log's size as last seen, used
// only to cut it; a change since then costs speed, not correctness.
PassOutcome passOverLog(Files& files, const fs::path& log, std::uint64_t logSize, const QsoFilters& filters,
                        std::string_view text, std::int32_t callmatch, std::int32_t lineLimit,
                        const PassHandlers& handlers, const PassPlan& plan = {});

// Passes the lines of the scanner's log as the search does, without cutting lines that
// cannot matter: each line whose call begins with `text` goes to onPrefix (when given),
// each line that passes the filters and whose call equals `text` to onFound, in log order.
// Returns callmatch as a scan that tests every line leaves it, starting from `callmatch`.
// A line that passes the filters sets callmatch, so after a match each line is tested
// until one passes; at other times only the lines that hold ";" + text are looked at.
std::int32_t scanCalls(CallScanner& scanner, const QsoFilters& filters, std::string_view text, std::int32_t callmatch,
                       const std::function<void(std::string_view call)>& onPrefix,
                       const std::function<void(std::int32_t lineno, std::string_view line)>& onFound);

}  // namespace pelmar
