#include "logfiles/Save.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "core/Context.h"
#include "core/Display.h"
#include "core/LogLine.h"
#include "core/Messages.h"
#include "core/Names.h"
#include "logfiles/Crc32.h"
#include "logfiles/DateStamp.h"
#include "logfiles/LogLoading.h"
#include "logfiles/SaveMarker.h"
#include "platform/LineReader.h"

// A save writes the log's new text completely into "temp.dat" and flushes it, then records
// the save in the marker file (see SaveMarker.h) and flushes that, and only then writes the
// log, in place, so that a host holding the log open keeps its file. Bytes before the first
// changed line are already right and are not written again. The marker goes once the log
// is flushed. A crash at any moment leaves either the old log with no complete marker, or
// a complete marker and a "temp.dat" from which the next start finishes the log.

namespace pelmar {

namespace {

// How often a save starts again because the host wrote the log while it was being saved.
constexpr int kAttempts = 5;
constexpr std::size_t kCopyBlock = 1 << 20;
constexpr std::size_t kMarkerLimit = 1 << 16;

// A ticked row in use and the number of the line it shows.
struct Target {
    std::int64_t line;
    int row;
};

std::int64_t lineNumberOf(const std::string& caption) {
    if (caption.empty() || caption.size() > 15) return 0;
    std::int64_t n = 0;
    for (char c : caption) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + (c - '0');
    }
    return n;
}

// Rows beyond `rowcount` may still show an older search's line and are never stamped.
std::vector<Target> tickedRows(Context& ctx) {
    std::vector<Target> targets;
    int rows = std::clamp(ctx.state.rowcount, 0, kGridRows);
    for (int r = 0; r < rows; ++r) {
        if (ctx.win.qslsflag[r].ticked || ctx.win.qslflag[r].ticked) {
            targets.push_back({lineNumberOf(ctx.win.qsoindex[r].caption), r});
        }
    }
    // Row order is kept among rows of the same line: field 5 of the first row goes in first.
    std::stable_sort(targets.begin(), targets.end(), [](const Target& a, const Target& b) { return a.line < b.line; });
    return targets;
}

// Inserts the stamp after the k-th ";" when the field there is empty and another ";" follows.
void stampField(std::string& line, int k, std::string_view stamp) {
    std::size_t at = separatorPos(line, k);
    if (at != std::string::npos && at + 1 < line.size() && line[at + 1] == ';') line.insert(at + 1, stamp);
}

void report(Context& ctx, const std::string& text) { ctx.messages.information(text, kErrorTitle); }

// --- copying the log into temp.dat ------------------------------------------------------

struct Pass {
    enum class Outcome { Copied, Stopped };
    Outcome outcome = Outcome::Stopped;
    std::string message;    // why the save stopped
    FileStatus logBefore;   // the log as the pass found it, before reading it
    SaveMarker marker;      // the log's name and size, the first change, temp.dat's size and checksum
    bool logChanges = false;
};

Pass stopped(std::string message) {
    Pass pass;
    pass.message = std::move(message);
    return pass;
}

Pass lineChanged(Context& ctx, std::int64_t line) {
    return stopped("The log file has changed since its QSOs were shown: line " + std::to_string(line) +
                   " no longer holds the QSO of the grid. Nothing was saved; please search the call again.\n" +
                   displayPath(ctx.logPath()));
}

// Copies every line of the log into temp.dat, stamping the ticked rows' lines, and flushes
// temp.dat to the disk. The log is only read.
Pass copyLogToTemp(Context& ctx, const std::vector<Target>& targets) {
    const fs::path log = ctx.logPath();
    const fs::path temp = ctx.appPath(kTempFile);
    if (!targets.empty() && targets.front().line < 1) return lineChanged(ctx, targets.front().line);

    Pass pass;
    pass.logBefore = ctx.files.status(log);
    std::string reason;
    auto input = ctx.files.openRead(log, &reason);
    if (!input) return stopped(failureText("Cannot read the log file", displayPath(log), reason));
    auto output = openAnew(ctx, temp, &reason);
    if (!output) return stopped(failureText("Cannot write the file", displayPath(temp), reason));

    LineReader reader(*input);
    LineWriter writer(*output);
    Crc32 crc;
    const std::string& stamp = ctx.state.datestamp;
    std::uint64_t newSize = 0;
    std::optional<std::uint64_t> firstChange;
    // A line stays as it was when it takes no stamp and ended in CR LF; its ending is
    // known once the next line begins.
    std::optional<std::uint64_t> previousStart;
    std::uint64_t previousLength = 0;
    auto endingChanged = [&](std::uint64_t nextStart) {
        if (previousStart && !firstChange && nextStart - *previousStart - previousLength != 2) {
            firstChange = previousStart;
        }
    };
    std::size_t t = 0;
    std::int64_t lineno = 1;
    std::string stamped;
    std::string_view line;
    while (reader.next(line)) {
        std::uint64_t start = reader.lineStart();
        endingChanged(start);
        std::string_view out = line;
        if (t < targets.size() && targets[t].line == lineno) {
            stamped.assign(line);
            for (; t < targets.size() && targets[t].line == lineno; ++t) {
                int r = targets[t].row;
                if (line != ctx.win.qsoline[r]) return lineChanged(ctx, lineno);
                if (ctx.win.qslsflag[r].ticked) stampField(stamped, 4, stamp);
                if (ctx.win.qslflag[r].ticked) stampField(stamped, 5, stamp);
            }
            if (stamped.size() != line.size() && !firstChange) firstChange = start;
            out = stamped;
        }
        crc.update(out);
        crc.update("\r\n");
        newSize += out.size() + 2;
        if (!writer.writeLine(out)) {
            return stopped(failureText("Cannot write the file", displayPath(temp), output->error()));
        }
        previousStart = start;
        previousLength = line.size();
        ++lineno;
    }
    ctx.state.lineno = static_cast<std::int32_t>(lineno);
    if (reader.failed()) return stopped(failureText("Cannot read the log file", displayPath(log), reader.error()));
    if (t < targets.size()) return lineChanged(ctx, targets[t].line);
    std::uint64_t oldSize = reader.consumed();
    endingChanged(oldSize);
    if (!writer.flush() || !output->sync() || !output->close()) {
        return stopped(failureText("Cannot write the file", displayPath(temp), output->error()));
    }

    pass.outcome = Pass::Outcome::Copied;
    pass.logChanges = firstChange.has_value();
    pass.marker = {ctx.state.logname, oldSize, firstChange.value_or(0), newSize, crc.value()};
    return pass;
}

// --- the marker and the in-place replacement --------------------------------------------

bool writeSaveMarker(Context& ctx, const SaveMarker& marker, std::string* reason) {
    const fs::path path = ctx.appPath(kSaveMarkerFile);
    auto out = openAnew(ctx, path, reason);
    if (!out) return false;
    std::string text = formatMarker(marker);
    if (!out->write(text.data(), text.size()) || !out->sync() || !out->close()) {
        if (reason) *reason = out->error();
        return false;
    }
    return ctx.files.syncFolder(ctx.appFolder, reason);
}

bool removeMarker(Context& ctx, std::string* reason) {
    return ctx.files.removeFile(ctx.appPath(kSaveMarkerFile), reason) && ctx.files.syncFolder(ctx.appFolder, reason);
}

// Copies bytes [from, to) of temp.dat to the same place in the log. On failure, the text
// of a message naming the file that failed.
std::optional<std::string> copyRange(InputFile& temp, const fs::path& tempPath, OutputFile& log,
                                     const fs::path& logPath, std::uint64_t from, std::uint64_t to) {
    if (from >= to) return std::nullopt;
    if (!temp.seek(from)) return failureText("Cannot read the file", displayPath(tempPath), temp.error());
    if (!log.seek(from)) return failureText("Cannot write the log file", displayPath(logPath), log.error());
    std::vector<char> buffer(static_cast<std::size_t>(std::min<std::uint64_t>(kCopyBlock, to - from)));
    for (std::uint64_t left = to - from; left > 0;) {
        long long n = temp.read(buffer.data(), static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), left)));
        if (n < 0) return failureText("Cannot read the file", displayPath(tempPath), temp.error());
        if (n == 0) {
            return failureText("Cannot read the file", displayPath(tempPath), "The file is shorter than it was written.");
        }
        if (!log.write(buffer.data(), static_cast<std::size_t>(n))) {
            return failureText("Cannot write the log file", displayPath(logPath), log.error());
        }
        left -= static_cast<std::uint64_t>(n);
    }
    return std::nullopt;
}

