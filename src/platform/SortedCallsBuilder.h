#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/SortedCalls.h"

namespace pelmar {

// Builds the compact SortedCalls of many texts, such as the call of every line of a log,
// in little more memory than the result: the texts come in runs, each sorted and made
// compact once it is full while the caller goes on, and finish() merges the runs. Sorting
// them all at once would hold sixteen bytes for each text, and half as much again to sort.
class SortedCallsBuilder {
public:
    // Texts a run holds: its items fit a core's cache while they are sorted.
    static constexpr std::size_t kRunTexts = std::size_t{1} << 16;

    explicit SortedCallsBuilder(std::size_t runTexts = kRunTexts) : runTexts_(runTexts < 1 ? 1 : runTexts) {}

    void add(std::string_view text);
    // Every text added, sorted and compact; the builder is empty after.
    SortedCalls finish();

private:
    void endRun();

    std::size_t runTexts_;
    SortedCalls run_;
    std::vector<SortedCalls> runs_;
};

}  // namespace pelmar
