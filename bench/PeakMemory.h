#pragma once

#include <sys/resource.h>

namespace pelmar::bench {

// The most memory this process has held resident so far, in MB.
inline double peakResidentMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) * 1024.0 / 1e6;  // kB on Linux
}

}  // namespace pelmar::bench