// The position of the first byte in [from, to) where the two files differ, `to` when none
// does; none when one of them cannot be read that far.
std::optional<std::uint64_t> firstDifference(InputFile& a, InputFile& b, std::uint64_t from, std::uint64_t to) {
    if (from >= to) return to;
    if (!a.seek(from) || !b.seek(from)) return std::nullopt;
    std::vector<char> x(kCopyBlock), y(kCopyBlock);
    for (std::uint64_t at = from; at < to;) {
        auto want = static_cast<std::size_t>(std::min<std::uint64_t>(kCopyBlock, to - at));
        for (auto* part : {&x, &y}) {
            InputFile& f = part == &x ? a : b;
            for (std::size_t got = 0; got < want;) {
                long long n = f.read(part->data() + got, want - got);
                if (n <= 0) return std::nullopt;
                got += static_cast<std::size_t>(n);
            }
        }
        auto [px, py] = std::mismatch(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(want), y.begin());
        if (px != x.begin() + static_cast<std::ptrdiff_t>(want)) return at + static_cast<std::uint64_t>(px - x.begin());
        at += want;
    }
    return to;
}

std::optional<std::uint32_t> checksumOf(Files& files, const fs::path& path, std::string* reason) {
    auto in = files.openRead(path, reason);
    if (!in) return std::nullopt;
    Crc32 crc;
    std::vector<char> buffer(kCopyBlock);
    for (;;) {
        long long n = in->read(buffer.data(), buffer.size());
        if (n < 0) {
            if (reason) *reason = in->error();
            return std::nullopt;
        }
        if (n == 0) return crc.value();
        crc.update(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
    }
}

// Stamps and line endings only add bytes, so the new text is never shorter than the old and
// there is nothing to cut; not cutting keeps a line the host appends at this very moment.
bool cutToNewSize(OutputFile& log, const SaveMarker& m) { return m.newSize >= m.oldSize || log.truncate(m.newSize); }

enum class Replaced { Done, LogMoved, Failed };

std::string unchangedNote() { return "\nThe log file was left as it was; nothing was saved."; }

std::string pendingNote(Context& ctx) {
    return "\nThe log file is not completely written. Its new text is kept in " +
           displayPath(ctx.appPath(kTempFile)) + "; Pelmar finishes the log from it at its next start.";
}

bool finishPendingSave(Context& ctx, std::string& problem);

// Writes the new text over the log, in place, from its first changed line on.
Replaced replaceLogFromTemp(Context& ctx, const Pass& pass) {
    const fs::path log = ctx.logPath();
    const fs::path temp = ctx.appPath(kTempFile);
    const SaveMarker& m = pass.marker;
    std::string reason;
    if (!writeSaveMarker(ctx, m, &reason)) {
        ctx.files.removeFile(ctx.appPath(kSaveMarkerFile), nullptr);
        report(ctx, failureText("Cannot write the file", displayPath(ctx.appPath(kSaveMarkerFile)), reason) +
                        unchangedNote());
        return Replaced::Failed;
    }
    auto source = ctx.files.openRead(temp, &reason);
    if (!source) {
        removeMarker(ctx, nullptr);
        report(ctx, failureText("Cannot read the file", displayPath(temp), reason) + unchangedNote());
        return Replaced::Failed;
    }
    auto out = ctx.files.openWrite(log, WriteMode::Keep, &reason);
    if (!out) {
        removeMarker(ctx, nullptr);
        report(ctx, failureText("Cannot write the log file", displayPath(log), reason) + unchangedNote());
        return Replaced::Failed;
    }
    // The last look before writing: a log the host wrote since it was read is saved again,
    // so that no line of the host is lost.
    FileStatus now = ctx.files.status(log);
    if (!now.exists || now.size != pass.logBefore.size || now.modifiedNs != pass.logBefore.modifiedNs) {
        out.reset();
        removeMarker(ctx, nullptr);
        return Replaced::LogMoved;
    }
    // The part beyond the old end goes first: when the disk is full, this fails while the
    // old text is still whole, and cutting the log back restores it exactly.
    if (auto failure = copyRange(*source, temp, *out, log, m.oldSize, m.newSize)) {
        if (out->truncate(m.oldSize) && out->sync() && out->close()) {
            removeMarker(ctx, nullptr);
            report(ctx, *failure + unchangedNote());
        } else {
            report(ctx, *failure + pendingNote(ctx));
        }
        return Replaced::Failed;
    }
    std::optional<std::string> failure =
        copyRange(*source, temp, *out, log, m.firstChange, std::min(m.oldSize, m.newSize));
    if (!failure && (!cutToNewSize(*out, m) || !out->sync() || !out->close())) {
        failure = failureText("Cannot write the log file", displayPath(log), out->error());
    }
    if (failure) {
        out.reset();
        source.reset();
        // The marker still stands: one more go from temp.dat, as the next start would make.
        std::string problem;
        if (finishPendingSave(ctx, problem)) return Replaced::Done;
        report(ctx, *failure + pendingNote(ctx));
        return Replaced::Failed;
    }
    // A marker that cannot be removed names a save that is complete; the next start sees
    // that and removes it.
    removeMarker(ctx, nullptr);
    return Replaced::Done;
}

// --- finishing a save that was cut short -----------------------------------------------

// Finishes the save the marker file records, if there is one. False, with the problem
// described, when it cannot be finished and the files were left alone.
bool finishPendingSave(Context& ctx, std::string& problem) {
    problem.clear();
    auto fail = [&problem](std::string what) {
        problem = std::move(what);
        return false;
    };
    const fs::path markerPath = ctx.appPath(kSaveMarkerFile);
    if (!ctx.files.status(markerPath).exists) return true;

    std::string reason;
    std::string text;
    {
        auto in = ctx.files.openRead(markerPath, &reason);
        if (!in) return fail("The marker file cannot be read: " + reason);
        std::vector<char> buffer(kMarkerLimit + 1);
        for (;;) {
            long long n = in->read(buffer.data(), buffer.size());
            if (n < 0) return fail("The marker file cannot be read: " + in->error());
            if (n == 0) break;
            text.append(buffer.data(), static_cast<std::size_t>(n));
            if (text.size() > kMarkerLimit) return fail("The marker file is damaged.");
        }
    }
    SaveMarker m;
    switch (parseMarker(text, m)) {
        case MarkerState::Incomplete:
            // Cut short while it was written, which is before the log is touched.
            if (!removeMarker(ctx, &reason)) return fail("The marker file cannot be removed: " + reason);
            return true;
        case MarkerState::Malformed:
            return fail("The marker file is damaged.");
        case MarkerState::Complete:
            break;
    }

    const fs::path log = ctx.appFolder / m.logname;
    const fs::path temp = ctx.appPath(kTempFile);
    FileStatus tempStatus = ctx.files.status(temp);
    std::optional<std::uint32_t> crc;
    if (tempStatus.exists && tempStatus.size == m.newSize) crc = checksumOf(ctx.files, temp, &reason);
    if (!crc || *crc != m.crc) return fail(displayPath(temp) + " no longer holds the text of that save.");

    FileStatus logStatus = ctx.files.status(log);
    if (!logStatus.exists || logStatus.isFolder) return fail("The log file " + displayPath(log) + " is missing.");
    auto logIn = ctx.files.openRead(log, &reason);
    auto tempIn = ctx.files.openRead(temp, &reason);
    if (!logIn || !tempIn) return fail("The files cannot be read: " + reason);
    const std::string unreadable = "The log file and " + displayPath(temp) + " cannot be compared.";
    auto common = firstDifference(*logIn, *tempIn, 0, std::min(logStatus.size, m.newSize));
    if (!common) return fail(unreadable);
    const std::string changedElsewhere = "The log file " + displayPath(log) + " was changed after the save stopped.";
    if (*common < m.firstChange) return fail(changedElsewhere);

    // Complete already, perhaps with lines the host appended since: only the marker is left.
    bool complete = logStatus.size >= m.newSize && *common == m.newSize;
    if (!complete) {
        // Ours: the old size (nothing, or only bytes before the old end, written yet), or a
        // size up to the new one with the new text beyond the old end.
        bool ours = logStatus.size == m.oldSize;
        if (!ours && logStatus.size > m.oldSize && logStatus.size <= m.newSize) {
            auto tail = firstDifference(*logIn, *tempIn, m.oldSize, logStatus.size);
            if (!tail) return fail(unreadable);
            ours = *tail == logStatus.size;
        }
        if (!ours) return fail(changedElsewhere);
        auto out = ctx.files.openWrite(log, WriteMode::Keep, &reason);
        if (!out) return fail(failureText("Cannot write the log file", displayPath(log), reason));
        if (auto failure = copyRange(*tempIn, temp, *out, log, m.firstChange, m.newSize)) return fail(*failure);
        if (!cutToNewSize(*out, m) || !out->sync() || !out->close()) {
            return fail(failureText("Cannot write the log file", displayPath(log), out->error()));
        }
    }
    if (!removeMarker(ctx, &reason)) return fail("The marker file cannot be removed: " + reason);
    return true;
}

std::string unfinishedText(Context& ctx, const std::string& problem) {
    std::string text = "A save that was cut short could not be finished.\n" + problem + "\n";
    text += "The marker file still records the save, and " + displayPath(ctx.appPath(kTempFile)) +
            " holds the text it was writing. Check the log file, then delete the marker file.\n";
    text += "Marker file: " + displayPath(ctx.appPath(kSaveMarkerFile));
    return text;
}

void clearAfterSave(Context& ctx) {
    Clear_Display(ctx);
    ctx.win.ListSel.clear();
    ctx.win.inputfield.text.clear();
}

}  // namespace

