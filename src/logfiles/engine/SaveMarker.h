#pragma once

#include <cassert>
#include <cstdint>
#include <string>
#include <string_view>

namespace pelmar {

// The room the record below has at temp.dat's head; the new text begins behind it.
constexpr std::uint64_t kMarkerRoom = 1 << 16;

// The record a save keeps at the head of "temp.dat" in the application folder while it
// rewrites the log, so that a save cut short by a crash can be finished at the next start;
// earlier Pelmars kept it in "temp.dat.pending". One flush then makes the new text and its
// record safe together: the log is not touched before it, and a record whose text did not
// reach the disk names a log still old. Text lines ended by CR LF, ended by a zero byte at
// the head, its grammar in docs/save-protocol.md: a first part (the log's
// name, S0, F, S1 and the CRC-32C of the prefix, the old text and the new text in
// "temp.dat"), flushed before the log is touched, and then records of the host bytes a save
// carried ("host-bytes", and for a shortening save "carried"), each flushed before the log is
// touched for it; a part a crash cut short is left out. Version 4 makes the log longer,
// version 5 shorter, and "temp.dat" holds, behind the new text, the edits that make the old
// text of the new. Earlier Pelmars wrote versions 2 and 3, the same without the edits, and
// version 1, whose "temp.dat" holds the whole new text.
struct SaveMarker {
    int version = 4;          // 5: the new text is shorter than the old
    bool atTempHead = false;  // kept at temp.dat's head; false: in "temp.dat.pending", as earlier Pelmars kept it
    std::string logname;
    std::uint64_t oldSize = 0;
    std::uint64_t firstChange = 0;
    std::uint64_t newSize = 0;
    std::uint32_t prefixCrc = 0;  // versions 2 and 3: of [0, F)
    std::uint32_t oldCrc = 0;     // of the old text: [F, S0); versions 2 and 3: [0, S0)
    std::uint32_t tempCrc = 0;    // of the new text in temp.dat (CRC-32C); version 1: CRC-32 of the whole file
    // Versions 4 and 5: the edits behind the new text in temp.dat, their size and CRC-32C.
    std::uint64_t editBytes = 0;
    std::uint32_t editCrc = 0;
    // The second part, or for version 3 the last whole "host-bytes"; hostBytes is 0 without one.
    bool hasHostBytes = false;
    std::uint64_t hostBytes = 0;
    std::uint32_t hostCrc = 0;
    // Version 3: the last whole "carried"; carried is 0 without one.
    bool hasCarried = false;
    std::uint64_t carried = 0;
    std::uint32_t carriedCrc = 0;
    // Version 5: the save is being taken back, the old text and the c bytes carried written
    // back over [F, S0 + c).
    bool restoring = false;
    // Where the text read ends its last whole part: the place for the next record.
    std::uint64_t wholeLength = 0;

    bool shortens() const { return version == 3 || version == 5; }
    // Whether temp.dat holds the edits, from which the old text can be made again.
    bool hasEdits() const { return version >= 4; }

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

    // Where the save's bytes begin in temp.dat: behind the room of a record kept there.
    std::uint64_t tempBase() const { return atTempHead ? kMarkerRoom : 0; }
    // Bytes of the new text that "temp.dat" holds before the edits and any host bytes.
    std::uint64_t tempNewText() const { return version == 1 ? newSize : newSize - firstChange; }
    // Where the host bytes begin in temp.dat.
    std::uint64_t tempHostAt() const { return tempNewText() + editBytes; }
};

// The first part; for version 1 the whole record.
std::string formatMarker(const SaveMarker& marker);
// The second part, written after the first; for version 3 a record of its own.
std::string formatHostBytes(std::uint64_t count, std::uint32_t crc);
// Version 3: the record that the host bytes stand behind the new text.
std::string formatCarried(std::uint64_t count, std::uint32_t crc);
// Version 5: the record that the save is being taken back, naming what was carried.
std::string formatRestoring(std::uint64_t carried, std::uint32_t crc);

enum class MarkerState {
    Complete,    // a whole record, values filled in; a second part or a record cut short is left out
    Incomplete,  // the first part cut short while it was written; the log was never touched
    Malformed,   // anything else
};
MarkerState parseMarker(std::string_view text, SaveMarker& marker);
// The text begins as a marker does, or is a beginning of its first line: what the head of
// temp.dat holds when it holds a marker, whole or cut short.
bool beginsAsMarker(std::string_view text);

}  // namespace pelmar
