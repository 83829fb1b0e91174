/*
 * Blocks go from the caller to one writing thread through a queue under mutex_, and their buffers
 * come back through spares_. The single condition variable wakes both sides: the thread for a new
 * block or the end, the caller for room in the queue. Without a thread, write() does the work
 * itself.
 */
#include "platform/BlockWriter.h"

#include <system_error>

namespace pelmar {

BlockWriter::BlockWriter(OutputFile& output, bool inBackground, std::size_t mostPending)
    : output_(output), mostPending_(mostPending) {
    if (!inBackground) return;
    try {
        thread_ = std::thread([this] { run(); });
    } catch (const std::system_error&) {
        // No thread to be had: each block is written when given.
    }
}

BlockWriter::~BlockWriter() { finish(); }

std::vector<char> BlockWriter::spare() {
    const std::lock_guard lock(mutex_);
    if (spares_.empty()) return {};
    std::vector<char> block = std::move(spares_.back());
    spares_.pop_back();
    return block;
}

void BlockWriter::writeNow(std::vector<char>& block, std::size_t size) {
    if (!failed_ && size > 0 && !output_.write(block.data(), size)) failed_ = true;
}

void BlockWriter::write(std::vector<char> block, std::size_t size) {
    if (!thread_.joinable()) {
        writeNow(block, size);
        spares_.push_back(std::move(block));
        return;
    }
    std::unique_lock lock(mutex_);
    // A block larger than the limit still goes, alone.
    changed_.wait(lock, [&] { return pending_ == 0 || pending_ + size <= mostPending_; });
    pending_ += size;
    queue_.emplace_back(std::move(block), size);
    changed_.notify_all();
}

void BlockWriter::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return !queue_.empty() || done_; });
        // The queue is drained before done_ counts, so blocks given before finish() are still
        // dealt with.
        if (queue_.empty()) return;
        auto [block, size] = std::move(queue_.front());
        queue_.pop_front();
        // The write itself runs unlocked, so that the caller can queue and fetch buffers
        // meanwhile. A skipped block still lowers pending_, or a write() waiting for room would
        // never wake.
        const bool skip = failed_;
        lock.unlock();
        const bool ok = skip || size == 0 || output_.write(block.data(), size);
        lock.lock();
        if (!ok) failed_ = true;
        pending_ -= size;
        spares_.push_back(std::move(block));
        changed_.notify_all();
    }
}

bool BlockWriter::finish() {
    // After the join the thread is no longer joinable, so the destructor may call this again.
    if (thread_.joinable()) {
        {
            const std::lock_guard lock(mutex_);
            done_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    return !failed_;
}

}  // namespace pelmar
