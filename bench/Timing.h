#pragma once

#include <functional>
#include <vector>

namespace pelmar::bench {

using Seconds = double;

// The fastest, the median and the slowest of a side's timed runs.
struct Spread {
    Seconds min = 0;
    Seconds median = 0;
    Seconds max = 0;
};

// One side of a row: `prepare` runs untimed before each run of the timed `work`.
struct Side {
    std::function<void()> prepare;
    std::function<void()> work;
};

// Runs the sides in turn, `runs` times after one run that warms the caches, so that a
// change of the machine's load falls on all of them alike.
std::vector<Spread> timeSides(int runs, const std::vector<Side>& sides);

}  // namespace pelmar::bench
