#include "logfiles/engine/SaveEngine.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>

#include "core/LogLine.h"
#include "core/Messages.h"
#include "core/Names.h"
#include "logfiles/engine/Crc32.h"
#include "logfiles/engine/Crc32c.h"
#include "logfiles/engine/OpenAnew.h"
#include "logfiles/engine/SaveMarker.h"

namespace pelmar {

namespace {

// How often a save starts again because another program changed the log under it.
constexpr int kAttempts = 5;
constexpr std::size_t kBlock = 1 << 20;
constexpr std::size_t kMarkerLimit = 1 << 16;
// How long a save, or a start, waits for another window's save to end; and how long a
// shortening save goes on carrying the lines of a host that appends all the time.
constexpr auto kLockWait = std::chrono::milliseconds(5000);
constexpr int kMinCarryRounds = 3;

// The files one save or finishing works on.
struct SavePaths {
    fs::path folder;
    fs::path log;
    fs::path temp;
    fs::path marker;
    fs::path lock;
};

SavePaths pathsFor(const fs::path& folder, const std::string& logname) {
    return {folder, folder / pathOfName(logname), pathBelow(folder, kTempFile), pathBelow(folder, kSaveMarkerFile),
            pathBelow(folder, kSaveLockFile)};
}

SaveFailure failure(SaveProblem what, const fs::path& path = {}, std::string reason = {}) {
    return {what, path, std::move(reason), 0, LogChange::None};
}

SaveFailure lineChanged(const SavePaths& p, std::int64_t line) {
    SaveFailure why = failure(SaveProblem::LineChanged, p.log);
    why.line = line;
    return why;
}

// Two statuses that name different files; false where either cannot tell.
bool differentFiles(const FileStatus& a, const FileStatus& b) {
    return a.exists && b.exists && a.file != 0 && b.file != 0 && (a.device != b.device || a.file != b.file);
}

// --- the lock -------------------------------------------------------------------------------

SaveLock lockFolder(Files& files, const SavePaths& p) {
    std::string reason;
    LockAttempt attempt = files.lock(p.lock, kLockWait, &reason);
    if (attempt.lock) return {std::move(attempt.lock), {}};
    if (attempt.busy) return {nullptr, failure(SaveProblem::SaveBusy, p.lock, attempt.holder)};
    return {nullptr, failure(SaveProblem::CannotWriteFile, p.lock, reason)};
}

// --- reading ranges -------------------------------------------------------------------------

// Hands bytes [from, to) of the file to `take` in blocks; false when they cannot all be
// read (the reason in *reason) or `take` says stop.
bool readRange(InputFile& in, std::uint64_t from, std::uint64_t to, std::string* reason,
               const std::function<bool(std::string_view)>& take) {
    if (from >= to) return true;
    if (!in.seek(from)) {
        if (reason) *reason = in.error();
        return false;
    }
    std::vector<char> buffer(static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, to - from)));
    for (std::uint64_t left = to - from; left > 0;) {
        long long n = in.read(buffer.data(), static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), left)));
        if (n <= 0) {
            if (reason) *reason = n < 0 ? in.error() : std::string(kShorterThanWritten);
            return false;
        }
        if (!take(std::string_view(buffer.data(), static_cast<std::size_t>(n)))) return false;
        left -= static_cast<std::uint64_t>(n);
    }
    return true;
}

std::optional<std::uint32_t> crcOfRange(InputFile& in, std::uint64_t from, std::uint64_t to, std::string* reason) {
    Crc32c crc;
    if (!readRange(in, from, to, reason, [&](std::string_view b) { return crc.update(b), true; })) return std::nullopt;
    return crc.value();
}

// --- the log and temp.dat -------------------------------------------------------------------

// The log, opened once to read, once to write in place and once to append; never created.
struct LogHandles {
    std::unique_ptr<InputFile> read;
    std::unique_ptr<OutputFile> write;
    std::unique_ptr<OutputFile> append;
};

std::optional<SaveFailure> openLog(Files& files, const SavePaths& p, LogHandles& h) {
    std::string reason;
    h.read = files.openRead(p.log, &reason);
    if (!h.read) return failure(SaveProblem::CannotReadLog, p.log, reason);
    h.write = files.openWrite(p.log, WriteMode::Keep, &reason);
    if (h.write) h.append = files.openWrite(p.log, WriteMode::Append, &reason);
    if (!h.write || !h.append) return failure(SaveProblem::CannotWriteLog, p.log, reason);
    return std::nullopt;
}

// Some other file took the log's place between the opens.
bool handlesDisagree(const LogHandles& h) {
    const FileStatus r = h.read->status();
    return differentFiles(r, h.write->status()) || differentFiles(r, h.append->status());
}

// "temp.dat" as a save writes it: created when the first change is seen, written through a
// large buffer, its checksum taken on the way.
class NewText {
public:
    NewText(Files& files, const SavePaths& p) : files_(files), p_(p) {}

    bool open(std::string* reason) {
        out_ = openAnew(files_, p_.log, p_.temp, reason);
        buffer_.resize(kBlock);
        return out_ != nullptr;
    }
    bool opened() const { return out_ != nullptr; }
    bool add(std::string_view bytes) {
        if (!ok_) return false;
        if (used_ + bytes.size() > buffer_.size()) {
            if (!flush()) return false;
            if (bytes.size() >= buffer_.size()) return put(bytes);
        }
        std::memcpy(buffer_.data() + used_, bytes.data(), bytes.size());
        used_ += bytes.size();
        return true;
    }
    bool finish() { return flush() && out_->sync() && out_->close(); }
    // After a failure: the partial file would only fill the disk.
    void discard() {
        out_.reset();
        files_.removeFile(p_.temp, nullptr);
    }
    std::string error() const { return out_ ? out_->error() : std::string(); }
    std::uint64_t size() const { return size_ + used_; }
    std::uint32_t crc() const { return crc_.value(); }

private:
    bool flush() {
        bool ok = put(std::string_view(buffer_.data(), used_));
        used_ = 0;
        return ok;
    }
    bool put(std::string_view bytes) {
        crc_.update(bytes);
        size_ += bytes.size();
        ok_ = ok_ && out_->write(bytes.data(), bytes.size());
        return ok_;
    }

    Files& files_;
    const SavePaths& p_;
    std::unique_ptr<OutputFile> out_;
    std::vector<char> buffer_;
    std::size_t used_ = 0;
    std::uint64_t size_ = 0;
    Crc32c crc_;
    bool ok_ = true;
};

// How the text a pass read ends: what decides whether bytes appended to it keep its lines.
enum class Ending { None, CrLf, Cr };

