#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Files.h"

// The save engine: rewrites some lines of a log in place, and finishes a rewrite that a
// crash cut short. It knows files, not windows: the caller hands in the files, the
// application folder and the edits, and turns the result into what the operator sees.
//
// The logging program (the host) may append to the log at any moment, through its own
// handle, also while Pelmar writes. Edits only ever lengthen lines, so the new text is the
// old one with bytes inserted: it is written over the log in place from its first changed
// line F, and the log grows by g bytes. How a save goes, and what a crash at each step
// leaves to the next start:
//
//  1. Lock "temp.dat.lock" (never removed): one save, or finishing, at a time per folder;
//     a second window waits a few seconds for it, then is refused.
//  2. Finish a save left pending (below); one that cannot be finished blocks the save while
//     the log may be torn by it.
//  3. Open the log to read, to write and to append, never creating it: a log that cannot be
//     written is refused before "temp.dat" is touched.
//  4. Read the log to its end S0, checking each edit's line; "temp.dat" receives the new
//     text from F on (nothing when no byte changes) and is flushed.
//       crash: no marker; the log was only read.
//  5. Write the marker "temp.dat.pending" (SaveMarker.h), flush it and the folder.
//       crash: a marker without its end is dropped.
//  6. Look again: the path must still lead to the file read, and when that file is not as
//     it was read, its first S0 bytes must read back unchanged and end with a line end:
//     lines appended meanwhile are taken along. Otherwise the marker goes and the save
//     starts again, a few times at most.
//  7. Reserve the growth: append g zero bytes in one write. An append lands behind whatever
//     the host appended, so no host line is ever written over. Host lines hold no zero byte,
//     so the zeros are found again after a crash.
//  8. When the zeros did not land right at S0, copy the host's bytes between S0 and the end
//     of the zeros behind the new text in "temp.dat", flush it, and add the marker's second
//     part, flushed: the new text and those bytes together replace [F, end of the zeros).
//  9. Write "temp.dat" over the log: first what goes beyond S0, which takes the zeros out at
//     once (a program copying the log meanwhile would take them along), then [F, S0); flush
//     the log.
//       crash: the next start writes it all again from "temp.dat".
// 10. Check that the path leads to the file written, that it is not shorter and that it
//     reads back as written; then remove the marker. A log replaced meanwhile is saved again
//     on the new file; one written into or cut short by another program is reported, and
//     the marker stays for the next start to check.
//
// Finishing, at the next start or before a save, with the lock held: a marker cut short is
// dropped. Otherwise the log's bytes before F must be as the save read them. With a second
// part, the new text and the host bytes go over [F, F + their size). Without one: zeros at
// S0, perhaps partly written over with the new text's end, mean the rewrite may have begun:
// the new text goes over [F, new size). Anything else means it had not begun: the first S0
// bytes must be the old text; zeros found past S0 (and more appended when they are too few)
// are the reservation, and the save goes on from step 8. Every host line, appended before
// or after the crash, thus ends up whole and in order behind the new text. What cannot be
// accounted for is reported and every file left alone; it blocks later saves only while the
// log may still hold bytes that the save wrote.
//
// Old markers (SaveMarker.h, version 1), whose "temp.dat" holds the whole new text, are
// finished as the Pelmar that wrote them would have, or reported.

namespace pelmar {

// An edit of one line: the line's number (from 1), the text it must hold now, without its
// line end, and the text it becomes, which holds no CR and is no shorter. A line that holds
// that already counts as made. A stamp is one such edit; taking it back would be another,
// one that shortens the line, which needs a cut at the log's end that the steps below do
// not make yet.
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
    EditRefused,         // line: an edit that would shorten or split its line, which is not made
    LogKeptChanging,     // path (the log), change: another program changed it during every attempt
    LogDisturbed,        // path (the log): written into or cut short by another program while Pelmar wrote it
    SaveBusy,            // path (the lock file), reason: the process id of the window that saves
    MarkerUnreadable,    // reason
    MarkerDamaged,       //
    MarkerNotRemoved,    // reason
    TempNotTheSave,      // path (temp.dat): not the text the marker records
    LogMissing,          // path (the log the marker names)
    FilesUnreadable,     // path, reason: the log or temp.dat cannot be opened to compare
    FilesNotComparable,  // path (temp.dat): reading for the comparison failed
    LogChangedSince,     // path (the log): changed by someone else after the save stopped
};

// How another program changed the log under a save.
enum class LogChange { None, Replaced, CutShort, Rewritten };

struct SaveFailure {
    SaveProblem what = SaveProblem::None;
    std::filesystem::path path;
    std::string reason;
    std::int64_t line = 0;
    LogChange change = LogChange::None;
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
};

// Makes each edit in the log `logname` of `folder`, refusing the whole save when a line no
// longer holds the text its edit expects. Every failure is a result; nothing is reported.
SaveResult rewriteLines(Files& files, const std::filesystem::path& folder, const std::string& logname,
                        std::vector<LineEdit> edits);

// Stamps `stamp` into the empty field 5 (sent) or 6 (received) of each edit's line: the
// rows' stamps as line edits, through rewriteLines.
SaveResult saveEdits(Files& files, const std::filesystem::path& folder, const std::string& logname,
                     const std::vector<LogEdit>& edits, std::string_view stamp);

enum class Recovery {
    NothingPending,  // no marker
    MarkerDropped,   // a marker cut short while it was written, before the log was touched
    Finished,        // the log was made the new text, followed by the host's lines
    Unfinished,      // the files do not fit together or cannot be used: all left alone
    Busy,            // another window saves: its save finishes what is pending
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

}  // namespace pelmar
