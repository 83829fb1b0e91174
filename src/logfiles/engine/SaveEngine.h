#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/LineIndex.h"
#include "platform/Files.h"

// The save engine: rewrites some lines of a log in place, and finishes a rewrite that a
// crash cut short. It knows files, not windows: the caller hands in the files, the
// application folder and the edits, and turns the result into what the operator sees.
//
// The logging program (the host) may append to the log at any moment, also while Pelmar
// writes. The new text is written over the log in place from its first changed line F. In
// short, a save (docs/save-protocol.md tells each step, what a crash there leaves and what
// the next start does):
//
//   1-3  lock "temp.dat.lock", finish a save left pending, open the log (never creating it);
//   4    read the log to its end S0, from the indexed line start nearest before the first
//        edit, writing the new text from F into "temp.dat";
//   5    record the save in the marker at the head of "temp.dat" (SaveMarker.h), and flush
//        text and marker together;
//   6    look again: a change to what was read makes the save start again;
//   7-10 a growing save (new end S1 = S0 + g) reserves the g bytes by appending zeros, carries
//        the host's lines that came before them, writes "temp.dat" over the log and reads
//        it back;
//  11-13 a shortening save (S1 = S0 - d) writes zeros over the d freed bytes and the new text,
//        carries the host's lines behind the zeros up to them, and cuts the zeros off.
//
// The marker goes once the log holds the new text. At the next start the marker says which
// state the log must be in; the save is finished from there, or, when the files do not fit
// together, reported and every file left alone.