struct Pass {
    bool read = false;  // read to the end; temp.dat written and flushed when there is a change
    SaveFailure stop;   // why the pass stopped
    FileStatus before;  // the log as the pass found it
    SaveMarker marker;  // when there is a change
    bool changes = false;
    std::uint32_t oldCrc = 0;  // of the bytes read
    Ending ending = Ending::None;
    std::optional<std::int64_t> lineAfterLast;
    std::vector<ChangedLine> changed;
};

// Reads the whole log, checks the edits' lines (sorted by line, one edit a line) and writes
// the new text from the first line that changes into temp.dat. A line changes when an edit
// changes it or, unless line ends are kept, when it does not end in CR LF.
Pass readPass(Files& files, const SavePaths& p, const std::string& logname, InputFile& log,
              const std::vector<LineEdit>& edits, LineEnds ends) {
    Pass pass;
    pass.before = log.status();
    NewText text(files, p);
    auto stop = [&](SaveFailure why) {
        if (text.opened()) text.discard();
        pass.stop = std::move(why);
        return false;
    };

    std::vector<char> buf(kBlock);
    std::size_t end = 0;     // bytes in buf
    std::uint64_t base = 0;  // where buf[0] lies in the file
    bool eof = false;
    Crc32c oldCrc;
    std::size_t crcDone = 0;   // buf[0, crcDone) is in oldCrc
    std::size_t runStart = 0;  // once writing: buf[runStart, ...) is not yet in temp.dat
    std::size_t t = 0;
    std::int64_t lineno = 1;
    char last[2] = {0, 0};

    // Line lineno is buf[ls, le), its line end up to next.
    auto line = [&](std::size_t ls, std::size_t le, std::size_t next, bool crlf) {
        const std::string_view old(buf.data() + ls, le - ls);
        const LineEdit* edit = t < edits.size() && edits[t].line == lineno ? &edits[t++] : nullptr;
        // A line that holds what the edit makes of it already needs nothing more: another
        // window, or this save before the host copied the log, made it so.
        if (edit && old != edit->holds && old != edit->becomes) return stop(lineChanged(p, lineno));
        const bool edited = edit && old != edit->becomes;
        if (edited) pass.changed.push_back({lineno, edit->holds, edit->becomes});
        ++lineno;
        if (!edited && (crlf || ends == LineEnds::Kept)) return true;
        if (!text.opened()) {
            oldCrc.update(std::string_view(buf.data() + crcDone, ls - crcDone));
            crcDone = ls;
            pass.marker.prefixCrc = oldCrc.value();
            pass.marker.firstChange = base + ls;
            std::string reason;
            if (!text.open(&reason)) return stop(failure(SaveProblem::CannotWriteFile, p.temp, reason));
            runStart = ls;
        }
        const std::string_view ending =
            ends == LineEnds::Kept ? std::string_view(buf.data() + le, next - le) : std::string_view("\r\n");
        bool ok = text.add(std::string_view(buf.data() + runStart, ls - runStart)) &&
                  text.add(edited ? std::string_view(edit->becomes) : old) && text.add(ending);
        runStart = next;
        return ok || stop(failure(SaveProblem::CannotWriteFile, p.temp, text.error()));
    };

    std::size_t ls = 0;  // where the current line begins in buf
    for (;;) {
        for (;;) {
            const void* found = std::memchr(buf.data() + ls, '\r', end - ls);
            if (!found) break;
            const std::size_t cr = static_cast<std::size_t>(static_cast<const char*>(found) - buf.data());
            if (cr + 1 == end && !eof) break;  // CR LF or CR alone: the next byte tells
            const bool crlf = cr + 1 < end && buf[cr + 1] == '\n';
            const std::size_t next = cr + (crlf ? 2 : 1);
            if (!line(ls, cr, next, crlf)) return pass;
            ls = next;
        }
        if (eof) {
            if (ls < end && !line(ls, end, end, false)) return pass;  // the last line, without an ending
            break;
        }
        // Hand on what lies before the current line, and keep the line for the next block.
        oldCrc.update(std::string_view(buf.data() + crcDone, ls - crcDone));
        if (text.opened() && !text.add(std::string_view(buf.data() + runStart, ls - runStart))) {
            stop(failure(SaveProblem::CannotWriteFile, p.temp, text.error()));
            return pass;
        }
        const std::size_t keep = end - ls;
        if (keep == buf.size()) buf.resize(buf.size() * 2);  // one line as long as the buffer
        std::memmove(buf.data(), buf.data() + ls, keep);
        base += ls;
        end = keep;
        ls = crcDone = runStart = 0;
        long long n = log.read(buf.data() + end, buf.size() - end);
        if (n < 0) {
            stop(failure(SaveProblem::CannotReadLog, p.log, log.error()));
            return pass;
        }
        if (n == 0) {
            eof = true;
            continue;
        }
        end += static_cast<std::size_t>(n);
        last[0] = end >= 2 ? buf[end - 2] : last[1];
        last[1] = buf[end - 1];
    }
    oldCrc.update(std::string_view(buf.data() + crcDone, end - crcDone));
    const std::uint64_t oldSize = base + end;
    pass.lineAfterLast = lineno;
    if (t < edits.size()) {
        stop(lineChanged(p, edits[t].line));
        return pass;
    }
    if (text.opened() && (!text.add(std::string_view(buf.data() + runStart, end - runStart)) || !text.finish())) {
        stop(failure(SaveProblem::CannotWriteFile, p.temp, text.error()));
        return pass;
    }
    pass.read = true;
    pass.oldCrc = oldCrc.value();
    if (oldSize > 0 && last[1] == '\r') pass.ending = Ending::Cr;
    if (oldSize >= 2 && last[0] == '\r' && last[1] == '\n') pass.ending = Ending::CrLf;
    pass.changes = text.opened();
    if (pass.changes) {
        SaveMarker& m = pass.marker;
        m.logname = logname;
        m.oldSize = oldSize;
        m.newSize = m.firstChange + text.size();
        m.tempCrc = text.crc();
        if (m.newSize < m.oldSize) m.version = 3;
    }
    return pass;
}

// --- the marker -----------------------------------------------------------------------------

bool writeSaveMarker(Files& files, const SavePaths& p, SaveMarker& marker, std::string* reason) {
    auto out = openAnew(files, p.log, p.marker, reason);
    if (!out) return false;
    const std::string text = formatMarker(marker);
    if (!out->write(text.data(), text.size()) || !out->sync() || !out->close()) {
        if (reason) *reason = out->error();
        return false;
    }
    marker.wholeLength = text.size();
    return files.syncFolder(p.folder, reason);
}

