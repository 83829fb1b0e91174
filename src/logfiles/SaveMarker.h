#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pelmar {

// The record a save keeps in "temp.dat.pending" in the application folder while it
// rewrites the log, so that a save cut short by a crash can be finished from "temp.dat"
// at the next start. Text lines, each ended by CR LF:
//
//   Pelmar save in progress
//   log MixW2.log          the log's file name; bytes below 0x20, "%" and 0x7F as %XX
//   old-size 123456        the log's size when the save read it
//   first-change 120000    where the first changed line begins; all bytes before it are
//                          the same in the old log and in "temp.dat"
//   new-size 123472        the size of "temp.dat", which is the log's new size
//   crc32 89abcdef         CRC-32 of the whole of "temp.dat"
//   end
//
// The marker is written and flushed after "temp.dat" and before the log is touched, so a
// marker without its last line was cut short while the log was still untouched.
struct SaveMarker {
    std::string logname;
    std::uint64_t oldSize = 0;
    std::uint64_t firstChange = 0;
    std::uint64_t newSize = 0;
    std::uint32_t crc = 0;
};

std::string formatMarker(const SaveMarker& marker);

enum class MarkerState {
    Complete,    // the whole record, values filled in
    Incomplete,  // a record cut short while it was written; the log was never touched
    Malformed,   // anything else
};
MarkerState parseMarker(std::string_view text, SaveMarker& marker);

}  // namespace pelmar
