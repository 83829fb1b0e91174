#include "logfiles/engine/SaveEngine.h"

#include <algorithm>

#include "core/LogLine.h"
#include "logfiles/engine/GrowingSave.h"
#include "logfiles/engine/OldMarkerSave.h"
#include "logfiles/engine/SaveIo.h"
#include "logfiles/engine/SavePass.h"
#include "logfiles/engine/ShorteningSave.h"

// The entry points of the save engine, the save's steps 1 to 6 and the finishing of a marker
// at the next start; the steps after 6 are in GrowingSave.cpp and ShorteningSave.cpp
// (docs/save-protocol.md).

namespace pelmar {

using namespace saving;

namespace {

// How often a save starts again because another program changed the log under it.
constexpr int kAttempts = 5;

SaveLock lockFolder(Files& files, const SavePaths& p);
SaveResult saveLocked(Files& files, const SavePaths& p, const std::string& logname, const std::vector<LineEdit>& edits,
                      LineEnds ends, const LineIndex* index, const WhileStill* still);
RecoveryResult finishPendingLocked(Files& files, const fs::path& folder);
RecoveryResult finishMarked(Files& files, const fs::path& folder, bool atHead);
RecoveryResult finishRecorded(Files& files, const fs::path& folder, SaveMarker& m);
SaveResult result(SaveOutcome outcome, SaveFailure why, std::optional<std::int64_t> lineAfterLast = std::nullopt);
void stampField(std::string& line, int k, std::string_view stamp);

}  // namespace

SaveLock lockSaves(Files& files, const fs::path& folder) { return lockFolder(files, pathsFor(folder, {})); }

SaveResult rewriteLines(Files& files, const SaveLock& lock, const fs::path& folder, const std::string& logname,
                        std::vector<LineEdit> edits, LineEnds ends, const LineIndex* index, const WhileStill* still) {
    const SavePaths p = pathsFor(folder, logname);
    if (!lock.held) {
        return result(lock.failure.what == SaveProblem::SaveBusy ? SaveOutcome::Busy : SaveOutcome::Stopped,
                      lock.failure);
    }
    std::stable_sort(edits.begin(), edits.end(), [](const LineEdit& a, const LineEdit& b) { return a.line < b.line; });
    for (const LineEdit& e : edits) {
        if (e.becomes.find('\r') != std::string::npos) {
            SaveFailure why = failure(SaveProblem::EditRefused, p.log);
            why.line = e.line;
            return result(SaveOutcome::Stopped, why);
        }
    }
    return saveLocked(files, p, logname, edits, ends, index, still);
}

SaveResult rewriteLines(Files& files, const fs::path& folder, const std::string& logname, std::vector<LineEdit> edits,
                        LineEnds ends, const LineIndex* index) {
    return rewriteLines(files, lockSaves(files, folder), folder, logname, std::move(edits), ends, index);
}

SaveResult saveEdits(Files& files, const SaveLock& lock, const fs::path& folder, const std::string& logname,
                     const std::vector<LogEdit>& edits, std::string_view stamp, const LineIndex* index,
                     const WhileStill* still) {
    // One edit a line, its stamps in row order: field 5 of the first row goes in first. Rows
    // that show one line with different texts cannot all be right.
    std::vector<LogEdit> sorted = edits;
    std::stable_sort(sorted.begin(), sorted.end(), [](const LogEdit& a, const LogEdit& b) { return a.line < b.line; });
    std::vector<LineEdit> lines;
    for (const LogEdit& e : sorted) {
        if (lines.empty() || lines.back().line != e.line) {
            lines.push_back({e.line, e.shown, e.shown});
        } else if (lines.back().holds != e.shown) {
            return result(SaveOutcome::Stopped, lineChanged(pathsFor(folder, logname), e.line));
        }
        if (e.sent) stampField(lines.back().becomes, 4, stamp);
        if (e.received) stampField(lines.back().becomes, 5, stamp);
    }
    return rewriteLines(files, lock, folder, logname, std::move(lines), LineEnds::CrLf, index, still);
}

SaveResult saveEdits(Files& files, const fs::path& folder, const std::string& logname,
                     const std::vector<LogEdit>& edits, std::string_view stamp, const LineIndex* index) {
    return saveEdits(files, lockSaves(files, folder), folder, logname, edits, stamp, index);
}

bool saveMarkerStands(Files& files, const fs::path& folder) { return markerStands(files, pathsFor(folder, {})); }

RecoveryResult finishPendingSave(Files& files, const fs::path& folder) {
    const SavePaths p = pathsFor(folder, {});
    // Nothing to wait for: a marker that appears now belongs to another window's save.
    if (!markerStands(files, p)) return {};
    SaveLock locked = lockFolder(files, p);
    if (!locked.held) {
        if (locked.failure.what == SaveProblem::SaveBusy) return {Recovery::Busy, locked.failure, false};
        return unfinishedRecovery(locked.failure);
    }
    return finishPendingLocked(files, folder);
}

namespace {

// Step 1: one save, or finishing, at a time per folder; a second window waits a few seconds.
SaveLock lockFolder(Files& files, const SavePaths& p) {
    std::string reason;
    LockAttempt attempt = files.lock(p.lock, kLockWait, &reason);
    if (attempt.lock) return {std::move(attempt.lock), {}};
    if (attempt.busy) return {nullptr, failure(SaveProblem::SaveBusy, p.lock, attempt.holder)};
    return {nullptr, failure(SaveProblem::CannotWriteFile, p.lock, reason)};
}

SaveResult saveLocked(Files& files, const SavePaths& p, const std::string& logname, const std::vector<LineEdit>& edits,
                      LineEnds ends, const LineIndex* index, const WhileStill* still) {
    // Step 2: temp.dat may be the only full copy of an unfinished save's text: finish that
    // first.
    RecoveryResult pendingSave = finishPendingLocked(files, p.folder);
    if (pendingSave.outcome == Recovery::Unfinished) {
        if (pendingSave.blocksSaves) return result(SaveOutcome::Blocked, pendingSave.failure);
        // The log holds nothing of that save; the start reported it already.
        SaveMarker reported;
        reported.atTempHead = pendingSave.failure.marker == p.temp;
        removeSaveMarker(files, p, reported, nullptr);
    }
    if (!edits.empty() && edits.front().line < 1)
        return result(SaveOutcome::Stopped, lineChanged(p, edits.front().line));

    SaveFailure lastChange;
    std::optional<std::int64_t> lineAfterLast;
    bool recorded = false;  // `still` recorded the save of this attempt
    const auto unrecord = [&] {
        if (recorded) still->takeBack();
        recorded = false;
    };
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        // Step 3: the log to read, to write and to append, never created; a log that cannot be
        // written is refused before temp.dat is touched.
        LogHandles h;
        if (auto why = openLog(files, p, h)) {
            return result(why->what == SaveProblem::CannotReadLog ? SaveOutcome::Stopped : SaveOutcome::LeftAsItWas,
                          *why, lineAfterLast);
        }
        if (handlesDisagree(h)) {
            lastChange = failure(SaveProblem::LogKeptChanging, p.log, LogChange::Replaced);
            continue;
        }
        // Step 4: the read pass; temp.dat holds the new text from F, flushed.
        Pass pass = readPass(files, p, logname, *h.read, edits, ends, index);
        if (pass.lineAfterLast) lineAfterLast = pass.lineAfterLast;
        if (!pass.read) return result(SaveOutcome::Stopped, pass.stop, lineAfterLast);
        SaveResult saved = result(SaveOutcome::Saved, {}, lineAfterLast);
        saved.changed = std::move(pass.changed);
        saved.index = std::move(pass.index);
        if (!pass.changes) return saved;

        // Step 5: the marker at temp.dat's head, flushed with the text.
        SaveMarker& m = pass.marker;
        std::string reason;
        if (!writeSaveMarker(files, p, m, *pass.temp, pass.tempCreated, &reason)) {
            pass.temp.reset();
            files.removeFile(p.temp, nullptr);
            return result(SaveOutcome::LeftAsItWas, failure(SaveProblem::CannotWriteFile, p.temp, reason),
                          lineAfterLast);
        }
        pass.temp.reset();
        // Step 6: look again; a change to what was read makes the save start again.
        if (LogChange change = changeSinceRead(files, p, *h.read, pass); change != LogChange::None) {
            removeSaveMarker(files, p, m, nullptr);
            lastChange = failure(SaveProblem::LogKeptChanging, p.log, change);
            continue;
        }
        const std::function<void()> record = [&] {
            still->record(saved.changed);
            recorded = true;
        };
        const Finished finished = m.shortens() ? saveShortening(files, p, m, h, still ? &record : nullptr)
                                               : saveGrowing(files, p, m, h, still ? &record : nullptr);
        switch (finished.how) {
            case Finish::Done: return saved;
            case Finish::Replaced:
                unrecord();
                lastChange = finished.why;
                continue;
            case Finish::TakenBack:
            case Finish::Dropped: unrecord(); return result(SaveOutcome::LeftAsItWas, finished.why, lineAfterLast);
            case Finish::Disturbed: {
                unrecord();
                SaveFailure why = finished.why;
                noteZeros(h, m.shortens() ? m.s1() : m.s0(), false, why);
                return result(SaveOutcome::Pending, why, lineAfterLast);
            }
            case Finish::Unfinished:
            case Finish::Pending: {
                // The marker still stands: one more go from temp.dat, as the next start would make.
                h = {};
                RecoveryResult again = finishPendingLocked(files, p.folder);
                if (again.outcome == Recovery::Finished) return saved;
                unrecord();
                SaveFailure why = finished.why;
                why.zeros = again.failure.zeros;
                why.zerosAt = again.failure.zerosAt;
                return result(SaveOutcome::Pending, why, lineAfterLast);
            }
        }
    }
    return result(SaveOutcome::Stopped, lastChange, lineAfterLast);
}

// Finishing, at the next start or before a save, with the lock held.
RecoveryResult finishPendingLocked(Files& files, const fs::path& folder) {
    const SavePaths none = pathsFor(folder, {});
    // Earlier Pelmars kept the marker in a file of its own; this one keeps it at temp.dat's head.
    const bool atHead = !files.status(none.marker).exists;
    RecoveryResult finished = finishMarked(files, folder, atHead);
    if (finished.outcome == Recovery::Unfinished) finished.failure.marker = atHead ? none.temp : none.marker;
    return finished;
}

// The save that the marker in the one place or the other records, if there is one.
RecoveryResult finishMarked(Files& files, const fs::path& folder, bool atHead) {
    const SavePaths none = pathsFor(folder, {});
    std::string reason;
    std::string text;
    if (atHead) {
        std::optional<std::string> head = markerAtHead(files, none, &reason);
        if (!head) return unfinishedRecovery(failure(SaveProblem::MarkerUnreadable, none.temp, reason));
        if (head->empty()) return {};
        text = std::move(*head);
    } else {
        auto in = files.openRead(none.marker, &reason);
        if (!in) return unfinishedRecovery(failure(SaveProblem::MarkerUnreadable, none.marker, reason));
        std::vector<char> buffer(kMarkerLimit + 1);
        for (;;) {
            long long n = in->read(buffer.data(), buffer.size());
            if (n < 0) return unfinishedRecovery(failure(SaveProblem::MarkerUnreadable, none.marker, in->error()));
            if (n == 0) break;
            text.append(buffer.data(), static_cast<std::size_t>(n));
            if (text.size() > kMarkerLimit) return unfinishedRecovery(failure(SaveProblem::MarkerDamaged, none.marker));
        }
    }
    SaveMarker m;
    MarkerState state = parseMarker(text, m);
    m.atTempHead = atHead;
    // Only this Pelmar's versions are kept at the head.
    if (state == MarkerState::Complete && m.atTempHead && !m.hasEdits()) state = MarkerState::Malformed;
    switch (state) {
        case MarkerState::Incomplete:
            // Cut short while it was written (step 5), which is before the log is touched.
            if (!removeSaveMarker(files, none, m, &reason)) {
                return unfinishedRecovery(failure(SaveProblem::MarkerNotRemoved, markerPath(none, m), reason));
            }
            return {Recovery::MarkerDropped, {}, false};
        case MarkerState::Malformed:
            return unfinishedRecovery(failure(SaveProblem::MarkerDamaged, markerPath(none, m)));
        case MarkerState::Complete: break;
    }
    return finishRecorded(files, folder, m);
}

// The save that a whole marker records.
RecoveryResult finishRecorded(Files& files, const fs::path& folder, SaveMarker& m) {
    const SavePaths p = pathsFor(folder, m.logname);
    if (m.version == 1) return finishOldSave(files, p, m);

    const FileStatus logStatus = files.status(p.log);
    if (!logStatus.exists || logStatus.isFolder) {
        return unfinishedRecovery(failure(SaveProblem::LogMissing, p.log, logStatus.isFolder ? "folder" : ""));
    }
    LogHandles h;
    if (auto why = openLog(files, p, h)) return unfinishedRecovery(*why);
    Finished finished = m.shortens() ? recoverShortening(files, p, m, h) : recoverGrowing(files, p, m, h);
    // A save taken back leaves the log as it was, with the host's lines: finished all the same.
    if (finished.how == Finish::Done || finished.how == Finish::TakenBack) return {Recovery::Finished, {}, false};
    if (finished.how == Finish::Dropped) return {Recovery::MarkerDropped, {}, false};
    const bool blocks = finished.how != Finish::Unfinished || finished.blocks;
    // The zeros it wrote are said; a save that cannot be finished takes them off the end where
    // nothing follows them. One that another go may finish needs them.
    if (blocks) noteZeros(h, m.shortens() ? m.s1() : m.s0(), finished.how == Finish::Unfinished, finished.why);
    return unfinishedRecovery(finished.why, blocks);
}

SaveResult result(SaveOutcome outcome, SaveFailure why, std::optional<std::int64_t> lineAfterLast) {
    SaveResult r;
    r.outcome = outcome;
    r.failure = std::move(why);
    r.lineAfterLast = lineAfterLast;
    return r;
}

// Inserts the stamp after the k-th ";" when the field there is empty and another ";" follows.
void stampField(std::string& line, int k, std::string_view stamp) {
    std::size_t at = separatorPos(line, k);
    if (at != std::string::npos && at + 1 < line.size() && line[at + 1] == ';') line.insert(at + 1, stamp);
}

}  // namespace

}  // namespace pelmar
