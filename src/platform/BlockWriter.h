#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/Files.h"

namespace pelmar {

// Writes blocks to an output file in the order they are given. In the background it writes
// them on a thread of its own, so that the caller reads and works on while the system takes
// them; otherwise, or when no thread is to be had, each is written when given. Once a write
// has failed, the blocks after it are not written.
class BlockWriter {
public:
    // At most `mostPending` bytes wait to be written at any time; write() waits while more do.
    BlockWriter(OutputFile& output, bool inBackground, std::size_t mostPending = std::size_t{4} << 20);
    // Waits for the writes, as finish().
    ~BlockWriter();
    BlockWriter(const BlockWriter&) = delete;
    BlockWriter& operator=(const BlockWriter&) = delete;

    // A buffer for the next block: one already written when there is one, with its size and
    // its bytes as they were, so that reusing it touches no fresh memory.
    std::vector<char> spare();
    // Writes the first `size` bytes of `block` after every block given before.
    void write(std::vector<char> block, std::size_t size);
    // Waits until every block given is written. False when a write failed; the reason is in
    // the output file's error().
    bool finish();

private:
    void run();
    void writeNow(std::vector<char>& block, std::size_t size);

    OutputFile& output_;
    const std::size_t mostPending_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::pair<std::vector<char>, std::size_t>> queue_;
    std::vector<std::vector<char>> spares_;
    std::size_t pending_ = 0;  // bytes queued or being written
    bool failed_ = false;
    bool done_ = false;
    std::thread thread_;
};

}  // namespace pelmar
