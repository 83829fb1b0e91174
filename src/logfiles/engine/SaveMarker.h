#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pelmar {

// The record a save keeps in "temp.dat.pending" in the application folder while it
// rewrites the log, so that a save cut short by a crash can be finished at the next start
// (SaveEngine.h tells how it is used). Text lines, each ended by CR LF:
//
//   Pelmar save in progress 2
//   log MixW2.log            the log's file name; bytes below 0x20, "%" and 0x7F as %XX
//   old-size 123456          the log's size when the save read it
//   first-change 120000      where the first changed line begins; the log's bytes before it
//                            stay as they are
//   new-size 123472          the size of the log's new text; "temp.dat" holds its bytes
//                            from first-change on, new-size - first-change of them
//   prefix-crc32c 89abcdef   CRC-32C of the log's bytes before first-change
//   old-crc32c 456789ab      CRC-32C of the old-size bytes the save read
//   temp-crc32c 01234567     CRC-32C of the new text's bytes in "temp.dat"
//   end
//
// and, only when the save had to carry lines that another program appended past the old
// end, a second part written after them, which says that "temp.dat" holds those bytes too,
// right after the new text:
//
//   host-bytes 57 76543210   how many, and their CRC-32C
//   end
//
// Each part is flushed before the log is touched for it, so a part without its "end" was cut
// short while it was written: the first before the log was touched at all, the second before
// any line that it moves was written.
//
// A save that makes the log shorter writes version 3: the same first part, headed "Pelmar
// save in progress 3", then a record for each step of carrying the lines another program
// appended behind the freed bytes, each followed by "end" and flushed before the log is
// touched for it, whole or cut short like the second part above:
//
//   host-bytes 57 76543210   "temp.dat" holds that many host bytes after the new text,
//                            and their CRC-32C; always more than were carried before
//   carried 57 76543210      those bytes stand right behind the new text in the log, the
//                            freed bytes behind them are zeros
//
// The two alternate, a "carried" naming the count of the "host-bytes" before it.
//
// An earlier Pelmar wrote a record of its own, still read here (version 1):
//
//   Pelmar save in progress
//   log, old-size, first-change, new-size as above; "temp.dat" holds the whole new text
//   crc32 89abcdef           CRC-32 (zip) of the whole of "temp.dat"
//   end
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

    // Bytes of the new text that "temp.dat" holds before any host bytes.
    std::uint64_t tempNewText() const { return version == 1 ? newSize : newSize - firstChange; }
};

// The first part; for version 1 the whole record.
std::string formatMarker(const SaveMarker& marker);
// The second part, written after the first; for version 3 a record of its own.
std::string formatHostBytes(std::uint64_t count, std::uint32_t crc);
// Version 3: the record that the host bytes stand behind the new text.
std::string formatCarried(std::uint64_t count, std::uint32_t crc);
// What follows the first part, shortest form: the second part, or for version 3 the records
// that give the same state.
std::string formatRecords(const SaveMarker& marker);

enum class MarkerState {
    Complete,    // a whole record, values filled in; a second part or a record cut short is left out
    Incomplete,  // the first part cut short while it was written; the log was never touched
    Malformed,   // anything else
};
MarkerState parseMarker(std::string_view text, SaveMarker& marker);

}  // namespace pelmar
