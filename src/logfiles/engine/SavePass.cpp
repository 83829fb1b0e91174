#include "logfiles/engine/SavePass.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "logfiles/engine/OpenAnew.h"
#include "logfiles/engine/RewriteCheck.h"

namespace pelmar::saving {

namespace {

constexpr std::int64_t kNoLine = std::numeric_limits<std::int64_t>::max();

// Runs of unchanged text at least this long are summed once for the old text and the new:
// below it, summing twice costs less than joining.
constexpr std::size_t kSummedOnce = 64 * 1024;

// From buf[from, end): goes past up to `most` lines that each end in CR LF, and returns
// where the first line it leaves begins, with how many it passed in `passed`. A line that
// ends otherwise, or whose end lies beyond `end`, is left for the line by line reading.
std::size_t passCrLfLines(const char* buf, std::size_t from, std::size_t end, std::int64_t most, std::int64_t& passed) {
    std::size_t lineStart = from;
    auto crAt = [&](std::size_t cr) {
        if (cr + 1 >= end || buf[cr + 1] != '\n') return false;
        lineStart = cr + 2;
        return ++passed < most;
    };
    std::size_t at = from;
#if defined(__SSE2__)
    // Sixty-four bytes a step, their CRs as the bits of one mask.
    const __m128i cr = _mm_set1_epi8('\r');
    auto crs = [&](std::size_t i) {
        return static_cast<std::uint64_t>(static_cast<unsigned>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + i)), cr))));
    };
    for (; at + 64 <= end; at += 64) {
        std::uint64_t mask = crs(at) | crs(at + 16) << 16 | crs(at + 32) << 32 | crs(at + 48) << 48;
        for (; mask != 0; mask &= mask - 1) {
            if (!crAt(at + static_cast<std::size_t>(std::countr_zero(mask)))) return lineStart;
        }
    }
#endif
    for (; at < end; ++at) {
        if (buf[at] == '\r' && !crAt(at)) return lineStart;
    }
    return lineStart;
}

// "temp.dat" as a save writes it: created when the first change is seen, its small pieces
// gathered in a block and its long ones written as they are, its checksum taken on the way.
// The last save's temp.dat is written over, not emptied: no marker names it now, and its
// blocks are then reused instead of freed and taken again, which on ext4 makes the flush
// about half as long. The text goes behind the marker's room; the marker comes at step 5.
class NewText {
public:
    NewText(Files& files, const SavePaths& p) : files_(files), p_(p) {}

    bool open(std::string* reason) {
        created_ = !files_.status(p_.temp).exists;
        out_ = openAnew(files_, p_.log, p_.temp, reason, WriteMode::Over);
        if (!out_) return false;
        if (out_->seek(kMarkerRoom)) return true;
        if (reason) *reason = out_->error();
        discard();
        return false;
    }
    bool opened() const { return out_ != nullptr; }
    bool add(std::string_view bytes) {
        crc_.update(bytes);
        return store(bytes);
    }
    // Bytes whose CRC the caller has taken already.
    bool add(std::string_view bytes, std::uint32_t crc) {
        crc_.append(crc, bytes.size());
        return store(bytes);
    }
    // The new text is whole; the edits go behind it, with a checksum of their own. The
    // marker's first part is yet to come, and the flush with it.
    bool finish(std::string_view edits) {
        if (!flush()) return false;
        editCrc_.update(edits);
        // Cut to what was written: the earlier save's text may have been longer.
        return out_->write(edits.data(), edits.size()) && out_->truncate(kMarkerRoom + size_ + edits.size());
    }
    std::unique_ptr<OutputFile> take() { return std::move(out_); }
    bool created() const { return created_; }
    // After a failure: the partial file would only fill the disk.
    void discard() {
        out_.reset();
        files_.removeFile(p_.temp, nullptr);
    }
    std::string error() const { return out_ ? out_->error() : std::string(); }
    std::uint64_t size() const { return size_ + used_; }
    std::uint32_t crc() const { return crc_.value(); }
    std::uint32_t editCrc() const { return editCrc_.value(); }

private:
    // Pieces this long go to the file as they are: copying them would cost more than the call.
    static constexpr std::size_t kWrittenAsTheyAre = 64 * 1024;

