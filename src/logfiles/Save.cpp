#include "logfiles/Save.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/Context.h"
#include "core/Display.h"
#include "core/LogLine.h"
#include "core/Messages.h"
#include "core/Names.h"
#include "core/SpokenText.h"
#include "logfiles/DateStamp.h"
#include "logfiles/Undo.h"
#include "logfiles/engine/SaveEngine.h"
#include "logfiles/engine/UndoJournal.h"

namespace pelmar {

namespace {

std::int64_t lineNumberOf(const std::string& caption) {
    if (caption.empty() || caption.size() > 15) return 0;
    std::int64_t n = 0;
    for (char c : caption) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + (c - '0');
    }
    return n;
}

// The ticked rows in use and the ticks of the other pages, in line order. Rows beyond `rowcount` may still show an
// older search's line and are never stamped.
std::vector<LogEdit> tickedRows(const Context& ctx) {
    std::vector<LogEdit> edits;
    const MainControls& w = ctx.win;
    const int rows = std::clamp(ctx.state.rowcount, 0, kGridRows);
    for (int r = 0; r < rows; ++r) {
        if (w.qslsflag[r].ticked || w.qslflag[r].ticked) {
            edits.push_back(
                {lineNumberOf(w.qsoindex[r].caption), w.qsoline[r], w.qslsflag[r].ticked, w.qslflag[r].ticked});
        }
    }
    // And those of the grid's other pages.
    for (const auto& [lineno, tick] : ctx.pages.ticks) edits.push_back({lineno, tick.line, tick.sent, tick.received});
    std::sort(edits.begin(), edits.end(), [](const LogEdit& a, const LogEdit& b) { return a.line < b.line; });
    return edits;
}

std::string_view changeText(LogChange change) {
    switch (change) {
        case LogChange::None: return {};
        case LogChange::Replaced: return kLogWasReplaced;
        case LogChange::CutShort: return kLogWasCutShort;
        case LogChange::Rewritten: return kLogWasRewritten;
    }
    return {};
}

// What went wrong, in words; the system's reason, where there is one, goes last in the message.
std::string problemText(const SaveFailure& f, Rewrite what) {
    const std::string path = displayPath(f.path);
    auto named = [&](std::string_view failed) { return std::string(failed) + "\n" + path; };
    switch (f.what) {
        case SaveProblem::None: return {};
        case SaveProblem::CannotReadLog: return named(kCannotReadLog);
        case SaveProblem::CannotWriteLog: return named(kCannotWriteLog);
        case SaveProblem::CannotReadFile: return named(kCannotReadFile);
        case SaveProblem::CannotWriteFile: return named(kCannotWriteFile);
        case SaveProblem::LineChanged: return lineChangedText(f.line, path, what);
        case SaveProblem::EditRefused: return editRefusedText(f.line, what);
        case SaveProblem::LogKeptChanging: return logKeptChangingText(path, changeText(f.change), what);
        case SaveProblem::LogDisturbed: return logDisturbedText(path, changeText(f.change), what);
        case SaveProblem::SaveBusy: return saveBusyText(f.reason, what);
        case SaveProblem::MarkerUnreadable: return markerUnreadableText(path);
        case SaveProblem::MarkerDamaged: return std::string(kMarkerDamaged);
        case SaveProblem::MarkerNotRemoved: return markerNotRemovedText(path);
        case SaveProblem::TempNotTheSave: return tempNotTheSaveText(path);
        case SaveProblem::LogMissing: return f.reason.empty() ? logMissingText(path) : logIsAFolderText(path);
        case SaveProblem::FilesUnreadable: return filesUnreadableText(path);
        case SaveProblem::FilesNotComparable: return filesNotComparableText(path);
        case SaveProblem::LogChangedSince: return logChangedSinceText(path);
        case SaveProblem::HostKeptAppending: return hostKeptAppendingText(path);
    }
    return {};
}

// The system's reason of a failure, for the end of its message.
std::string reasonOf(const SaveFailure& f) {
    switch (f.what) {
        case SaveProblem::SaveBusy:  // its reason is the holder's process id, named in the text
        case SaveProblem::LogMissing: return {};
        default: return reasonLine(f.reason);
    }
}

// The zeros of the save that the log still holds, where there are any.
std::string zerosOf(const Context& ctx, const SaveFailure& f) {
    return f.zeros == 0 ? std::string() : zerosLeftText(displayPath(ctx.logPath()), f.zeros, f.zerosAt);
}

std::string unfinishedText(const Context& ctx, const SaveFailure& problem) {
    return unfinishedSaveText(problemText(problem, Rewrite::Save), displayPath(ctx.appPath(kTempFile)),
                              displayPath(problem.marker)) +
           zerosOf(ctx, problem) + reasonOf(problem);
}

}  // namespace