// A part goes right behind the marker's last whole part, over one a crash may have cut short;
// flushed.
bool addMarkerPart(Files& files, const SavePaths& p, SaveMarker& marker, const std::string& part, std::string* reason) {
    auto out = files.openWrite(p.marker, WriteMode::Own, reason);
    if (!out) return false;
    if (!out->truncate(marker.wholeLength) || !out->seek(marker.wholeLength) || !out->write(part.data(), part.size()) ||
        !out->sync() || !out->close()) {
        if (reason) *reason = out->error();
        return false;
    }
    marker.wholeLength += part.size();
    return true;
}

// Once the log is flushed the marker is no longer needed, and a marker that survives its
// removal names a log that is already complete: it need not reach the disk at once.
bool removeSaveMarker(Files& files, const SavePaths& p, std::string* reason) {
    return files.removeFile(p.marker, reason);
}

// --- finishing from the marker --------------------------------------------------------------

enum class Finish {
    Done,        // the log holds the new text and every host byte; the marker is gone
    Replaced,    // the path led to another file once the log was written: the marker is gone
    Unfinished,  // nothing was written, or what was written is taken back; files are left alone
    Pending,     // the log may be torn; the marker stands
    Disturbed,   // written, but another program wrote into it or cut it meanwhile; the marker stands
};

struct Finished {
    Finish how = Finish::Done;
    SaveFailure why;
    bool blocks = false;  // when Unfinished: the log may hold bytes this save wrote
};

Finished unfinishedFinish(SaveFailure why, bool blocks) { return {Finish::Unfinished, std::move(why), blocks}; }

// Counts the zero bytes in [from, to) of the log, and where the last of the first `wanted`
// of them ends.
struct Zeros {
    std::uint64_t count = 0;
    std::uint64_t endOfWanted = 0;
};

std::optional<Zeros> countZeros(InputFile& log, std::uint64_t from, std::uint64_t to, std::uint64_t wanted,
                                std::string* reason) {
    Zeros z;
    std::uint64_t at = from;
    bool ok = readRange(log, from, to, reason, [&](std::string_view b) {
        for (char c : b) {
            ++at;
            if (c == '\0' && ++z.count == wanted) z.endOfWanted = at;
        }
        return true;
    });
    if (!ok) return std::nullopt;
    return z;
}

// Appends `count` zero bytes to the log.
bool appendZeros(OutputFile& append, std::uint64_t count) {
    const std::vector<char> zeros(static_cast<std::size_t>(std::min<std::uint64_t>(count, kBlock)), '\0');
    for (std::uint64_t left = count; left > 0;) {
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(left, zeros.size()));
        if (!append.write(zeros.data(), n)) return false;
        left -= n;
    }
    return true;
}

// Whether the g bytes at S0 are the reservation, partly written over with the new text's
// last g bytes (X) from its start on: the rewrite may have begun.
std::optional<bool> rewriteBegun(InputFile& log, InputFile& temp, const SaveMarker& m, std::uint64_t logSize,
                                 std::string* reason) {
    const std::uint64_t g = m.newSize - m.oldSize;
    if (logSize < m.newSize) return false;
    std::string x, here;
    x.reserve(static_cast<std::size_t>(g));
    here.reserve(static_cast<std::size_t>(g));
    if (!readRange(temp, m.tempNewText() - g, m.tempNewText(), reason,
                   [&](std::string_view b) { return x += b, true; }) ||
        !readRange(log, m.oldSize, m.newSize, reason, [&](std::string_view b) { return here += b, true; })) {
        return std::nullopt;
    }
    std::size_t i = 0;
    while (i < here.size() && here[i] == x[i]) ++i;
    return std::all_of(here.begin() + static_cast<std::ptrdiff_t>(i), here.end(), [](char c) { return c == '\0'; });
}

// Copies the host's bytes of [S0, end) (all but the zeros) behind the new text in temp.dat,
// flushed, and records them in the marker's second part.
std::optional<SaveFailure> moveHostBytes(Files& files, const SavePaths& p, SaveMarker& m, InputFile& log,
                                         std::uint64_t end) {
    std::string reason;
    auto out = files.openWrite(p.temp, WriteMode::Own, &reason);
    if (!out) return failure(SaveProblem::CannotWriteFile, p.temp, reason);
    if (!out->truncate(m.tempNewText()) || !out->seek(m.tempNewText())) {
        return failure(SaveProblem::CannotWriteFile, p.temp, out->error());
    }
    Crc32c crc;
    std::uint64_t count = 0;
    bool written = true;
    std::string host;
    bool read = readRange(log, m.oldSize, end, &reason, [&](std::string_view b) {
        host.clear();
        for (char c : b) {
            if (c != '\0') host += c;
        }
        crc.update(host);
        count += host.size();
        written = out->write(host.data(), host.size());
        return written;
    });
    if (!written || !out->sync() || !out->close()) return failure(SaveProblem::CannotWriteFile, p.temp, out->error());
    if (!read) return failure(SaveProblem::CannotReadLog, p.log, reason);
    // Zero bytes in the host's lines would have been taken for the reservation's.
    if (m.oldSize + (m.newSize - m.oldSize) + count != end) return failure(SaveProblem::LogChangedSince, p.log);
    m.hasHostBytes = true;
    m.hostBytes = count;
    m.hostCrc = crc.value();
    if (!addMarkerPart(files, p, m, formatHostBytes(count, m.hostCrc), &reason)) {
        return failure(SaveProblem::CannotWriteFile, p.marker, reason);
    }
    return std::nullopt;
}

// temp.dat is the text the marker records, and holds the host bytes its second part names.
bool tempIsTheSave(InputFile& temp, const SaveMarker& m) {
    const FileStatus st = temp.status();
    const std::uint64_t size = m.tempNewText() + m.hostBytes;
    if (st.exists && st.size < size) return false;
    auto text = crcOfRange(temp, 0, m.tempNewText(), nullptr);
    if (!text || *text != m.tempCrc) return false;
    if (!m.hasHostBytes) return true;
    auto host = crcOfRange(temp, m.tempNewText(), size, nullptr);
    return host && *host == m.hostCrc;
}

// What was written went to a file that no longer stands at the log's path: the marker goes, and
// a save starts again on the file that does.
Finished replacedMeanwhile(Files& files, const SavePaths& p) {
    removeSaveMarker(files, p, nullptr);
    SaveFailure why = failure(SaveProblem::LogKeptChanging, p.log);
    why.change = LogChange::Replaced;
    return {Finish::Replaced, why, false};
}

