#include "logfiles/SaveEngine.h"

#include <algorithm>

#include "core/LogLine.h"
#include "core/Messages.h"
#include "core/Names.h"
#include "logfiles/Crc32.h"
#include "logfiles/OpenAnew.h"
#include "logfiles/SaveMarker.h"
#include "platform/LineReader.h"

namespace pelmar {

namespace {

// How often a save starts again because the host wrote the log while it was being saved.
constexpr int kAttempts = 5;
constexpr std::size_t kCopyBlock = 1 << 20;
constexpr std::size_t kMarkerLimit = 1 << 16;

// The files one save or finishing works on.
struct SavePaths {
    fs::path folder;
    fs::path log;
    fs::path temp;
    fs::path marker;
};

SavePaths pathsFor(const fs::path& folder, const std::string& logname) {
    return {folder, folder / pathOfName(logname), pathBelow(folder, kTempFile), pathBelow(folder, kSaveMarkerFile)};
}

SaveFailure failure(SaveProblem what, const fs::path& path = {}, std::string reason = {}) {
    return {what, path, std::move(reason), 0};
}

// Inserts the stamp after the k-th ";" when the field there is empty and another ";" follows.
void stampField(std::string& line, int k, std::string_view stamp) {
    std::size_t at = separatorPos(line, k);
    if (at != std::string::npos && at + 1 < line.size() && line[at + 1] == ';') line.insert(at + 1, stamp);
}

// --- copying the log into temp.dat ------------------------------------------------------

struct Pass {
    bool copied = false;
    SaveFailure stop;       // why the pass stopped
    FileStatus logBefore;   // the log as the pass found it, before reading it
    SaveMarker marker;      // the log's name and size, the first change, temp.dat's size and checksum
    bool logChanges = false;
    std::optional<std::int64_t> lineAfterLast;
};

Pass stopped(SaveFailure why, std::optional<std::int64_t> lineAfterLast = std::nullopt) {
    Pass pass;
    pass.stop = std::move(why);
    pass.lineAfterLast = lineAfterLast;
    return pass;
}

Pass lineChanged(const SavePaths& p, std::int64_t line, std::optional<std::int64_t> lineAfterLast = std::nullopt) {
    SaveFailure why = failure(SaveProblem::LineChanged, p.log);
    why.line = line;
    return stopped(std::move(why), lineAfterLast);
}

// Copies every line of the log into temp.dat, stamping the edits' lines (sorted by line),
// and flushes temp.dat to the disk. The log is only read.
Pass copyLogToTemp(Files& files, const SavePaths& p, const std::string& logname, const std::vector<LogEdit>& edits,
                   std::string_view stamp) {
    if (!edits.empty() && edits.front().line < 1) return lineChanged(p, edits.front().line);

    Pass pass;
    pass.logBefore = files.status(p.log);
    std::string reason;
    auto input = files.openRead(p.log, &reason);
    if (!input) return stopped(failure(SaveProblem::CannotReadLog, p.log, reason));
    auto output = openAnew(files, p.log, p.temp, &reason);
    if (!output) return stopped(failure(SaveProblem::CannotWriteFile, p.temp, reason));

    LineReader reader(*input);
    LineWriter writer(*output);
    Crc32 crc;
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
        if (t < edits.size() && edits[t].line == lineno) {
            stamped.assign(line);
            for (; t < edits.size() && edits[t].line == lineno; ++t) {
                if (line != edits[t].shown) return lineChanged(p, lineno);
                if (edits[t].sent) stampField(stamped, 4, stamp);
                if (edits[t].received) stampField(stamped, 5, stamp);
            }
            if (stamped.size() != line.size() && !firstChange) firstChange = start;
            out = stamped;
        }
        crc.update(out);
        crc.update("\r\n");
        newSize += out.size() + 2;
        if (!writer.writeLine(out)) return stopped(failure(SaveProblem::CannotWriteFile, p.temp, output->error()));
        previousStart = start;
        previousLength = line.size();
        ++lineno;
    }
    if (reader.failed()) return stopped(failure(SaveProblem::CannotReadLog, p.log, reader.error()), lineno);
    if (t < edits.size()) return lineChanged(p, edits[t].line, lineno);
    std::uint64_t oldSize = reader.consumed();
    endingChanged(oldSize);
    if (!writer.flush() || !output->sync() || !output->close()) {
        return stopped(failure(SaveProblem::CannotWriteFile, p.temp, output->error()), lineno);
    }

