#pragma once

#include <algorithm>
#include <thread>

namespace pelmar {

// Threads worth starting for one piece of work on the log: one a processor, up to eight;
// past that the reads gain little and the machine is busy.
inline int threadsToUse() {
    constexpr unsigned kMostThreads = 8;
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, kMostThreads));
}

}  // namespace pelmar