std::string saveResultText(const Context& ctx, const SaveResult& result, Rewrite what) {
    const SaveFailure& f = result.failure;
    switch (result.outcome) {
        case SaveOutcome::Saved: return {};
        case SaveOutcome::Stopped:
        case SaveOutcome::Busy: return problemText(f, what) + reasonOf(f);
        case SaveOutcome::LeftAsItWas: return problemText(f, what) + logLeftAsItWasText(what) + reasonOf(f);
        case SaveOutcome::Pending:
            if (f.what == SaveProblem::LogDisturbed) return problemText(f, what) + zerosOf(ctx, f);
            return problemText(f, what) + logNotCompleteNote(displayPath(ctx.appPath(kTempFile))) + zerosOf(ctx, f) +
                   reasonOf(f);
        case SaveOutcome::Blocked: return unfinishedText(ctx, f) + nothingDoneText(what);
    }
    return {};
}

namespace {

void clearAfterSave(Context& ctx) {
    Clear_Display(ctx);
    ctx.win.ListSel.clear();
    ctx.win.inputfield.text.clear();
}

}  // namespace

StampOutcome stampLog(Context& ctx, const std::vector<LogEdit>& edits, std::string_view stamp) {
    // The journal is written under the save's lock, so that no other window's save or undo
    // comes between the two; the lock goes before any message box can hold it open.
    SaveLock lock = lockSaves(ctx.files, ctx.appFolder);
    std::string reason;
    // A growing save waits a moment for the host before it writes the log over; the record
    // is written in that moment, and taken back when the save then is not made.
    const RecordInWait early(ctx.files, journalPath(ctx.appFolder, ctx.state.logname),
                             [&](const std::vector<ChangedLine>& changed, std::string* lines) {
                                 return recordSave(ctx.files, ctx.appFolder, ctx.state.logname, ctx.clock.now(),
                                                   stampsOf(changed, stamp), &reason, lines);
                             });
    SaveResult result =
        saveEdits(ctx.files, lock, ctx.appFolder, ctx.state.logname, edits, stamp, &ctx.lineIndex, &early.still());
    if (result.index) ctx.lineIndex = std::move(*result.index);
    const std::vector<JournalStamp> stamps = stampsOf(result.changed, stamp);
    JournalWrite recorded = JournalWrite::Written;
    if (result.outcome == SaveOutcome::Saved) {
        recorded = early.written()
                       ? *early.written()
                       : recordSave(ctx.files, ctx.appFolder, ctx.state.logname, ctx.clock.now(), stamps, &reason);
    }
    lock.held.reset();
    if (result.lineAfterLast) ctx.state.lineno = static_cast<std::int32_t>(*result.lineAfterLast);
    StampOutcome outcome;
    outcome.saved = result.outcome == SaveOutcome::Saved;
    for (const JournalStamp& st : stamps) {
        ++(st.field == 5 ? outcome.sent : outcome.received);
        if (st.field == 6) outcome.receivedCards.emplace_back(static_cast<std::int32_t>(st.line), field(st.after, 2));
    }
    if (!outcome.saved) {
        outcome.message = saveResultText(ctx, result);
    } else if (recorded != JournalWrite::Written) {
        const std::string path = displayPath(journalPath(ctx.appFolder, ctx.state.logname));
        outcome.message = std::string(kCannotWriteJournal) + "\n" + path +
                          std::string(recorded == JournalWrite::NotFlushed ? kJournalNotFlushed : kSaveNotInJournal) +
                          reasonLine(reason);
    }
    return outcome;
}

StampOutcome Save_QSL_Marks(Context& ctx) {
    if (ctx.state.rowcount == 0) {
        Clear_Display(ctx);
        Error_Display(ctx);
        ctx.win.ListSel.clear();
        ctx.win.inputfield.text.clear();
        return {};
    }
    // Today's date at this moment: a program started before midnight stamps the new day.
    Make_Date_Stamp(ctx);
    const StampOutcome outcome = stampLog(ctx, tickedRows(ctx), ctx.state.datestamp);
    // Failures keep the ticks and the display, so the operator can save again; Clear_Display
    // removes the ticks once the log holds the stamps.
    if (outcome.saved) {
        clearAfterSave(ctx);
        showUndoState(ctx);
        ctx.win.announcement.say(savedText(outcome.sent, outcome.received, ctx.state.datestamp));
    }
    if (!outcome.message.empty()) ctx.messages.information(outcome.message, kErrorTitle);
    return outcome;
}

void Error_Display(Context& ctx) { ctx.messages.information(kNothingToSave, kErrorTitle); }

void finishInterruptedSave(Context& ctx) {
    const RecoveryResult result = finishPendingSave(ctx.files, ctx.appFolder);
    if (result.outcome == Recovery::Unfinished)
        ctx.messages.information(unfinishedText(ctx, result.failure), kErrorTitle);
}

}  // namespace pelmar