    pass.copied = true;
    pass.lineAfterLast = lineno;
    pass.logChanges = firstChange.has_value();
    pass.marker = {logname, oldSize, firstChange.value_or(0), newSize, crc.value()};
    return pass;
}

// --- the marker and the in-place replacement --------------------------------------------

bool writeSaveMarker(Files& files, const SavePaths& p, const SaveMarker& marker, std::string* reason) {
    auto out = openAnew(files, p.log, p.marker, reason);
    if (!out) return false;
    std::string text = formatMarker(marker);
    if (!out->write(text.data(), text.size()) || !out->sync() || !out->close()) {
        if (reason) *reason = out->error();
        return false;
    }
    return files.syncFolder(p.folder, reason);
}

bool removeSaveMarker(Files& files, const SavePaths& p, std::string* reason) {
    return files.removeFile(p.marker, reason) && files.syncFolder(p.folder, reason);
}

// Copies bytes [from, to) of temp.dat to the same place in the log. On failure, which file
// failed and why.
std::optional<SaveFailure> copyRange(InputFile& temp, OutputFile& log, const SavePaths& p, std::uint64_t from,
                                     std::uint64_t to) {
    if (from >= to) return std::nullopt;
    if (!temp.seek(from)) return failure(SaveProblem::CannotReadFile, p.temp, temp.error());
    if (!log.seek(from)) return failure(SaveProblem::CannotWriteLog, p.log, log.error());
    std::vector<char> buffer(static_cast<std::size_t>(std::min<std::uint64_t>(kCopyBlock, to - from)));
    for (std::uint64_t left = to - from; left > 0;) {
        long long n = temp.read(buffer.data(), static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), left)));
        if (n < 0) return failure(SaveProblem::CannotReadFile, p.temp, temp.error());
        if (n == 0) return failure(SaveProblem::CannotReadFile, p.temp, std::string(kShorterThanWritten));
        if (!log.write(buffer.data(), static_cast<std::size_t>(n))) {
            return failure(SaveProblem::CannotWriteLog, p.log, log.error());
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

struct Replacement {
    Replaced how = Replaced::Done;
    SaveResult failed;  // when Failed
};

Replacement replacementFailed(SaveOutcome outcome, SaveFailure why) {
    Replacement r;
    r.how = Replaced::Failed;
    r.failed.outcome = outcome;
    r.failed.failure = std::move(why);
    return r;
}

// Writes the new text over the log, in place, from its first changed line on.
Replacement replaceLogFromTemp(Files& files, const SavePaths& p, const Pass& pass) {
    const SaveMarker& m = pass.marker;
    std::string reason;
    if (!writeSaveMarker(files, p, m, &reason)) {
        files.removeFile(p.marker, nullptr);
        return replacementFailed(SaveOutcome::LeftAsItWas, failure(SaveProblem::CannotWriteFile, p.marker, reason));
    }
    auto source = files.openRead(p.temp, &reason);
    if (!source) {
        removeSaveMarker(files, p, nullptr);
        return replacementFailed(SaveOutcome::LeftAsItWas, failure(SaveProblem::CannotReadFile, p.temp, reason));
    }
    auto out = files.openWrite(p.log, WriteMode::Keep, &reason);
    if (!out) {
        removeSaveMarker(files, p, nullptr);
        return replacementFailed(SaveOutcome::LeftAsItWas, failure(SaveProblem::CannotWriteLog, p.log, reason));
    }
    // The last look before writing: a log the host wrote since it was read is saved again,
    // so that no line of the host is lost.
    FileStatus now = files.status(p.log);
    if (!now.exists || now.size != pass.logBefore.size || now.modifiedNs != pass.logBefore.modifiedNs) {
        out.reset();
        removeSaveMarker(files, p, nullptr);
        return {Replaced::LogMoved, {}};
    }
    // The part beyond the old end goes first: when the disk is full, this fails while the
    // old text is still whole, and cutting the log back restores it exactly.
    if (auto grown = copyRange(*source, *out, p, m.oldSize, m.newSize)) {
        if (out->truncate(m.oldSize) && out->sync() && out->close()) {
            removeSaveMarker(files, p, nullptr);
            return replacementFailed(SaveOutcome::LeftAsItWas, *grown);
        }
        return replacementFailed(SaveOutcome::Pending, *grown);
    }
    std::optional<SaveFailure> rewrite = copyRange(*source, *out, p, m.firstChange, std::min(m.oldSize, m.newSize));
    if (!rewrite && (!cutToNewSize(*out, m) || !out->sync() || !out->close())) {
        rewrite = failure(SaveProblem::CannotWriteLog, p.log, out->error());
    }
    if (rewrite) {
        out.reset();
        source.reset();
        // The marker still stands: one more go from temp.dat, as the next start would make.
        if (finishPendingSave(files, p.folder).outcome != Recovery::Unfinished) return {Replaced::Done, {}};
        return replacementFailed(SaveOutcome::Pending, *rewrite);
    }
    // A marker that cannot be removed names a save that is complete; the next start sees
    // that and removes it.
    removeSaveMarker(files, p, nullptr);
    return {Replaced::Done, {}};
}

RecoveryResult unfinished(SaveFailure why) { return {Recovery::Unfinished, std::move(why)}; }

}  // namespace

