#include "platform/SortedCallsBuilder.h"

#include <iterator>
#include <utility>
#include <vector>

namespace pelmar {

namespace {

// Runs waiting for the sorting threads: past them the caller waits, so that slow threads
// do not leave the memory of uncompacted runs piling up.
constexpr std::size_t kMostWaiting = 2;

}  // namespace

SortedCallsBuilder::SortedCallsBuilder(std::size_t runTexts, int threads)
    : runTexts_(runTexts < 1 ? 1 : runTexts), threads_(threads < 1 ? 1 : threads) {}

SortedCallsBuilder::~SortedCallsBuilder() { stopSorting(); }

void SortedCallsBuilder::add(std::string_view text) {
    run_.add(text);
    if (run_.size() == runTexts_) endRun();
}

void SortedCallsBuilder::endRun() {
    if (run_.empty()) return;
    if (threads_ < 2) {
        run_.compact();
        runs_.push_back({std::move(run_), {}});
        run_ = {};
        return;
    }
    if (sorters_.empty()) {
        const int sorters = threads_ > 2 ? 2 : 1;
        try {
            for (int k = 0; k < sorters; ++k) sorters_.emplace_back([this] { sortRuns(); });
        } catch (...) {
            // No thread to be had: sorted by those there are, or here.
            if (sorters_.empty()) {
                threads_ = 1;
                endRun();
                return;
            }
        }
    }
    SortedCalls::Room room = run_.roomToCompact();
    std::vector<SortedCalls::Room> done;  // freed here, outside the lock
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return runs_.size() - compacted_ < kMostWaiting || failure_; });
        // After a failure the texts are of no use: finish() throws.
        if (!failure_) runs_.push_back({std::move(run_), std::move(room), false});
        for (; freed_ < runs_.size() && runs_[freed_].compacted; ++freed_)
            done.push_back(std::move(runs_[freed_].room));
    }
    changed_.notify_all();
    run_ = {};
}

void SortedCallsBuilder::sortRuns() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return taken_ < runs_.size() || stop_ || failure_; });
        if (taken_ == runs_.size() || failure_) return;
        Job& job = runs_[taken_++];
        lock.unlock();
        std::exception_ptr failed;
        try {
            job.run.compact(job.room);
        } catch (...) {
            failed = std::current_exception();
        }
        lock.lock();
        if (failed && !failure_) failure_ = failed;
        job.compacted = true;
        ++compacted_;
        changed_.notify_all();
    }
}

void SortedCallsBuilder::stopSorting() {
    if (sorters_.empty()) return;
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    for (std::thread& t : sorters_) t.join();
    sorters_.clear();
    stop_ = false;
}

SortedCalls SortedCallsBuilder::finish() {
    endRun();
    stopSorting();  // once every run handed over is compact
    const std::exception_ptr failed = std::exchange(failure_, nullptr);
    std::vector<SortedCalls> runs;
    if (!failed) {
        runs.reserve(runs_.size());
        for (Job& job : runs_) runs.push_back(std::move(job.run));
    }
    runs_.clear();
    freed_ = taken_ = compacted_ = 0;
    if (failed) std::rethrow_exception(failed);
    SortedCalls out;
    if (runs.size() == 1) {
        out = std::move(runs.front());
    } else if (!runs.empty()) {
        out.mergeCompact(runs, threads_);
    }
    return out;
}

}  // namespace pelmar