namespace pelmar {

// An edit of one line: the line's number (from 1), the text it must hold now, without its
// line end, and the text it becomes, which holds no CR. A line that holds that already
// counts as made. A stamp is one such edit, taking it back another.
struct LineEdit {
    std::int64_t line = 0;
    std::string holds;
    std::string becomes;
};

// One ticked grid row: the number of the line it shows (from 1; 0 or less names no line),
// the text of that line as the grid showed it, and which of its fields take the stamp.
struct LogEdit {
    std::int64_t line = 0;
    std::string shown;
    bool sent = false;      // field 5, QSL sent
    bool received = false;  // field 6, QSL received
};

// What went wrong, the file it concerns and the system's reason, where each applies.
enum class SaveProblem {
    None,
    CannotReadLog,       // path, reason
    CannotWriteLog,      // path, reason
    CannotReadFile,      // path (temp.dat), reason
    CannotWriteFile,     // path (temp.dat, the marker or the lock file), reason
    LineChanged,         // path (the log), line: a line no longer holds the text the edit expects
    EditRefused,         // line: an edit that would split its line, which is not made
    LogKeptChanging,     // path (the log), change: another program changed it during every attempt
    LogDisturbed,        // path (the log): written into or cut short by another program while Pelmar wrote it
    SaveBusy,            // path (the lock file), reason: the process id of the window that saves
    MarkerUnreadable,    // reason
    MarkerDamaged,       //
    MarkerNotRemoved,    // reason
    TempNotTheSave,      // path (temp.dat): not the text the marker records
    LogMissing,          // path (the log the marker names); reason "folder" when a folder stands there
    FilesUnreadable,     // path, reason: the log or temp.dat cannot be opened to compare
    FilesNotComparable,  // path (temp.dat): reading for the comparison failed
    LogChangedSince,     // path (the log): changed by someone else after the save stopped
    HostKeptAppending,   // path (the log): appended to all the time while Pelmar took freed bytes off its end
};

// How another program changed the log under a save.
enum class LogChange { None, Replaced, CutShort, Rewritten };

struct SaveFailure {
    SaveProblem what = SaveProblem::None;
    std::filesystem::path path;
    std::string reason;
    std::int64_t line = 0;
    LogChange change = LogChange::None;
    // When the log is left with zero bytes of the save in it: how many, from where.
    std::uint64_t zeros = 0;
    std::uint64_t zerosAt = 0;
    // When a save is left unfinished: the file that holds its marker.
    std::filesystem::path marker;
};

enum class SaveOutcome {
    Saved,        // the log holds the new text; or no byte had to change, and nothing was written
    Stopped,      // stopped before the log was written: it was only read
    LeftAsItWas,  // failed as the log was to be written, or after what was written was taken back
    Pending,      // the log is not as it should be; the next start finishes it or reports it
    Blocked,      // an earlier save is unfinished and cannot be finished: nothing was done
    Busy,         // another window of this folder saves: nothing was done
};

// A line that a save changed: its number and its text before and after (without line end).
struct ChangedLine {
    std::int64_t line = 0;
    std::string before;
    std::string after;
};

struct SaveResult {
    SaveOutcome outcome = SaveOutcome::Saved;
    SaveFailure failure;  // for every outcome but Saved; for Blocked, why the earlier save is stuck
    // The number after the last line of the log, when a pass read the whole log.
    std::optional<std::int64_t> lineAfterLast;
    // When Saved: every edited line whose text changed, in line order.
    std::vector<ChangedLine> changed;
    // When Saved: where the lines of the log as saved begin, for the next save.
    std::optional<LineIndex> index;
};

// The lock that one save or finishing of a folder at a time holds, while it lives; a save and
// what its caller records of it share it.
struct SaveLock {
    std::unique_ptr<FileLock> held;  // null when it was not taken
    SaveFailure failure;             // then SaveBusy (reason: the holder's process id) or CannotWriteFile
};

// Takes the lock of `folder`, waiting a few seconds for another window's save.
SaveLock lockSaves(Files& files, const std::filesystem::path& folder);

// What a caller may do while a save waits on the log anyway: a growing save for its end to
// stand still before the log is written over, a shortening one in the watch after its cut.
// There the caller writes its own record of the save, in a file of its own. `record` gets the
// lines the save changes; `takeBack` runs when the save then does not end Saved, or starts
// again on a log that took the old one's place, so that the record only ever names a save
// that was made. Neither may touch the log or temp.dat.
struct WhileStill {
    std::function<void(const std::vector<ChangedLine>&)> record;
    std::function<void()> takeBack;
};

// Whether a rewrite gives every line it copies a CR LF, as a save does, or keeps every byte
// of the lines it does not edit, line ends included, as an undo does.
enum class LineEnds { CrLf, Kept };

// Makes each edit in the log `logname` of `folder`, refusing the whole save when a line no
// longer holds the text its edit expects. Every failure is a result; nothing is reported.
// Takes the lock, or runs under one held (Busy or Stopped with its failure when not held).
// `index`, when given, is where the log's lines began when it was last read whole (see
// LineIndex).
SaveResult rewriteLines(Files& files, const std::filesystem::path& folder, const std::string& logname,
                        std::vector<LineEdit> edits, LineEnds ends = LineEnds::CrLf, const LineIndex* index = nullptr);
SaveResult rewriteLines(Files& files, const SaveLock& lock, const std::filesystem::path& folder,
                        const std::string& logname, std::vector<LineEdit> edits, LineEnds ends,
                        const LineIndex* index = nullptr, const WhileStill* still = nullptr);

// Stamps `stamp` into the empty field 5 (sent) or 6 (received) of each edit's line: the
// rows' stamps as line edits, through rewriteLines.
SaveResult saveEdits(Files& files, const std::filesystem::path& folder, const std::string& logname,
                     const std::vector<LogEdit>& edits, std::string_view stamp, const LineIndex* index = nullptr);
SaveResult saveEdits(Files& files, const SaveLock& lock, const std::filesystem::path& folder,
                     const std::string& logname, const std::vector<LogEdit>& edits, std::string_view stamp,
                     const LineIndex* index = nullptr, const WhileStill* still = nullptr);

enum class Recovery {
    NothingPending,  // no marker
    MarkerDropped,  // a marker cut short while it was written, or one whose text never reached the disk: before the log
                    // was touched
    Finished,       // the log was made the new text, followed by the host's lines
    Unfinished,     // the files do not fit together or cannot be used: all left alone
    Busy,           // another window saves: its save finishes what is pending
};

struct RecoveryResult {
    Recovery outcome = Recovery::NothingPending;
    SaveFailure failure;  // when Unfinished
    // When Unfinished: the log may hold bytes the unfinished save wrote, so no save may
    // touch "temp.dat" until someone has looked. Otherwise a save clears the marker away.
    bool blocksSaves = false;
};

// Finishes the save that the marker in `folder` records, if there is one; when it cannot,
// says why and leaves every file as it was, the marker included.
RecoveryResult finishPendingSave(Files& files, const std::filesystem::path& folder);
// A marker records a save in `folder`, at temp.dat's head or, from an earlier Pelmar, in
// "temp.dat.pending"; as far as a look without the save lock tells.
bool saveMarkerStands(Files& files, const std::filesystem::path& folder);

}  // namespace pelmar