SaveResult saveEdits(Files& files, const fs::path& folder, const std::string& logname,
                     const std::vector<LogEdit>& edits, std::string_view stamp) {
    const SavePaths p = pathsFor(folder, logname);
    SaveResult result;
    // temp.dat may be the only full copy of an unfinished save's text: finish that first.
    RecoveryResult pending = finishPendingSave(files, folder);
    if (pending.outcome == Recovery::Unfinished) {
        result.outcome = SaveOutcome::Blocked;
        result.failure = std::move(pending.failure);
        return result;
    }
    // Row order is kept among edits of the same line: field 5 of the first row goes in first.
    std::vector<LogEdit> sorted = edits;
    std::stable_sort(sorted.begin(), sorted.end(), [](const LogEdit& a, const LogEdit& b) { return a.line < b.line; });
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        Pass pass = copyLogToTemp(files, p, logname, sorted, stamp);
        if (pass.lineAfterLast) result.lineAfterLast = pass.lineAfterLast;
        if (!pass.copied) {
            result.outcome = SaveOutcome::Stopped;
            result.failure = std::move(pass.stop);
            return result;
        }
        if (!pass.logChanges) return result;
        if (!pass.logBefore.exists || pass.marker.oldSize != pass.logBefore.size) continue;  // written while read
        Replacement replaced = replaceLogFromTemp(files, p, pass);
        switch (replaced.how) {
            case Replaced::Done: return result;
            case Replaced::Failed:
                replaced.failed.lineAfterLast = result.lineAfterLast;
                return replaced.failed;
            case Replaced::LogMoved: break;
        }
    }
    result.outcome = SaveOutcome::Stopped;
    result.failure = failure(SaveProblem::LogKeptChanging, p.log);
    return result;
}