// Writes temp.dat's bytes over the log's [F, end), flushes the log, and checks it. What lies
// beyond the old end goes first: it takes the zeros out of the log at once, since another
// program that copies the log meanwhile would take them along.
Finished rewriteFromTemp(Files& files, const SavePaths& p, const SaveMarker& m, LogHandles& h, InputFile& temp,
                         std::uint64_t end) {
    std::string reason;
    auto pending = [&](SaveFailure why) { return Finished{Finish::Pending, std::move(why), true}; };
    struct Part {
        std::uint64_t from, to;
        Crc32c written;
    };
    Part parts[] = {{m.oldSize, end, {}}, {m.firstChange, m.oldSize, {}}};
    for (Part& part : parts) {
        if (part.from >= part.to) continue;
        if (!h.write->seek(part.from)) return pending(failure(SaveProblem::CannotWriteLog, p.log, h.write->error()));
        bool writeFailed = false;
        bool read =
            readRange(temp, part.from - m.firstChange, part.to - m.firstChange, &reason, [&](std::string_view b) {
                part.written.update(b);
                writeFailed = !h.write->write(b.data(), b.size());
                return !writeFailed;
            });
        if (writeFailed) return pending(failure(SaveProblem::CannotWriteLog, p.log, h.write->error()));
        if (!read) return pending(failure(SaveProblem::CannotReadFile, p.temp, reason));
    }
    if (!h.write->sync()) return pending(failure(SaveProblem::CannotWriteLog, p.log, h.write->error()));

    // Whether what was written is where it belongs.
    const FileStatus atPath = files.status(p.log);
    const FileStatus writtenTo = h.write->status();
    if (!atPath.exists || differentFiles(atPath, writtenTo)) return replacedMeanwhile(files, p);
    SaveFailure disturbed = failure(SaveProblem::LogDisturbed, p.log);
    if (writtenTo.exists && writtenTo.size < end) {
        disturbed.change = LogChange::CutShort;
        return {Finish::Disturbed, disturbed, true};
    }
    for (const Part& part : parts) {
        auto back = crcOfRange(*h.read, part.from, part.to, &reason);
        if (!back || *back != part.written.value()) {
            disturbed.change = back ? LogChange::Rewritten : LogChange::CutShort;
            return {Finish::Disturbed, disturbed, true};
        }
    }
    // A marker that cannot be removed names a log that is complete: the next start writes
    // the same bytes again and removes it.
    removeSaveMarker(files, p, nullptr);
    return {Finish::Done, {}, false};
}

enum class Checks { Save, Recovery };

// Carries out the rewrite a complete marker records, from wherever it stopped. A save has
// just checked the log and its own temp.dat and appended the zeros, which end at zerosEnd;
// the next start checks everything first and finds the zeros itself.
Finished finishFromMarker(Files& files, const SavePaths& p, SaveMarker& m, LogHandles& h, Checks checks,
                          std::optional<std::uint64_t> zerosEnd = std::nullopt) {
    std::string reason;
    const std::uint64_t g = m.newSize - m.oldSize;
    auto sizeNow = [&] {
        const FileStatus now = h.read->status();
        return now.exists ? now.size : files.status(p.log).size;
    };
    const std::uint64_t size = sizeNow();
    auto changedSince = [&](bool blocks) {
        return unfinishedFinish(failure(SaveProblem::LogChangedSince, p.log), blocks);
    };
    auto unreadable = [&](const fs::path& path) {
        return unfinishedFinish(failure(SaveProblem::FilesUnreadable, path, reason), true);
    };

    auto temp = files.openRead(p.temp, &reason);
    if (!temp) return unreadable(p.temp);
    if (checks == Checks::Recovery) {
        // Cut below the first change, the log holds no byte the save wrote.
        if (size < m.firstChange) return changedSince(false);
        auto prefix = crcOfRange(*h.read, 0, m.firstChange, &reason);
        if (!prefix) return unreadable(p.log);
        if (*prefix != m.prefixCrc) return changedSince(true);
        if (!tempIsTheSave(*temp, m)) {
            // Without its text the save cannot go on; the log is still intact when it is the
            // old text, with no zero of the reservation after it.
            bool intact = false;
            if (!m.hasHostBytes && size >= m.oldSize) {
                auto old = crcOfRange(*h.read, 0, m.oldSize, nullptr);
                auto zeros = countZeros(*h.read, m.oldSize, size, g, nullptr);
                intact = old && *old == m.oldCrc && zeros && zeros->count == 0;
            }
            return unfinishedFinish(failure(SaveProblem::TempNotTheSave, p.temp), !intact);
        }
    }

    // Where the new text and the host's bytes behind it end.
    std::uint64_t end = m.newSize + m.hostBytes;
    if (m.hasHostBytes) {
        if (size < end) return changedSince(true);
        return rewriteFromTemp(files, p, m, h, *temp, end);
    }
    if (zerosEnd) {
        end = *zerosEnd;
    } else {
        auto begun = rewriteBegun(*h.read, *temp, m, size, &reason);
        if (!begun) return unfinishedFinish(failure(SaveProblem::FilesNotComparable, p.temp), true);
        if (*begun) return rewriteFromTemp(files, p, m, h, *temp, m.newSize);

        // The rewrite had not begun: the log is the old text, then the host's bytes and the
        // zeros of the reservation, perhaps not all of them yet.
        if (size < m.oldSize) return changedSince(true);
        auto zeros = countZeros(*h.read, m.oldSize, size, g, &reason);
        if (!zeros) return unreadable(p.log);
        auto old = crcOfRange(*h.read, 0, m.oldSize, &reason);
        if (!old) return unreadable(p.log);
        if (*old != m.oldCrc) return changedSince(zeros->count > 0);
        if (zeros->count > g) return changedSince(true);
        if (zeros->count < g) {
            if (!appendZeros(*h.append, g - zeros->count)) {
                return unfinishedFinish(failure(SaveProblem::CannotWriteLog, p.log, h.append->error()), true);
            }
            zeros = countZeros(*h.read, m.oldSize, sizeNow(), g, &reason);
            if (!zeros || zeros->count < g)
                return unfinishedFinish(failure(SaveProblem::FilesNotComparable, p.log), true);
        }
        end = zeros->endOfWanted;
    }
    if (end != m.newSize) {
        if (auto why = moveHostBytes(files, p, m, *h.read, end)) return unfinishedFinish(*why, true);
    }
    return rewriteFromTemp(files, p, m, h, *temp, end);
}

// --- a save that makes the log shorter ------------------------------------------------------
//
// The old text ends at S0, the new one at S1 < S0: the d = S0 - S1 bytes between are freed.
// H is every byte the host appended behind S0, in order; m.carried of them already stand
// right behind the new text, and the freed bytes behind those are zeros.

// Writes `count` zero bytes over the log from `at`.
bool writeZeros(OutputFile& log, std::uint64_t at, std::uint64_t count) {
    return count == 0 || (log.seek(at) && appendZeros(log, count));
}

