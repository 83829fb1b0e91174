#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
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
// handle, also while Pelmar writes. The new text is written over the log in place from its
// first changed line F. A save that stamps lengthens lines, and the log grows by g bytes; an
// undo shortens them, and the log must lose bytes at its end (below). How a growing save
// goes, and what a crash at each step leaves to the next start:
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
// A save whose new text ends at S1, before the old end S0, frees d = S0 - S1 bytes. Only a
// cut can take them off the end, and a cut is no append: it takes whatever stands behind
// its point, a host line appended a moment before included. So the freed bytes become zeros
// first (host lines hold none), and the host's lines behind them move up to the new text
// before the cut. Steps 1 to 6 as above, the marker version 3; then:
//
//  7. Zeros over [S1, S0), then the new text over [F, S1); flush the log. The log reads: new
//     text, d zeros, host bytes H (all bytes appended behind S0, in order), of which c = 0
//     stand right behind the new text so far.
//       crash: the next start finds the old text whole, or zeros in [S1, S0): begins again.
//  8. Look: the path still leads to the file, and where the zeros end (S0 + c) is where the
//     log ends: cut it at S1 + c at once, flush, check it reads back as the new text and
//     H[0, c), and remove the marker. A line the host appends between this look and the cut
//     is cut off with the zeros: a window of two system calls (the look and the cut), which
//     nothing but a host that waits for Pelmar can close.
//       crash: the byte at S1 + c is the host's, or the log ends there: the cut was made.
//  9. Otherwise host bytes stand behind the zeros up to E: copy them into "temp.dat" behind
//     H[0, c), flush it, and record "host-bytes" (E - S0 and the CRC of all host bytes copied)
//     in the marker, flushed. Write them right behind H[0, c), zeros over the d bytes up to E,
//     flush the log, and record "carried", flushed: c = E - S0. Back to 8; after some seconds
//     of a host that never stops appending, the marker is left for the next start.
//       crash before "carried": each byte of [S1 + c, E) holds what stood there or what the
//       round writes; the round is made again. After it: as at 8.
//
// Finishing a version 3 marker: the bytes before F must be as read and "temp.dat" the save's;
// then the records say which of the states above the log must be in, the bytes are checked
// against it, and the save goes on from there. The zeros stand in the log from step 7 until
// the cut; a program that copies the log meanwhile copies them.
//
// Old markers (SaveMarker.h, version 1), whose "temp.dat" holds the whole new text, are
// finished as the Pelmar that wrote them would have, or reported.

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
    LogMissing,          // path (the log the marker names)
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

// The lock that one save or finishing of a folder at a time holds, while it lives; a save and
// what its caller records of it share it.
struct SaveLock {
    std::unique_ptr<FileLock> held;  // null when it was not taken
    SaveFailure failure;             // then SaveBusy (reason: the holder's process id) or CannotWriteFile
};

// Takes the lock of `folder`, waiting a few seconds for another window's save.
SaveLock lockSaves(Files& files, const std::filesystem::path& folder);

// Whether a rewrite gives every line it copies a CR LF, as a save does, or keeps every byte
// of the lines it does not edit, line ends included, as an undo does.
enum class LineEnds { CrLf, Kept };

// Makes each edit in the log `logname` of `folder`, refusing the whole save when a line no
// longer holds the text its edit expects. Every failure is a result; nothing is reported.
// Takes the lock, or runs under one held (Busy or Stopped with its failure when not held).
SaveResult rewriteLines(Files& files, const std::filesystem::path& folder, const std::string& logname,
                        std::vector<LineEdit> edits, LineEnds ends = LineEnds::CrLf);
SaveResult rewriteLines(Files& files, const SaveLock& lock, const std::filesystem::path& folder,
                        const std::string& logname, std::vector<LineEdit> edits, LineEnds ends);

// Stamps `stamp` into the empty field 5 (sent) or 6 (received) of each edit's line: the
// rows' stamps as line edits, through rewriteLines.
SaveResult saveEdits(Files& files, const std::filesystem::path& folder, const std::string& logname,
                     const std::vector<LogEdit>& edits, std::string_view stamp);
SaveResult saveEdits(Files& files, const SaveLock& lock, const std::filesystem::path& folder,
                     const std::string& logname, const std::vector<LogEdit>& edits, std::string_view stamp);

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
