#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "logfiles/engine/Crc32c.h"
#include "logfiles/engine/SaveEngine.h"
#include "logfiles/engine/SaveMarker.h"
#include "platform/Files.h"

// The pieces that the save engine's steps share: the files of a save, reading and writing
// ranges of them, the zeros of a reservation, the marker, and the checks that more than one
// step makes. The steps and the notation (F, S0, S1, g, d, h, c) are those of
// docs/save-protocol.md.

namespace pelmar::saving {

namespace fs = std::filesystem;

constexpr std::size_t kBlock = 1 << 20;

// At least kBlock bytes for a save's reads and writes. The last few given back on a thread
// are kept for its next: a fresh block is zeroed first, and where the heap has no free one
// it comes from the system page by page, which on some machines costs more than all the
// copying it serves. Its bytes are what the last user left.
class Block {
public:
    Block();
    ~Block();
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;

    std::vector<char>& bytes() { return bytes_; }
    char* data() { return bytes_.data(); }
    std::size_t size() const { return bytes_.size(); }

private:
    std::vector<char> bytes_;
};

// How long a save, or a start, waits for another window's save to end; and how long a
// shortening save goes on carrying the lines of a host that appends all the time.
constexpr auto kLockWait = std::chrono::milliseconds(5000);
// What a marker may hold: its first part, and the records of a shortening save's rounds, of
// which there are at most so many, with the record that takes the save back.
constexpr std::size_t kMarkerLimit = kMarkerRoom;
constexpr int kMostCarryRounds = 500;
constexpr std::size_t kFirstPartMost = 1200;  // a name of 255 bytes, each escaped, and the numbers
constexpr std::size_t kRecordMost = 48;       // "host-bytes", a number of 20 digits, a CRC, "end"
// Behind its last record, room for the zeros that end it at temp.dat's head.
static_assert(kFirstPartMost + (2 * kMostCarryRounds + 2) * kRecordMost <= kMarkerLimit,
              "a marker that its reader cannot take");

// The files one save or finishing works on.
struct SavePaths {
    fs::path folder;
    fs::path log;
    fs::path temp;
    fs::path marker;
    fs::path lock;
};

SavePaths pathsFor(const fs::path& folder, const std::string& logname);

SaveFailure failure(SaveProblem what, const fs::path& path = {}, std::string reason = {});
SaveFailure failure(SaveProblem what, const fs::path& path, LogChange change);
SaveFailure lineChanged(const SavePaths& p, std::int64_t line);

// Two statuses that name different files; false where either cannot tell.
bool differentFiles(const FileStatus& a, const FileStatus& b);
// The path still leads to the file held open, as far as the two statuses tell.
bool stillAtPath(const FileStatus& atPath, const FileStatus& open);

// The log, opened once to read, once to write in place and once to append; never created.
struct LogHandles {
    std::unique_ptr<InputFile> read;
    std::unique_ptr<OutputFile> write;
    std::unique_ptr<OutputFile> append;
};

std::optional<SaveFailure> openLog(Files& files, const SavePaths& p, LogHandles& h);
// Some other file took the log's place between the opens.
bool handlesDisagree(const LogHandles& h);

// --- ranges of a file

// Hands bytes [from, to) of the file to `take` in blocks; false when they cannot all be
// read (the reason in *reason) or `take` says stop.
bool readRange(InputFile& in, std::uint64_t from, std::uint64_t to, std::string* reason,
               const std::function<bool(std::string_view)>& take);
std::optional<std::uint32_t> crcOfRange(InputFile& in, std::uint64_t from, std::uint64_t to, std::string* reason);
std::optional<char> byteAt(InputFile& in, std::uint64_t at);
// Moves a file just opened to the entry of `index` nearest before `line` when a CR LF ends
// the line before it there, as the entry promises, and returns the entry; 0 when the file
// stands at its start again (no such entry, or the log changed before it); nothing when it
// cannot go back there.
std::optional<std::size_t> seekToEntry(InputFile& in, const LineIndex* index, std::int64_t line);

// The zero bytes in [from, to), and where the last of the first `wanted` of them ends.
struct Zeros {
    std::uint64_t count = 0;
    std::uint64_t endOfWanted = 0;
};
std::optional<Zeros> countZeros(InputFile& log, std::uint64_t from, std::uint64_t to, std::uint64_t wanted,
                                std::string* reason);

// Writes `count` zero bytes where the file's next write goes (for the append handle, its end).
bool appendZeros(OutputFile& out, std::uint64_t count);
// Writes `count` zero bytes over the log from `at`.
bool writeZeros(OutputFile& log, std::uint64_t at, std::uint64_t count);

// Writes temp.dat's bytes [from, to) over the log from `at`, adding them to *written.
std::optional<SaveFailure> tempOverLog(const SavePaths& p, InputFile& temp, std::uint64_t from, std::uint64_t to,
                                       OutputFile& log, std::uint64_t at, Crc32c* written = nullptr);

// Copies the log's bytes [from, to) into temp.dat at `at`, cutting temp.dat there first, and
// flushes it; zero bytes are left out when asked. What it copies goes into `crc` and `count`.
std::optional<SaveFailure> logIntoTemp(Files& files, const SavePaths& p, const SaveMarker& m, InputFile& log,
                                       std::uint64_t from, std::uint64_t to, std::uint64_t at, bool dropZeros,
                                       Crc32c& crc, std::uint64_t& count);

// --- temp.dat

// temp.dat from the first byte of the save that `m` records: behind the room at its head
// when the marker is kept there.
std::unique_ptr<InputFile> openTemp(Files& files, const SavePaths& p, const SaveMarker& m, std::string* reason);
std::unique_ptr<OutputFile> openTempToWrite(Files& files, const SavePaths& p, const SaveMarker& m, std::string* reason);

// --- the marker

// Writes the marker's first part at the head of temp.dat, open in `temp` with the save's
// text written behind the room, over zeros written first; flushes temp.dat, and the folder
// when the save created temp.dat. Text and marker reach the disk together.
bool writeSaveMarker(Files& files, const SavePaths& p, SaveMarker& marker, OutputFile& temp, bool tempCreated,
                     std::string* reason);
// A part goes right behind the marker's last whole part, over one a crash may have cut short;
// flushed.
bool addMarkerPart(Files& files, const SavePaths& p, SaveMarker& marker, const std::string& part, std::string* reason);
// Once the log is flushed the marker is no longer needed, and a marker that survives its
// removal names a log that is already complete: it need not reach the disk at once. At
// temp.dat's head a zero goes over its first byte.
bool removeSaveMarker(Files& files, const SavePaths& p, const SaveMarker& m, std::string* reason);
// Where the marker `m` is kept, for a message.
const fs::path& markerPath(const SavePaths& p, const SaveMarker& m);
// The text at temp.dat's head up to the zero that ends it; empty when temp.dat is missing or
// holds no marker there (an earlier Pelmar's temp.dat begins with a line of the log), and
// nothing when it cannot be read (the reason in *reason).
std::optional<std::string> markerAtHead(Files& files, const SavePaths& p, std::string* reason);
// A marker stands in either place, as far as a look without the lock tells.
bool markerStands(Files& files, const SavePaths& p);

// temp.dat (as it is on the disk, edits included) is the text the marker records, and holds
// the host bytes it names.
bool tempIsTheSave(InputFile& rawTemp, const SaveMarker& m);
// The bytes of temp.dat's host part: the h host bytes, and for a growing save with edits the
// h + g bytes that stood in [S0, S1 + h) before the rewrite, its old tail.
std::uint64_t tempHostPart(const SaveMarker& m);
// The old text is there whole: the bytes the save read before it wrote anything.
bool oldTextThere(const SaveMarker& m, InputFile& log, std::uint64_t size);
// The new text is there whole, [F, S1), held against the sum of the text in temp.dat.
bool newTextThere(const SaveMarker& m, InputFile& log, std::uint64_t size);
// A marker at temp.dat's head, whose text temp.dat no longer holds, may belong to a save that
// was done: its removal, never flushed, can be lost in a power cut that comes while the next
// save's text is being flushed, some of whose pages then reach the disk. With no host bytes
// in its records the new text whole in the log then means done.
bool doneBeforeNextText(const SaveMarker& m);

// --- how a rewrite that a marker records ended

enum class Finish {
    Done,        // the log holds the new text and every host byte; the marker is gone
    Replaced,    // the path led to another file once the log was written: the marker is gone
    TakenBack,   // failed before any byte of the save stayed in the log; marker and temp.dat are gone
    Dropped,     // finishing only: the save never wrote to the log, and its marker is gone
    Unfinished,  // nothing was written, or what was written is taken back; files are left alone
    Pending,     // the log may be torn; the marker stands, and one more go may finish it
    Disturbed,   // the log may hold bytes of the save, and another go now would not help (another
                 // program wrote into it or cut it, or zeros could not be taken back): the marker
                 // stands for the next start
};

struct Finished {
    Finish how = Finish::Done;
    SaveFailure why;
    bool blocks = false;  // when Unfinished: the log may hold bytes this save wrote
};

Finished done(Files& files, const SavePaths& p, const SaveMarker& m);
// A marker at temp.dat's head whose text is not there whole, over a log that is still the old
// text: a power cut in step 5's flush, before the log was touched. Nothing to finish and
// nothing lost: the marker goes without a word, as a marker cut short does.
Finished neverWritten(Files& files, const SavePaths& p, const SaveMarker& m);
Finished unfinished(SaveFailure why, bool blocks);
Finished pending(SaveFailure why);
Finished disturbed(const SavePaths& p, LogChange change);
// What was written went to a file that no longer stands at the log's path: the marker goes,
// and a save starts again on the file that does.
Finished replacedMeanwhile(Files& files, const SavePaths& p, const SaveMarker& m);
// The log is no longer what the save left or read.
Finished changedSince(const SavePaths& p, bool blocks);
Finished unreadable(const fs::path& path, std::string reason);
// Bytes at `where` that are neither what the save read nor what it wrote: left alone.
Finished foreignBytes(const SavePaths& p, std::uint64_t where, bool blocks);

// The first check of finishing: the log's bytes before F are still those the save read. A
// log cut below F holds no byte the save wrote. Nothing when they are.
std::optional<Finished> prefixChanged(const SavePaths& p, const SaveMarker& m, InputFile& log, std::uint64_t size);

// The log's size now, from the open file, or the path where the file cannot tell.
std::uint64_t sizeNow(Files& files, const SavePaths& p, InputFile& log);

// Whether the log's end stands still at `end` for a quiet moment (half a millisecond): a host
// that writes in bursts is then between two of them. The moment may have begun at `since`, at
// a look that found the end there already: the log only grows between two looks, so an end
// found at both stood still in between.
bool quietAt(InputFile& log, std::uint64_t end,
             std::chrono::steady_clock::time_point since = std::chrono::steady_clock::now());

RecoveryResult unfinishedRecovery(SaveFailure why, bool blocks = true);

// Notes in `why` the zeros that the log holds behind `from`, which its message names. A
// rewrite that cannot be finished (`cut`) leaves no zero of its own at the log's end: zeros
// that nothing follows are first cut off, once the log is found not to have grown since.
void noteZeros(LogHandles& h, std::uint64_t from, bool cut, SaveFailure& why);

}  // namespace pelmar::saving