// Writes temp.dat's bytes [from, to) over the log from `at`.
std::optional<SaveFailure> tempOverLog(const SavePaths& p, InputFile& temp, std::uint64_t from, std::uint64_t to,
                                       OutputFile& log, std::uint64_t at) {
    if (from >= to) return std::nullopt;
    if (!log.seek(at)) return failure(SaveProblem::CannotWriteLog, p.log, log.error());
    std::string reason;
    bool writeFailed = false;
    const bool read = readRange(temp, from, to, &reason, [&](std::string_view b) {
        writeFailed = !log.write(b.data(), b.size());
        return !writeFailed;
    });
    if (writeFailed) return failure(SaveProblem::CannotWriteLog, p.log, log.error());
    if (!read) return failure(SaveProblem::CannotReadFile, p.temp, reason);
    return std::nullopt;
}

std::optional<char> byteAt(InputFile& in, std::uint64_t at) {
    std::optional<char> byte;
    if (!readRange(in, at, at + 1, nullptr, [&](std::string_view b) { return byte = b[0], true; })) return std::nullopt;
    return byte;
}

// The new text over the log: first zeros over the freed bytes, which tell the next start that
// the rewrite has begun, then the new text from F; flushed.
std::optional<SaveFailure> writeShorterText(const SavePaths& p, const SaveMarker& m, LogHandles& h, InputFile& temp) {
    if (!writeZeros(*h.write, m.newSize, m.oldSize - m.newSize)) {
        return failure(SaveProblem::CannotWriteLog, p.log, h.write->error());
    }
    if (auto why = tempOverLog(p, temp, 0, m.tempNewText(), *h.write, m.firstChange)) return why;
    if (!h.write->sync()) return failure(SaveProblem::CannotWriteLog, p.log, h.write->error());
    return std::nullopt;
}

// The host bytes between the zeros' end and `end` go into temp.dat behind those copied before,
// flushed, and the marker records them.
std::optional<SaveFailure> copyHostBytes(Files& files, const SavePaths& p, SaveMarker& m, InputFile& log,
                                         std::uint64_t end, Crc32c& hostCrc) {
    const std::uint64_t at = m.tempNewText() + m.carried;
    std::string reason;
    auto out = files.openWrite(p.temp, WriteMode::Own, &reason);
    if (!out) return failure(SaveProblem::CannotWriteFile, p.temp, reason);
    if (!out->truncate(at) || !out->seek(at)) return failure(SaveProblem::CannotWriteFile, p.temp, out->error());
    bool written = true;
    const bool read = readRange(log, m.oldSize + m.carried, end, &reason, [&](std::string_view b) {
        hostCrc.update(b);
        written = out->write(b.data(), b.size());
        return written;
    });
    if (!written || !out->sync() || !out->close()) return failure(SaveProblem::CannotWriteFile, p.temp, out->error());
    if (!read) return failure(SaveProblem::CannotReadLog, p.log, reason);
    const std::uint64_t copied = end - m.oldSize;
    if (!addMarkerPart(files, p, m, formatHostBytes(copied, hostCrc.value()), &reason)) {
        return failure(SaveProblem::CannotWriteFile, p.marker, reason);
    }
    m.hasHostBytes = true;
    m.hostBytes = copied;
    m.hostCrc = hostCrc.value();
    return std::nullopt;
}

// The host bytes copied last are written right behind those carried before, zeros over the d
// bytes up to where they stood; the log is flushed and the marker records them carried.
std::optional<SaveFailure> carryCopied(Files& files, const SavePaths& p, SaveMarker& m, LogHandles& h,
                                       InputFile& temp) {
    const std::uint64_t text = m.tempNewText();
    if (auto why = tempOverLog(p, temp, text + m.carried, text + m.hostBytes, *h.write, m.newSize + m.carried)) {
        return why;
    }
    if (!writeZeros(*h.write, m.newSize + m.hostBytes, m.oldSize - m.newSize) || !h.write->sync()) {
        return failure(SaveProblem::CannotWriteLog, p.log, h.write->error());
    }
    std::string reason;
    if (!addMarkerPart(files, p, m, formatCarried(m.hostBytes, m.hostCrc), &reason)) {
        return failure(SaveProblem::CannotWriteFile, p.marker, reason);
    }
    m.hasCarried = true;
    m.carried = m.hostBytes;
    m.carriedCrc = m.hostCrc;
    return std::nullopt;
}

// After the cut: the path still leads to the file written, which reads back as the new text
// followed by the carried host bytes. Then the marker goes.
Finished checkShortened(Files& files, const SavePaths& p, const SaveMarker& m, LogHandles& h) {
    std::string reason;
    if (!h.write->sync()) return {Finish::Pending, failure(SaveProblem::CannotWriteLog, p.log, h.write->error()), true};
    const FileStatus atPath = files.status(p.log);
    const FileStatus writtenTo = h.write->status();
    if (!atPath.exists || differentFiles(atPath, writtenTo)) return replacedMeanwhile(files, p);
    SaveFailure disturbed = failure(SaveProblem::LogDisturbed, p.log);
    const std::uint64_t end = m.newSize + m.carried;
    auto text = writtenTo.exists && writtenTo.size < end ? std::nullopt
                                                         : crcOfRange(*h.read, m.firstChange, m.newSize, &reason);
    auto host = text ? crcOfRange(*h.read, m.newSize, end, &reason) : std::nullopt;
    if (!text || !host) {
        disturbed.change = LogChange::CutShort;
        return {Finish::Disturbed, disturbed, true};
    }
    if (*text != m.tempCrc || *host != m.carriedCrc) {
        disturbed.change = LogChange::Rewritten;
        return {Finish::Disturbed, disturbed, true};
    }
    removeSaveMarker(files, p, nullptr);
    return {Finish::Done, {}, false};
}

