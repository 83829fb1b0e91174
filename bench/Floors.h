#pragma once

#include <cstdint>
#include <filesystem>

namespace pelmar::bench {

// What this machine needs at least for the work of each operation, done the plainest fast
// way with none of Pelmar's rules: the figure each operation is held against, measured in
// the same run on the same file. Each ends the program with a message when a file cannot be
// read or written.

// The most threads a poll may read a log with: one for each processor, at most eight.
int threadsOfThePoll();

// The poll's floor: the log cut into `threads` stretches that as many threads read at once
// in blocks, each counting its CRs with the widest compare the processor has: every line
// start found, the least any scan that numbers lines does. Returns the number of CRs.
std::uint64_t readAndCountLines(const std::filesystem::path& log, int threads);

// The start-up's floor: one read of the log, whose blocks another thread writes to `copy`
// while this one cuts field 2 of every line into one arena and then sorts the calls fully
// (a radix sort on their first eight bytes, calls that share them by their whole text).
// Returns the number of lines.
std::uint64_t copyCutAndSort(const std::filesystem::path& log, const std::filesystem::path& copy);

// The floor of a save and of its undo: the least a rewrite that a crash cannot corrupt does.
// One read of the log from byte `from` (the first changed line), the new text (`change`
// bytes longer, or shorter, than the old) written to `journal` and flushed, then written
// over the log in place from `from`, the log cut where it got shorter, and flushed.
void rewriteFrom(const std::filesystem::path& log, const std::filesystem::path& journal, std::uint64_t from,
                 std::int64_t change);

}  // namespace pelmar::bench