    bool store(std::string_view bytes) {
        if (!ok_) return false;
        if (used_ + bytes.size() > buffer_.size() || bytes.size() >= kWrittenAsTheyAre) {
            if (!flush()) return false;
            if (bytes.size() >= kWrittenAsTheyAre) return put(bytes);
        }
        std::memcpy(buffer_.data() + used_, bytes.data(), bytes.size());
        used_ += bytes.size();
        return true;
    }
    bool flush() {
        if (used_ == 0) return ok_;
        bool ok = put(std::string_view(buffer_.data(), used_));
        used_ = 0;
        return ok;
    }
    bool put(std::string_view bytes) {
        size_ += bytes.size();
        ok_ = ok_ && out_->write(bytes.data(), bytes.size());
        return ok_;
    }

    Files& files_;
    const SavePaths& p_;
    std::unique_ptr<OutputFile> out_;
    Block buffer_;
    std::size_t used_ = 0;
    std::uint64_t size_ = 0;
    Crc32c crc_;
    Crc32c editCrc_;
    bool ok_ = true;
    bool created_ = false;
};

// The pass from the line start of the index's `entry` (0: the log's start), where the log
// stands.
Pass passFrom(Files& files, const SavePaths& p, const std::string& logname, InputFile& log,
              const std::vector<LineEdit>& edits, LineEnds ends, const LineIndex* index, std::size_t entry) {
    Pass pass;
    pass.before = log.status();
    pass.from = entry > 0 ? index->starts[entry] : 0;
    LineIndexBuilder lines = index ? LineIndexBuilder(*index, entry) : LineIndexBuilder();
    std::int64_t grown = 0;  // what the lines changed so far add to the text, to place the next
    NewText text(files, p);
    auto stop = [&](SaveFailure why) {
        if (text.opened()) text.discard();
        pass.stop = std::move(why);
        return false;
    };

    Block block;
    std::vector<char>& buf = block.bytes();
    std::size_t end = 0;             // bytes in buf
    std::uint64_t base = pass.from;  // where buf[0] lies in the file
    bool eof = false;
    Crc32c beforeF;            // of the text read before F
    std::size_t crcDone = 0;   // before F: buf[0, crcDone) is in beforeF
    std::size_t runStart = 0;  // once writing: buf[runStart, ...) is not yet in temp.dat
    std::size_t t = 0;
    std::int64_t lineno = index ? index->lineOf(entry) : 1;
    char last[2] = {0, 0};
    Crc32c changedCrc;  // of the old text, from F on
    EditScript script;
    std::string newLine;
    auto readOld = [&](std::size_t to) {
        if (!text.opened()) beforeF.update(std::string_view(buf.data() + crcDone, to - crcDone));
        crcDone = to;
    };
    // The unchanged bytes up to `to` go into temp.dat; they are the old text's too, so a long
    // run is summed once for both.
    auto addRun = [&](std::size_t to) {
        const std::string_view run(buf.data() + runStart, to - runStart);
        runStart = to;
        if (run.size() < kSummedOnce) {
            changedCrc.update(run);
            return text.add(run);
        }
        Crc32c once;
        once.update(run);
        changedCrc.append(once.value(), run.size());
        return text.add(run, once.value());
    };

    // Line lineno is buf[ls, le), its line end up to next.
    auto line = [&](std::size_t ls, std::size_t le, std::size_t next, bool crlf) {
        lines.begins(lineno, static_cast<std::uint64_t>(static_cast<std::int64_t>(base + ls) + grown));
        const std::string_view old(buf.data() + ls, le - ls);
        const LineEdit* edit = t < edits.size() && edits[t].line == lineno ? &edits[t++] : nullptr;
        // A line that holds what the edit makes of it already needs nothing more: another
        // window, or this save before the host copied the log, made it so.
        if (edit && old != edit->holds && old != edit->becomes) return stop(lineChanged(p, lineno));
        const bool edited = edit && old != edit->becomes;
        if (edited) pass.changed.push_back({lineno, edit->holds, edit->becomes});
        ++lineno;
        if (!edited && (crlf || ends == LineEnds::Kept)) {
            lines.ended(crlf);
            return true;
        }
        if (!text.opened()) {
            // F: the first line that changes. The bytes before it go into the read text's CRC
            // only, those from it on into the old text's too.
            readOld(ls);
            pass.marker.firstChange = base + ls;
            std::string reason;
            if (!text.open(&reason)) return stop(failure(SaveProblem::CannotWriteFile, p.temp, reason));
            runStart = ls;
        }
        const std::string_view ending =
            ends == LineEnds::Kept ? std::string_view(buf.data() + le, next - le) : std::string_view("\r\n");
        bool ok = addRun(ls);
        changedCrc.update(std::string_view(buf.data() + ls, next - ls));
        const std::uint64_t at = text.size();
        newLine.assign(edited ? std::string_view(edit->becomes) : old);
        newLine += ending;
        lines.ended(ending == "\r\n");
        grown += static_cast<std::int64_t>(newLine.size()) - static_cast<std::int64_t>(next - ls);
        ok = ok && text.add(newLine);
        script.addLine(at, std::string_view(buf.data() + ls, next - ls), newLine);
        runStart = next;
        return ok || stop(failure(SaveProblem::CannotWriteFile, p.temp, text.error()));
    };

    std::size_t ls = 0;  // where the current line begins in buf
    for (;;) {
        for (;;) {
            // Most lines end in CR LF and ask nothing of the pass but to be counted: up to the
            // next edit's line or index entry they go by in bulk.
            const std::int64_t quiet = std::min(t < edits.size() ? edits[t].line : kNoLine, lines.nextEntry());
            if (quiet > lineno) {
                std::int64_t passed = 0;
                ls = passCrLfLines(buf.data(), ls, end, quiet - lineno, passed);
                lineno += passed;
            }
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
        readOld(ls);
        if (text.opened() && !addRun(ls)) {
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
    readOld(end);
    const std::uint64_t s0 = base + end;
    pass.lineAfterLast = lineno;
    if (t < edits.size()) {
        stop(lineChanged(p, edits[t].line));
        return pass;
    }
    if (text.opened() && (!addRun(end) || !text.finish(script.bytes()))) {
        stop(failure(SaveProblem::CannotWriteFile, p.temp, text.error()));
        return pass;
    }
    pass.read = true;
    pass.readCrc = text.opened() ? Crc32c::joined(beforeF.value(), changedCrc.value(), s0 - pass.marker.firstChange)
                                 : beforeF.value();
    pass.index = lines.take();
    if (s0 > 0 && last[1] == '\r') pass.ending = Ending::Cr;
    if (s0 >= 2 && last[0] == '\r' && last[1] == '\n') pass.ending = Ending::CrLf;
    pass.changes = text.opened();
    if (pass.changes) {
        SaveMarker& m = pass.marker;
        m.logname = logname;
        m.oldSize = s0;
        m.newSize = m.firstChange + text.size();
        m.oldCrc = changedCrc.value();
        m.tempCrc = text.crc();
        m.editBytes = script.bytes().size();
        m.editCrc = text.editCrc();
        if (m.newSize < m.oldSize) m.version = 5;
        pass.tempCreated = text.created();
        pass.temp = text.take();
        // Invariant: F lies in the text read; the marker's reader refuses any other.
        assert(m.f() <= m.s0());
    }
    return pass;
}

}  // namespace

Pass readPass(Files& files, const SavePaths& p, const std::string& logname, InputFile& log,
              const std::vector<LineEdit>& edits, LineEnds ends, const LineIndex* index) {
    auto cannotRead = [&] {
        Pass pass;
        pass.stop = failure(SaveProblem::CannotReadLog, p.log, log.error());
        return pass;
    };
    const std::optional<std::size_t> entry = seekToEntry(log, index, edits.empty() ? 0 : edits.front().line);
    if (!entry) return cannotRead();
    Pass pass = passFrom(files, p, logname, log, edits, ends, index, *entry);
    // The lines there are not those the edits were made for: the log changed before them.
    if (*entry == 0 || pass.read || pass.stop.what != SaveProblem::LineChanged) return pass;
    if (!log.seek(0)) return cannotRead();
    return passFrom(files, p, logname, log, edits, ends, index, 0);
}

LogChange changeSinceRead(Files& files, const SavePaths& p, InputFile& log, const Pass& pass) {
    const FileStatus now = log.status();
    const FileStatus atPath = files.status(p.log);
    const std::uint64_t s0 = pass.marker.s0();
    if (!stillAtPath(atPath, now)) return LogChange::Replaced;
    const std::uint64_t size = now.exists ? now.size : atPath.size;
    if (size < s0) return LogChange::CutShort;
    const FileStatus& before = pass.before;
    if (now.exists && before.exists && size == s0 && before.size == s0 && now.modifiedNs == before.modifiedNs) {
        return LogChange::None;
    }
    // Written since: what was read must be there still, and lines appended to it must not
    // join its last line.
    auto crc = crcOfRange(log, pass.from, s0, nullptr);
    if (!crc || *crc != pass.readCrc) return LogChange::Rewritten;
    if (size > s0) {
        if (pass.ending == Ending::None) return LogChange::Rewritten;
        if (pass.ending == Ending::Cr) {
            auto next = byteAt(log, s0);
            if (!next || *next == '\n') return LogChange::Rewritten;
        }
    }
    return LogChange::None;
}

}  // namespace pelmar::saving
