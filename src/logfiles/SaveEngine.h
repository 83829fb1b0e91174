#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Files.h"

// The save engine: rewrites a log with today's date in the QSL fields of some of its lines,
// and finishes a save that a crash cut short. It knows files, not windows: the caller hands
// in the files, the application folder and the edits, and turns the result into what the
// operator sees.
//
// A save writes the log's new text completely into "temp.dat" and flushes it, then records
// the save in "temp.dat.pending" (see SaveMarker.h) and flushes that, and only then writes
// the log, in place, so that a host holding the log open keeps its file. Bytes before the
// first changed line are already right and are not written again. The marker goes once the
// log is flushed. A crash at any moment leaves either the old log with no complete marker,
// or a complete marker and a "temp.dat" from which the next start finishes the log.

namespace pelmar {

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
    CannotWriteFile,     // path (temp.dat or the marker), reason
    LineChanged,         // path (the log), line: a ticked line no longer holds the QSO shown
    LogKeptChanging,     // path (the log): the host wrote it during every attempt
    MarkerUnreadable,    // reason
    MarkerDamaged,       //
    MarkerNotRemoved,    // reason
    TempNotTheSave,      // path (temp.dat): not the text the marker records
    LogMissing,          // path (the log the marker names)
    FilesUnreadable,     // path, reason: the log or temp.dat cannot be opened to compare
    FilesNotComparable,  // path (temp.dat): reading for the comparison failed
    LogChangedSince,     // path (the log): changed by someone else after the save stopped
};

struct SaveFailure {
    SaveProblem what = SaveProblem::None;
    std::filesystem::path path;
    std::string reason;
    std::int64_t line = 0;
};

enum class SaveOutcome {
    Saved,        // the log holds the stamps; or no byte had to change, and it was not written
    Stopped,      // stopped while the new text was made: the log was only read
    LeftAsItWas,  // failed as the log was to be written, or after it was written back as it was
    Pending,      // the log is not completely written; the next start finishes it from temp.dat
    Blocked,      // an earlier save is unfinished and cannot be finished: nothing was done
};

struct SaveResult {
    SaveOutcome outcome = SaveOutcome::Saved;
    SaveFailure failure;  // for every outcome but Saved; for Blocked, why the earlier save is stuck
    // The number after the last line of the log, when a pass read the whole log.
    std::optional<std::int64_t> lineAfterLast;
};

// Stamps `stamp` into the empty field 5 (sent) or 6 (received) of each edit's line of the log
// `logname` in `folder`, refusing the whole save when a line no longer holds the text shown.
// First finishes a save left unfinished. Lines the host writes meanwhile are kept: a log that
// changed while it was read is saved again, a few times at most. Every failure is a result;
// nothing is reported.
SaveResult saveEdits(Files& files, const std::filesystem::path& folder, const std::string& logname,
                     const std::vector<LogEdit>& edits, std::string_view stamp);

enum class Recovery {
    NothingPending,   // no marker
    MarkerDropped,    // a marker cut short while it was written, before the log was touched
    AlreadyComplete,  // the log held the saved text; only the marker was left
    Finished,         // the log was made the saved text
    Unfinished,       // the files do not fit together or cannot be used: all left alone
};

struct RecoveryResult {
    Recovery outcome = Recovery::NothingPending;
    SaveFailure failure;  // when Unfinished
};

// Finishes the save that the marker in `folder` records, if there is one; when it cannot,
// says why and leaves every file as it was.
RecoveryResult finishPendingSave(Files& files, const std::filesystem::path& folder);

}  // namespace pelmar
