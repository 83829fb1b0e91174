/*
 * Times competing pieces of work in interleaved rounds on a steady clock and reduces each one's
 * times to a Spread.
 */
#include "Timing.h"

#include <algorithm>
#include <chrono>

namespace pelmar::bench {

namespace {

Seconds timeIt(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<Seconds>(std::chrono::steady_clock::now() - start).count();
}

Spread spreadOf(std::vector<Seconds> times) {
    if (times.empty()) return {};
    std::sort(times.begin(), times.end());
    // With an even count the median is the upper of the two middle times: of four, index 2, the
    // third fastest.
    return {times.front(), times[times.size() / 2], times.back()};
}

}  // namespace

std::vector<Spread> timeSides(int runs, const std::vector<Side>& sides) {
    std::vector<std::vector<Seconds>> times(sides.size());
    // Round 0 is the untallied warm-up, so runs = 5 calls each work six times; runs = 0 leaves
    // every Spread zero.
    for (int r = 0; r <= runs; ++r) {
        for (std::size_t k = 0; k < sides.size(); ++k) {
            if (sides[k].prepare) sides[k].prepare();
            const Seconds t = timeIt(sides[k].work);
            if (r > 0) times[k].push_back(t);
        }
    }
    std::vector<Spread> out;
    for (auto& t : times) out.push_back(spreadOf(std::move(t)));
    return out;
}

}  // namespace pelmar::bench
