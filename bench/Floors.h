#pragma once

#include <cstdint>
#include <filesystem>

namespace pelmar::bench {

// What the machine needs at least for the work of each operation, done the plainest fast
// way with no rules of Pelmar's: the figure each operation is held against. Each exits the
// program with a message when a file cannot be read or written.

// The poll's floor: reads the log in blocks and finds every line's end with memchr, which
// is what a scan that numbers the lines needs at least. Returns the number of CRs.
std::uint64_t readAndMemchr(const std::filesystem::path& log);

// The start-up's floor: one read of the log whose blocks are written to `copy` as they
// come, field 2 of every line cut into one arena in the same pass, then a plain LSD radix
// sort of the calls on their first eight bytes. Returns the number of lines.
std::uint64_t copyReadAndSort(const std::filesystem::path& log, const std::filesystem::path& copy);

// The save's floor: the log written once into `target`, then one flush to the disk.
void writeOnceAndFlush(const std::filesystem::path& log, const std::filesystem::path& target);

}  // namespace pelmar::bench