RecoveryResult finishPendingSave(Files& files, const fs::path& folder) {
    const fs::path markerPath = pathBelow(folder, kSaveMarkerFile);
    if (!files.status(markerPath).exists) return {};

    std::string reason;
    std::string text;
    {
        auto in = files.openRead(markerPath, &reason);
        if (!in) return unfinished(failure(SaveProblem::MarkerUnreadable, markerPath, reason));
        std::vector<char> buffer(kMarkerLimit + 1);
        for (;;) {
            long long n = in->read(buffer.data(), buffer.size());
            if (n < 0) return unfinished(failure(SaveProblem::MarkerUnreadable, markerPath, in->error()));
            if (n == 0) break;
            text.append(buffer.data(), static_cast<std::size_t>(n));
            if (text.size() > kMarkerLimit) return unfinished(failure(SaveProblem::MarkerDamaged, markerPath));
        }
    }
    SaveMarker m;
    switch (parseMarker(text, m)) {
        case MarkerState::Incomplete:
            // Cut short while it was written, which is before the log is touched.
            if (!removeSaveMarker(files, pathsFor(folder, {}), &reason)) {
                return unfinished(failure(SaveProblem::MarkerNotRemoved, markerPath, reason));
            }
            return {Recovery::MarkerDropped, {}};
        case MarkerState::Malformed: return unfinished(failure(SaveProblem::MarkerDamaged, markerPath));
        case MarkerState::Complete: break;
    }

    const SavePaths p = pathsFor(folder, m.logname);
    FileStatus tempStatus = files.status(p.temp);
    std::optional<std::uint32_t> crc;
    if (tempStatus.exists && tempStatus.size == m.newSize) crc = checksumOf(files, p.temp, &reason);
    if (!crc || *crc != m.crc) return unfinished(failure(SaveProblem::TempNotTheSave, p.temp));

    FileStatus logStatus = files.status(p.log);
    if (!logStatus.exists || logStatus.isFolder) return unfinished(failure(SaveProblem::LogMissing, p.log));
    std::string logReason, tempReason;
    auto logIn = files.openRead(p.log, &logReason);
    auto tempIn = files.openRead(p.temp, &tempReason);
    if (!tempIn) return unfinished(failure(SaveProblem::FilesUnreadable, p.temp, tempReason));
    if (!logIn) return unfinished(failure(SaveProblem::FilesUnreadable, p.log, logReason));
    auto common = firstDifference(*logIn, *tempIn, 0, std::min(logStatus.size, m.newSize));
    if (!common) return unfinished(failure(SaveProblem::FilesNotComparable, p.temp));
    if (*common < m.firstChange) return unfinished(failure(SaveProblem::LogChangedSince, p.log));

    // Complete already, perhaps with lines the host appended since: only the marker is left.
    bool complete = logStatus.size >= m.newSize && *common == m.newSize;
    if (!complete) {
        // Ours: the old size (nothing, or only bytes before the old end, written yet), or a
        // size up to the new one with the new text beyond the old end.
        bool ours = logStatus.size == m.oldSize;
        if (!ours && logStatus.size > m.oldSize && logStatus.size <= m.newSize) {
            auto tail = firstDifference(*logIn, *tempIn, m.oldSize, logStatus.size);
            if (!tail) return unfinished(failure(SaveProblem::FilesNotComparable, p.temp));
            ours = *tail == logStatus.size;
        }
        if (!ours) return unfinished(failure(SaveProblem::LogChangedSince, p.log));
        auto out = files.openWrite(p.log, WriteMode::Keep, &reason);
        if (!out) return unfinished(failure(SaveProblem::CannotWriteLog, p.log, reason));
        if (auto copyFailure = copyRange(*tempIn, *out, p, m.firstChange, m.newSize)) return unfinished(*copyFailure);
        if (!cutToNewSize(*out, m) || !out->sync() || !out->close()) {
            return unfinished(failure(SaveProblem::CannotWriteLog, p.log, out->error()));
        }
    }
    if (!removeSaveMarker(files, p, &reason)) {
        return unfinished(failure(SaveProblem::MarkerNotRemoved, markerPath, reason));
    }
    return {complete ? Recovery::AlreadyComplete : Recovery::Finished, {}};
}

}  // namespace pelmar