// Carries the host's bytes from behind the zeros to right behind the new text, a round at a
// time, until a look finds none behind the zeros; then cuts the zeros off the log's end.
Finished carryAndCut(Files& files, const SavePaths& p, SaveMarker& m, LogHandles& h, InputFile& temp) {
    auto pending = [](SaveFailure why) { return Finished{Finish::Pending, std::move(why), true}; };
    std::string reason;
    Crc32c hostCrc;
    const std::uint64_t text = m.tempNewText();
    if (!readRange(temp, text, text + m.carried, &reason,
                   [&](std::string_view b) { return hostCrc.update(b), true; })) {
        return pending(failure(SaveProblem::CannotReadFile, p.temp, reason));
    }
    const auto until = std::chrono::steady_clock::now() + kLockWait;
    for (int round = 0;; ++round) {
        const FileStatus atPath = files.status(p.log);
        const FileStatus now = h.read->status();
        if (!atPath.exists || differentFiles(atPath, now)) return replacedMeanwhile(files, p);
        const std::uint64_t end = now.exists ? now.size : atPath.size;
        const std::uint64_t zerosEnd = m.oldSize + m.carried;
        if (end < zerosEnd) {
            SaveFailure why = failure(SaveProblem::LogDisturbed, p.log);
            why.change = LogChange::CutShort;
            return {Finish::Disturbed, why, true};
        }
        if (end == zerosEnd) {
            // Right after the look: a line the host appends between the two is cut off with the
            // zeros. Nothing closes that instant but a host that waits for Pelmar.
            if (!h.write->truncate(m.newSize + m.carried)) {
                return pending(failure(SaveProblem::CannotWriteLog, p.log, h.write->error()));
            }
            return checkShortened(files, p, m, h);
        }
        if (round >= kMinCarryRounds && std::chrono::steady_clock::now() > until) {
            return pending(failure(SaveProblem::HostKeptAppending, p.log));
        }
        if (auto why = copyHostBytes(files, p, m, *h.read, end, hostCrc)) return pending(*why);
        if (auto why = carryCopied(files, p, m, h, temp)) return pending(*why);
    }
}

// Carries out a shortening save that a complete marker records, from wherever it stopped. A
// save has just checked everything and begins; the next start finds out where it stopped.
Finished shortenFromMarker(Files& files, const SavePaths& p, SaveMarker& m, LogHandles& h, Checks checks) {
    std::string reason;
    auto temp = files.openRead(p.temp, &reason);
    auto unreadable = [&](const fs::path& path) {
        return unfinishedFinish(failure(SaveProblem::FilesUnreadable, path, reason), true);
    };
    auto changedSince = [&](bool blocks) {
        return unfinishedFinish(failure(SaveProblem::LogChangedSince, p.log), blocks);
    };
    auto begin = [&]() -> Finished {
        if (auto why = writeShorterText(p, m, h, *temp)) return {Finish::Pending, *why, true};
        return carryAndCut(files, p, m, h, *temp);
    };
    auto done = [&] {
        removeSaveMarker(files, p, nullptr);
        return Finished{Finish::Done, {}, false};
    };
    if (!temp) return unreadable(p.temp);
    if (checks == Checks::Save) return begin();

    const std::uint64_t s0 = m.oldSize, s1 = m.newSize, d = s0 - s1;
    const FileStatus now = h.read->status();
    const std::uint64_t size = now.exists ? now.size : files.status(p.log).size;
    if (size < m.firstChange) return changedSince(false);
    auto prefix = crcOfRange(*h.read, 0, m.firstChange, &reason);
    if (!prefix) return unreadable(p.log);
    if (*prefix != m.prefixCrc) return changedSince(true);
    auto isOld = [&] {
        auto old = size >= s0 ? crcOfRange(*h.read, 0, s0, nullptr) : std::nullopt;
        return old && *old == m.oldCrc;
    };
    if (!tempIsTheSave(*temp, m)) {
        // Zeros go over the freed bytes first: an old text whole means nothing was written.
        return unfinishedFinish(failure(SaveProblem::TempNotTheSave, p.temp), m.hasHostBytes || !isOld());
    }
    auto newTextThere = [&] {
        auto text = size >= s1 ? crcOfRange(*h.read, m.firstChange, s1, nullptr) : std::nullopt;
        return text && *text == m.tempCrc;
    };
    // Cut: the bytes behind the new text and the carried ones, if any, are the host's, and host
    // bytes are never zero.
    auto cutAt = [&](std::uint64_t at) {
        if (size == at) return true;
        auto next = byteAt(*h.read, at);
        return next && *next != '\0';
    };
    auto zerosIn = [&](std::uint64_t from, std::uint64_t to) -> std::uint64_t {
        auto zeros = countZeros(*h.read, from, to, 0, nullptr);
        return zeros ? zeros->count : 0;
    };

    if (!m.hasHostBytes) {
        if (newTextThere() && cutAt(s1)) return done();
        // Old, or begun: the zeros over the freed bytes go first.
        if (size >= s0 && (isOld() || zerosIn(s1, s0) > 0)) return begin();
        return changedSince(true);
    }
    auto carriedThere = [&] {
        auto host = crcOfRange(*h.read, s1, s1 + m.carried, nullptr);
        return host && *host == m.carriedCrc;
    };
    if (!newTextThere() || size < s1 + m.carried || !carriedThere()) return changedSince(true);
    if (m.hasCarried && m.carried == m.hostBytes) {
        const std::uint64_t zerosAt = s1 + m.carried;
        if (cutAt(zerosAt)) return done();
        if (size >= zerosAt + d && zerosIn(zerosAt, zerosAt + d) == d) return carryAndCut(files, p, m, h, *temp);
        return changedSince(true);
    }
    // A round was under way: each byte it may have written holds what stood there before it or
    // what it writes.
    const std::uint64_t carried = m.carried, copied = m.hostBytes, text = m.tempNewText();
    if (size < s0 + copied) return changedSince(true);
    std::string host, here;
    if (!readRange(*temp, text, text + copied, &reason, [&](std::string_view b) { return host += b, true; })) {
        return unreadable(p.temp);
    }
    if (!readRange(*h.read, s1 + carried, s0 + copied, &reason, [&](std::string_view b) { return here += b, true; })) {
        return unreadable(p.log);
    }
    for (std::uint64_t at = s1 + carried; at < s0 + copied; ++at) {
        const char is = here[static_cast<std::size_t>(at - s1 - carried)];
        const char before = at < s0 + carried ? '\0' : host[static_cast<std::size_t>(at - s0)];
        const char after = at < s1 + copied ? host[static_cast<std::size_t>(at - s1)] : '\0';
        if (is != before && is != after) return changedSince(true);
    }
    if (auto why = carryCopied(files, p, m, h, *temp)) return {Finish::Pending, *why, true};
    return carryAndCut(files, p, m, h, *temp);
}

// --- an earlier Pelmar's marker -------------------------------------------------------------

// The position of the first byte in [from, to) where the two files differ, `to` when none
// does; none when one of them cannot be read that far.
std::optional<std::uint64_t> firstDifference(InputFile& a, InputFile& b, std::uint64_t from, std::uint64_t to) {
    if (from >= to) return to;
    if (!a.seek(from) || !b.seek(from)) return std::nullopt;
    std::vector<char> x(kBlock), y(kBlock);
    for (std::uint64_t at = from; at < to;) {
        auto want = static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, to - at));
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

RecoveryResult unfinished(SaveFailure why, bool blocks = true) {
    return {Recovery::Unfinished, std::move(why), blocks};
}

