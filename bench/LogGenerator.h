#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace pelmar::bench {

// Writes a MixW2-style log of `lines` QSOs: one own call, a few thousand regular stations
// worked many times and a long tail worked once, dates in order, frequencies over all
// twelve bands in Hz, several modes, both QSL states and some extra fields. The same seed
// gives the same bytes on every machine. False with *reason set when the file cannot be written.
bool generateLog(const std::filesystem::path& path, std::uint64_t lines, std::uint64_t seed, std::string* reason);

}  // namespace pelmar::bench