void Save_QSL_Marks(Context& ctx) {
    if (ctx.state.rowcount == 0) {
        Clear_Display(ctx);
        Error_Display(ctx);
        ctx.win.ListSel.clear();
        ctx.win.inputfield.text.clear();
        return;
    }
    // Today's date at this moment: a program started before midnight stamps the new day.
    Make_Date_Stamp(ctx);
    // temp.dat may be the only full copy of an unfinished save's text: finish that first.
    std::string problem;
    if (!finishPendingSave(ctx, problem)) {
        report(ctx, unfinishedText(ctx, problem) + "\nNothing was saved.");
        return;
    }
    const std::vector<Target> targets = tickedRows(ctx);
    // Failures keep the ticks and the display, so the operator can save again; Clear_Display
    // removes the ticks once the log holds the stamps.
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        Pass pass = copyLogToTemp(ctx, targets);
        if (pass.outcome == Pass::Outcome::Stopped) {
            report(ctx, pass.message);
            return;
        }
        if (!pass.logChanges) {
            clearAfterSave(ctx);
            return;
        }
        if (!pass.logBefore.exists || pass.marker.oldSize != pass.logBefore.size) continue;  // written while read
        switch (replaceLogFromTemp(ctx, pass)) {
            case Replaced::Done:
                clearAfterSave(ctx);
                return;
            case Replaced::Failed:
                return;
            case Replaced::LogMoved:
                break;
        }
    }
    report(ctx, "The log file kept changing while Pelmar saved it; nothing was saved. Please save again.\n" +
                    displayPath(ctx.logPath()));
}

void Error_Display(Context& ctx) { ctx.messages.information(kNothingToSave, kErrorTitle); }

void Finish_Interrupted_Save(Context& ctx) {
    std::string problem;
    if (!finishPendingSave(ctx, problem)) report(ctx, unfinishedText(ctx, problem));
}

}  // namespace pelmar