// Its temp.dat holds the whole new text, and it wrote the log's growth first, then the rest
// in place: the log is old, partly grown, half rewritten or complete, unless someone changed
// it since.
RecoveryResult finishOldSave(Files& files, const SavePaths& p, const SaveMarker& m) {
    std::string reason;
    FileStatus tempStatus = files.status(p.temp);
    std::optional<std::uint32_t> crc;
    if (tempStatus.exists && tempStatus.size == m.newSize) {
        auto in = files.openRead(p.temp, &reason);
        Crc32 zip;
        if (in && readRange(*in, 0, m.newSize, &reason, [&](std::string_view b) { return zip.update(b), true; })) {
            crc = zip.value();
        }
    }
    if (!crc || *crc != m.tempCrc) return unfinished(failure(SaveProblem::TempNotTheSave, p.temp));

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

    const bool complete = logStatus.size >= m.newSize && *common == m.newSize;
    if (!complete) {
        bool ours = logStatus.size == m.oldSize;
        if (!ours && logStatus.size > m.oldSize && logStatus.size <= m.newSize) {
            auto tail = firstDifference(*logIn, *tempIn, m.oldSize, logStatus.size);
            if (!tail) return unfinished(failure(SaveProblem::FilesNotComparable, p.temp));
            ours = *tail == logStatus.size;
        }
        if (!ours) return unfinished(failure(SaveProblem::LogChangedSince, p.log));
        auto out = files.openWrite(p.log, WriteMode::Keep, &reason);
        if (!out) return unfinished(failure(SaveProblem::CannotWriteLog, p.log, reason));
        bool wrote =
            out->seek(m.firstChange) && readRange(*tempIn, m.firstChange, m.newSize, &reason,
                                                  [&](std::string_view b) { return out->write(b.data(), b.size()); });
        if (!wrote || !out->sync() || !out->close()) {
            return unfinished(failure(SaveProblem::CannotWriteLog, p.log, out->error()));
        }
    }
    if (!removeSaveMarker(files, p, &reason))
        return unfinished(failure(SaveProblem::MarkerNotRemoved, p.marker, reason));
    return {Recovery::Finished, {}, false};
}

// --- finishing at the next start ------------------------------------------------------------

RecoveryResult finishPendingLocked(Files& files, const fs::path& folder) {
    const SavePaths none = pathsFor(folder, {});
    if (!files.status(none.marker).exists) return {};

    std::string reason;
    std::string text;
    {
        auto in = files.openRead(none.marker, &reason);
        if (!in) return unfinished(failure(SaveProblem::MarkerUnreadable, none.marker, reason));
        std::vector<char> buffer(kMarkerLimit + 1);
        for (;;) {
            long long n = in->read(buffer.data(), buffer.size());
            if (n < 0) return unfinished(failure(SaveProblem::MarkerUnreadable, none.marker, in->error()));
            if (n == 0) break;
            text.append(buffer.data(), static_cast<std::size_t>(n));
            if (text.size() > kMarkerLimit) return unfinished(failure(SaveProblem::MarkerDamaged, none.marker));
        }
    }
    SaveMarker m;
    switch (parseMarker(text, m)) {
        case MarkerState::Incomplete:
            // Cut short while it was written, which is before the log is touched.
            if (!removeSaveMarker(files, none, &reason)) {
                return unfinished(failure(SaveProblem::MarkerNotRemoved, none.marker, reason));
            }
            return {Recovery::MarkerDropped, {}, false};
        case MarkerState::Malformed: return unfinished(failure(SaveProblem::MarkerDamaged, none.marker));
        case MarkerState::Complete: break;
    }
    const SavePaths p = pathsFor(folder, m.logname);
    if (m.version == 1) return finishOldSave(files, p, m);

    const FileStatus logStatus = files.status(p.log);
    if (!logStatus.exists || logStatus.isFolder) return unfinished(failure(SaveProblem::LogMissing, p.log));
    LogHandles h;
    if (auto why = openLog(files, p, h)) return unfinished(*why);
    Finished done = m.shortens() ? shortenFromMarker(files, p, m, h, Checks::Recovery)
                                 : finishFromMarker(files, p, m, h, Checks::Recovery);
    switch (done.how) {
        case Finish::Done: return {Recovery::Finished, {}, false};
        case Finish::Unfinished: return unfinished(done.why, done.blocks);
        case Finish::Replaced:
        case Finish::Pending:
        case Finish::Disturbed: return unfinished(done.why, true);
    }
    return {};
}

// --- the save -------------------------------------------------------------------------------

SaveResult result(SaveOutcome outcome, SaveFailure why, std::optional<std::int64_t> lineAfterLast = std::nullopt) {
    SaveResult r;
    r.outcome = outcome;
    r.failure = std::move(why);
    r.lineAfterLast = lineAfterLast;
    return r;
}

// The last look before the log is written: how another program changed it since it was
// read, None when it is the text read with at most lines appended.
LogChange changeSinceRead(Files& files, const SavePaths& p, InputFile& log, const Pass& pass) {
    const FileStatus now = log.status();
    const FileStatus atPath = files.status(p.log);
    const std::uint64_t read = pass.marker.oldSize;
    if (!atPath.exists || differentFiles(atPath, now)) return LogChange::Replaced;
    const std::uint64_t size = now.exists ? now.size : atPath.size;
    if (size < read) return LogChange::CutShort;
    const FileStatus& before = pass.before;
    if (now.exists && before.exists && size == read && before.size == read && now.modifiedNs == before.modifiedNs) {
        return LogChange::None;
    }
    // Written since: what was read must be there still, and lines appended to it must not
    // join its last line.
    auto crc = crcOfRange(log, 0, read, nullptr);
    if (!crc || *crc != pass.oldCrc) return LogChange::Rewritten;
    if (size > read) {
        if (pass.ending == Ending::None) return LogChange::Rewritten;
        if (pass.ending == Ending::Cr) {
            char next = 0;
            bool joins =
                !readRange(log, read, read + 1, nullptr, [&](std::string_view b) { return next = b[0], true; }) ||
                next == '\n';
            if (joins) return LogChange::Rewritten;
        }
    }
    return LogChange::None;
}

// When the reservation failed part-way, takes its zeros off the log's end again; false when
// host bytes followed them, so that they had to stay. Host lines end in no zero byte.
bool takeBackZeros(LogHandles& h, const SaveMarker& m) {
    const FileStatus now = h.read->status();
    if (!now.exists) return false;
    if (now.size <= m.oldSize) return true;
    std::uint64_t lastHostByte = m.oldSize, zeros = 0, at = m.oldSize;
    bool read = readRange(*h.read, m.oldSize, now.size, nullptr, [&](std::string_view b) {
        for (char c : b) {
            ++at;
            if (c == '\0') {
                ++zeros;
            } else if (zeros > 0) {
                return false;  // zeros with host bytes behind them
            } else {
                lastHostByte = at;
            }
        }
        return true;
    });
    if (!read) return false;
    // The cut must not take a line appended since the look: look again right before it.
    return zeros == 0 || (h.read->status().size == now.size && h.write->truncate(lastHostByte));
}

