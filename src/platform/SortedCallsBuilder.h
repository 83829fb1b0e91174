#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <string_view>
#include <thread>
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

    // With `threads` above one, full runs are sorted on threads of their own (two, where
    // there are three threads or more: one sorts a run more slowly than a log's lines give
    // one) while texts are added, and finish() merges them in up to `threads` threads: the
    // caller, reading a log, then waits for neither.
    explicit SortedCallsBuilder(std::size_t runTexts = kRunTexts, int threads = 1);
    ~SortedCallsBuilder();
    SortedCallsBuilder(const SortedCallsBuilder&) = delete;
    SortedCallsBuilder& operator=(const SortedCallsBuilder&) = delete;

    void add(std::string_view text);
    // Every text added, sorted and compact; the builder is empty after.
    SortedCalls finish();

private:
    void endRun();
    void sortRuns();
    void stopSorting();

    std::size_t runTexts_;
    int threads_;
    SortedCalls run_;
    // A run full and handed over, with the memory this thread gives for compacting it and
    // frees once it is compact: memory taken and freed in one thread, in the order the runs
    // come, is laid out alike on every start, and the list is not left among holes.
    struct Job {
        SortedCalls run;
        SortedCalls::Room room;
        bool compacted = false;
    };
    // Those before `taken_` are being sorted or are sorted, and `compacted_` of them are. A
    // deque, so that adding a run moves none being sorted.
    std::deque<Job> runs_;
    std::size_t freed_ = 0;  // runs before it have their room freed
    std::size_t taken_ = 0;
    std::size_t compacted_ = 0;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::thread> sorters_;
    std::exception_ptr failure_;  // what stopped the sorting thread
    bool stop_ = false;
};

}  // namespace pelmar
