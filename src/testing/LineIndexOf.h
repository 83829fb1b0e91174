#pragma once

#include <cstdint>
#include <string_view>

#include "core/LineIndex.h"

namespace pelmar::testing {

// Where every `stride`-th line of `log` begins, as long as every line before it ends in CR LF:
// the LineIndex a whole read of the log gives, found here line by line.
inline LineIndex lineIndexOf(std::string_view log, std::int64_t stride) {
    LineIndex index;
    index.stride = stride;
    std::int64_t line = 1;
    for (std::size_t at = 0; at < log.size(); ++line) {
        if ((line - 1) % stride == 0) index.starts.push_back(at);
        const std::size_t cr = log.find('\r', at);
        if (cr == std::string_view::npos || cr + 1 == log.size() || log[cr + 1] != '\n') break;
        at = cr + 2;
    }
    return index;
}

}  // namespace pelmar::testing