SaveResult saveLocked(Files& files, const SavePaths& p, const std::string& logname, const std::vector<LineEdit>& edits,
                      LineEnds ends) {
    // temp.dat may be the only full copy of an unfinished save's text: finish that first.
    RecoveryResult pending = finishPendingLocked(files, p.folder);
    if (pending.outcome == Recovery::Unfinished) {
        if (pending.blocksSaves) return result(SaveOutcome::Blocked, pending.failure);
        // The log holds nothing of that save; the start reported it already.
        files.removeFile(p.marker, nullptr);
    }
    if (!edits.empty() && edits.front().line < 1)
        return result(SaveOutcome::Stopped, lineChanged(p, edits.front().line));

    SaveFailure lastChange;
    std::optional<std::int64_t> lineAfterLast;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        LogHandles h;
        if (auto why = openLog(files, p, h)) {
            return result(why->what == SaveProblem::CannotReadLog ? SaveOutcome::Stopped : SaveOutcome::LeftAsItWas,
                          *why, lineAfterLast);
        }
        if (handlesDisagree(h)) {
            lastChange = failure(SaveProblem::LogKeptChanging, p.log);
            lastChange.change = LogChange::Replaced;
            continue;
        }
        Pass pass = readPass(files, p, logname, *h.read, edits, ends);
        if (pass.lineAfterLast) lineAfterLast = pass.lineAfterLast;
        if (!pass.read) return result(SaveOutcome::Stopped, pass.stop, lineAfterLast);
        SaveResult saved = result(SaveOutcome::Saved, {}, lineAfterLast);
        saved.changed = std::move(pass.changed);
        if (!pass.changes) return saved;

        SaveMarker& m = pass.marker;
        m.oldCrc = pass.oldCrc;
        std::string reason;
        if (!writeSaveMarker(files, p, m, &reason)) {
            files.removeFile(p.marker, nullptr);
            files.removeFile(p.temp, nullptr);
            return result(SaveOutcome::LeftAsItWas, failure(SaveProblem::CannotWriteFile, p.marker, reason),
                          lineAfterLast);
        }
        if (LogChange change = changeSinceRead(files, p, *h.read, pass); change != LogChange::None) {
            removeSaveMarker(files, p, nullptr);
            lastChange = failure(SaveProblem::LogKeptChanging, p.log);
            lastChange.change = change;
            continue;
        }
        Finished done;
        if (m.shortens()) {
            done = shortenFromMarker(files, p, m, h, Checks::Save);
        } else {
            std::uint64_t zerosEnd = 0;
            if (!appendZeros(*h.append, m.newSize - m.oldSize)) {
                // The disk is full, most likely: take the zeros off again, and temp.dat with them.
                const SaveFailure full = failure(SaveProblem::CannotWriteLog, p.log, h.append->error());
                if (!takeBackZeros(h, m)) return result(SaveOutcome::Pending, full, lineAfterLast);
                removeSaveMarker(files, p, nullptr);
                files.removeFile(p.temp, nullptr);
                return result(SaveOutcome::LeftAsItWas, full, lineAfterLast);
            }
            // Where the zeros landed, when the system says and the log shows it; else they are
            // looked for as the next start would.
            std::optional<std::uint64_t> known;
            if (h.append->position(zerosEnd) && zerosEnd >= m.newSize) {
                auto zeros = countZeros(*h.read, zerosEnd - (m.newSize - m.oldSize), zerosEnd, 0, nullptr);
                if (zeros && zeros->count == m.newSize - m.oldSize) known = zerosEnd;
            }
            done = finishFromMarker(files, p, m, h, Checks::Save, known);
        }
        switch (done.how) {
            case Finish::Done: return saved;
            case Finish::Replaced: lastChange = done.why; continue;
            case Finish::Disturbed: return result(SaveOutcome::Pending, done.why, lineAfterLast);
            case Finish::Unfinished:
            case Finish::Pending: {
                // The marker still stands: one more go from temp.dat, as the next start would make.
                h = {};
                RecoveryResult again = finishPendingLocked(files, p.folder);
                if (again.outcome == Recovery::Finished) return saved;
                return result(SaveOutcome::Pending, done.why, lineAfterLast);
            }
        }
    }
    return result(SaveOutcome::Stopped, lastChange, lineAfterLast);
}

// Inserts the stamp after the k-th ";" when the field there is empty and another ";" follows.
void stampField(std::string& line, int k, std::string_view stamp) {
    std::size_t at = separatorPos(line, k);
    if (at != std::string::npos && at + 1 < line.size() && line[at + 1] == ';') line.insert(at + 1, stamp);
}

}  // namespace

SaveLock lockSaves(Files& files, const fs::path& folder) { return lockFolder(files, pathsFor(folder, {})); }

SaveResult rewriteLines(Files& files, const SaveLock& lock, const fs::path& folder, const std::string& logname,
                        std::vector<LineEdit> edits, LineEnds ends) {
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
    return saveLocked(files, p, logname, edits, ends);
}

SaveResult rewriteLines(Files& files, const fs::path& folder, const std::string& logname, std::vector<LineEdit> edits,
                        LineEnds ends) {
    return rewriteLines(files, lockSaves(files, folder), folder, logname, std::move(edits), ends);
}

SaveResult saveEdits(Files& files, const SaveLock& lock, const fs::path& folder, const std::string& logname,
                     const std::vector<LogEdit>& edits, std::string_view stamp) {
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
    return rewriteLines(files, lock, folder, logname, std::move(lines), LineEnds::CrLf);
}

SaveResult saveEdits(Files& files, const fs::path& folder, const std::string& logname,
                     const std::vector<LogEdit>& edits, std::string_view stamp) {
    return saveEdits(files, lockSaves(files, folder), folder, logname, edits, stamp);
}

RecoveryResult finishPendingSave(Files& files, const fs::path& folder) {
    const SavePaths p = pathsFor(folder, {});
    // Nothing to wait for: a marker that appears now belongs to another window's save.
    if (!files.status(p.marker).exists) return {};
    SaveLock locked = lockFolder(files, p);
    if (!locked.held) {
        if (locked.failure.what == SaveProblem::SaveBusy) return {Recovery::Busy, locked.failure, false};
        return unfinished(locked.failure);
    }
    return finishPendingLocked(files, folder);
}

}  // namespace pelmar
