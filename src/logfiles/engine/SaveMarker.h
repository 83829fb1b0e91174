#pragma once

#include <cassert>
#include <cstdint>
#include <string>
#include <string_view>

namespace pelmar {

// The record a save keeps in "temp.dat.pending" in the application folder while it
// rewrites the log, so that a save cut short by a crash can be finished at the next start.
// Text lines ended by CR LF, its grammar in docs/save-protocol.md: a first part (the log's
// name, S0, F, S1 and the CRC-32C of the prefix, the old text and the new text in
// "temp.dat"), flushed before the log is touched, and then records of the host bytes a save
// carried ("host-bytes", and for a shortening save "carried"), each flushed before the log is
// touched for it; a part a crash cut short is left out. Version 2 makes the log longer,
// version 3 shorter; version 1 is an earlier Pelmar's, whose "temp.dat" holds the whole new
// text.
struct SaveMarker {
    int version = 2;  // 3: the new text is shorter than the old
    std::string logname;
    std::uint64_t oldSize = 0;
    std::uint64_t firstChange = 0;
    std::uint64_t newSize = 0;
    std::uint32_t prefixCrc = 0;  // version 2
    std::uint32_t oldCrc = 0;     // version 2
    std::uint32_t tempCrc = 0;    // version 2: CRC-32C; version 1: CRC-32 of the whole file
    // The second part, or for version 3 the last whole "host-bytes"; hostBytes is 0 without one.
    bool hasHostBytes = false;
    std::uint64_t hostBytes = 0;
    std::uint32_t hostCrc = 0;
    // Version 3: the last whole "carried"; carried is 0 without one.
    bool hasCarried = false;
    std::uint64_t carried = 0;
    std::uint32_t carriedCrc = 0;
    // Where the text read ends its last whole part: the place for the next record.
    std::uint64_t wholeLength = 0;

    bool shortens() const { return version == 3; }

    // The rewrite in the protocol's notation: the first changed line begins at F, the old
    // text ends at S0 and the new one at S1; a growing save adds g bytes, a shortening one
    // frees d.
    std::uint64_t f() const { return firstChange; }
    std::uint64_t s0() const { return oldSize; }
    std::uint64_t s1() const { return newSize; }
    std::uint64_t g() const {
        // Invariant: only a shortening save makes the log shorter (the reader refuses others).
        assert(!shortens() && newSize >= oldSize);
        return newSize - oldSize;
    }
    std::uint64_t d() const {
        // Invariant: a shortening save frees at least one byte (the reader refuses others).
        assert(shortens() && oldSize > newSize);
        return oldSize - newSize;
    }

    // Bytes of the new text that "temp.dat" holds before any host bytes.
    std::uint64_t tempNewText() const { return version == 1 ? newSize : newSize - firstChange; }
};

// The first part; for version 1 the whole record.
std::string formatMarker(const SaveMarker& marker);
// The second part, written after the first; for version 3 a record of its own.
std::string formatHostBytes(std::uint64_t count, std::uint32_t crc);
// Version 3: the record that the host bytes stand behind the new text.
std::string formatCarried(std::uint64_t count, std::uint32_t crc);

enum class MarkerState {
    Complete,    // a whole record, values filled in; a second part or a record cut short is left out
    Incomplete,  // the first part cut short while it was written; the log was never touched
    Malformed,   // anything else
};
MarkerState parseMarker(std::string_view text, SaveMarker& marker);

}  // namespace pelmar
