#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Files.h"

namespace pelmar {

struct Context;

// One pass over the log made by the list fill, handed to the search of the same poll: the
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

}  // namespace pelmar
