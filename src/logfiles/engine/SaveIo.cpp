/*
 * Does the file work that the steps of a save and of its finishing share: naming and opening the
 * files, reading, copying and checksumming byte ranges, keeping the marker, and judging what a log
 * or temp.dat holds. Range reads go through readRange, which hands blocks to a callback that sums,
 * counts or writes them. Offsets into temp.dat count from behind the marker's room when openTemp
 * or openTempToWrite wraps the file. The marker carries state between calls: writeSaveMarker sets
 * atTempHead and wholeLength, and addMarkerPart and removeSaveMarker go by them. The builders near
 * the end turn each outcome into a Finished value.
 */
#include "logfiles/engine/SaveIo.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <thread>
#include <vector>

#include "core/Messages.h"
#include "core/Names.h"
#include "logfiles/engine/OpenAnew.h"

namespace pelmar::saving {

SavePaths pathsFor(const fs::path& folder, const std::string& logname) {
    return {folder, folder / pathOfName(logname), pathBelow(folder, kTempFile), pathBelow(folder, kSaveMarkerFile),
            pathBelow(folder, kSaveLockFile)};
}

SaveFailure failure(SaveProblem what, const fs::path& path, std::string reason) {
    SaveFailure why;
    why.what = what;
    why.path = path;
    why.reason = std::move(reason);
    return why;
}

SaveFailure failure(SaveProblem what, const fs::path& path, LogChange change) {
    SaveFailure why = failure(what, path);
    why.change = change;
    return why;
}

SaveFailure lineChanged(const SavePaths& p, std::int64_t line) {
    SaveFailure why = failure(SaveProblem::LineChanged, p.log);
    why.line = line;
    return why;
}

// A file number of 0 means the status cannot tell, so false is not proof that both are the same
// file. Device 1, file 7 against device 1, file 9 gives true; with file 0 on either side the
// answer is false whatever the devices are. The device is compared too, since file numbers are
// unique only within one device.
bool differentFiles(const FileStatus& a, const FileStatus& b) {
    return a.exists && b.exists && a.file != 0 && b.file != 0 && (a.device != b.device || a.file != b.file);
}

// A missing path gives false at once, while statuses that cannot tell count as still the same
// file.
bool stillAtPath(const FileStatus& atPath, const FileStatus& open) {
    return atPath.exists && !differentFiles(atPath, open);
}

// Fills `h` in the order read, write, append. On failure `h` keeps the handles opened so far, so
// it must not be used as a complete set unless nothing is returned.
std::optional<SaveFailure> openLog(Files& files, const SavePaths& p, LogHandles& h) {
    std::string reason;
    h.read = files.openRead(p.log, &reason);
    if (!h.read) return failure(SaveProblem::CannotReadLog, p.log, reason);
    h.write = files.openWrite(p.log, WriteMode::Keep, &reason);
    // Skipped when the write handle failed, so that `reason` still tells of that first failure.
    if (h.write) h.append = files.openWrite(p.log, WriteMode::Append, &reason);
    if (!h.write || !h.append) return failure(SaveProblem::CannotWriteLog, p.log, reason);
    return std::nullopt;
}

// Dereferences all three handles, so openLog must have succeeded before. The read handle serves as
// the reference for the other two.
bool handlesDisagree(const LogHandles& h) {
    const FileStatus r = h.read->status();
    return differentFiles(r, h.write->status()) || differentFiles(r, h.append->status());
}

// --- blocks

namespace {

// A read pass, a rewrite and the check of a rewrite hold at most a few blocks at once.
constexpr std::size_t kKeptBlocks = 4;

// One pool per thread, so taking and giving back need no lock. A Block destroyed on another thread
// than the one that made it joins that other thread's pool.
std::vector<std::vector<char>>& keptBlocks() {
    thread_local std::vector<std::vector<char>> kept = [] {
        std::vector<std::vector<char>> v;
        v.reserve(kKeptBlocks);  // giving a block back allocates nothing
        return v;
    }();
    return kept;
}

}  // namespace

// Takes the block given back last, if there is one. With an empty pool bytes_ starts with size 0,
// so the resize below both allocates and zeroes it; a kept block of the right size skips that and
// still holds old bytes.
Block::Block() {
    auto& kept = keptBlocks();
    if (!kept.empty()) {
        bytes_ = std::move(kept.back());
        kept.pop_back();
    }
    // A block grown for one long line goes back to its size.
    if (bytes_.size() != kBlock) {
        bytes_.resize(kBlock);
        bytes_.shrink_to_fit();
    }
}

// With kKeptBlocks already kept, the vector frees its memory as usual. A grown block is kept at
// its grown size until the next constructor on this thread takes it and shrinks it.
Block::~Block() {
    auto& kept = keptBlocks();
    if (kept.size() < kKeptBlocks) kept.push_back(std::move(bytes_));
}

// --- ranges of a file

bool readRange(InputFile& in, std::uint64_t from, std::uint64_t to, std::string* reason,
               const std::function<bool(std::string_view)>& take) {
    // An empty or reversed range succeeds without a seek and without calling `take`. It also keeps
    // `to - from` below from wrapping around.
    if (from >= to) return true;
    if (!in.seek(from)) {
        if (reason) *reason = in.error();
        return false;
    }
    Block buffer;
    for (std::uint64_t left = to - from; left > 0;) {
        // A read may return less than was asked for, so `left` goes down by what came. With blocks
        // of 1 MiB and full reads, a range of 2.5 MiB arrives as 1, 1 and 0.5 MiB.
        long long n = in.read(buffer.data(), static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), left)));
        // Zero means that the file ended before `to`, which counts as a failure just as a read
        // error does.
        if (n <= 0) {
            if (reason) *reason = n < 0 ? in.error() : std::string(kShorterThanWritten);
            return false;
        }
        // A stop by `take` leaves *reason untouched. A caller whose callback can fail therefore
        // keeps a flag of its own to tell this from a failed read, as tempOverLog and logIntoTemp
        // do.
        if (!take(std::string_view(buffer.data(), static_cast<std::size_t>(n)))) return false;
        left -= static_cast<std::uint64_t>(n);
    }
    return true;
}

// An empty range gives the sum of no bytes, not nothing; nothing means that the range could not be
// read whole.
std::optional<std::uint32_t> crcOfRange(InputFile& in, std::uint64_t from, std::uint64_t to, std::string* reason) {
    Crc32c crc;
    if (!readRange(in, from, to, reason, [&](std::string_view b) { return crc.update(b), true; })) return std::nullopt;
    return crc.value();
}

std::optional<char> byteAt(InputFile& in, std::uint64_t at) {
    std::optional<char> byte;
    // b[0] exists because readRange calls back only with n > 0. An `at` at or past the file's end
    // gives nothing.
    if (!readRange(in, at, at + 1, nullptr, [&](std::string_view b) { return byte = b[0], true; })) return std::nullopt;
    return byte;
}

std::optional<std::size_t> seekToEntry(InputFile& in, const LineIndex* index, std::int64_t line) {
    const std::size_t k = index ? index->before(line) : 0;
    // Returns without a seek, so the file must still stand at its start when it is handed in.
    if (k == 0) return 0;
    const std::uint64_t at = index->starts[k];
    char before[2] = {0, 0};
    // Reading the two bytes before the entry also leaves the file exactly at the entry: for a
    // start of 120 it seeks to 118, reads bytes 118 and 119, and stands at 120. A failed or short
    // read is treated like a mismatch, and the file goes back to its start.
    if (at >= 2 && in.seek(at - 2) && in.read(before, 2) == 2 && before[0] == '\r' && before[1] == '\n') return k;
    if (!in.seek(0)) return std::nullopt;
    return 0;
}

std::optional<Zeros> countZeros(InputFile& log, std::uint64_t from, std::uint64_t to, std::uint64_t wanted,
                                std::string* reason) {
    Zeros z;
    std::uint64_t at = from;
    bool ok = readRange(log, from, to, reason, [&](std::string_view b) {
        for (char c : b) {
            ++at;
            // `at` has already moved past the byte, so endOfWanted is the offset behind the zero.
            // For the bytes a, 0, b, 0, 0 from offset 100 with `wanted` 2, endOfWanted is 104 and
            // count is 3. With fewer zeros than wanted, or `wanted` 0, endOfWanted stays 0.
            if (c == '\0' && ++z.count == wanted) z.endOfWanted = at;
        }
        return true;
    });
    if (!ok) return std::nullopt;
    return z;
}

bool appendZeros(OutputFile& out, std::uint64_t count) {
    // One buffer of at most kBlock zeros is written repeatedly, so a large count does not need
    // memory of its size.
    const std::vector<char> zeros(static_cast<std::size_t>(std::min<std::uint64_t>(count, kBlock)), '\0');
    for (std::uint64_t left = count; left > 0;) {
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(left, zeros.size()));
        if (!out.write(zeros.data(), n)) return false;
        left -= n;
    }
    return true;
}

// A count of 0 succeeds without moving the file's position.
bool writeZeros(OutputFile& log, std::uint64_t at, std::uint64_t count) {
    return count == 0 || (log.seek(at) && appendZeros(log, count));
}

// Does not flush the log; that is left to the caller. `written` takes in a block before its write
// is tried, so after a failure it may cover bytes that never reached the log.
std::optional<SaveFailure> tempOverLog(const SavePaths& p, InputFile& temp, std::uint64_t from, std::uint64_t to,
                                       OutputFile& log, std::uint64_t at, Crc32c* written) {
    if (from >= to) return std::nullopt;
    if (!log.seek(at)) return failure(SaveProblem::CannotWriteLog, p.log, log.error());
    std::string reason;
    bool writeFailed = false;
    const bool read = readRange(temp, from, to, &reason, [&](std::string_view b) {
        if (written) written->update(b);
        writeFailed = !log.write(b.data(), b.size());
        return !writeFailed;
    });
    // Asked before `read`, because a failed write also makes readRange return false and would
    // otherwise be reported as a problem with temp.dat.
    if (writeFailed) return failure(SaveProblem::CannotWriteLog, p.log, log.error());
    if (!read) return failure(SaveProblem::CannotReadFile, p.temp, reason);
    return std::nullopt;
}

// `crc` and `count` are carried on from the values passed in, not reset, so several calls can
// build one running sum. With dropZeros they cover just the bytes kept: a, b, 0, 0, c adds 3 to
// `count`. After a failure they may include bytes that were not written.
std::optional<SaveFailure> logIntoTemp(Files& files, const SavePaths& p, const SaveMarker& m, InputFile& log,
                                       std::uint64_t from, std::uint64_t to, std::uint64_t at, bool dropZeros,
                                       Crc32c& crc, std::uint64_t& count) {
    std::string reason;
    auto out = openTempToWrite(files, p, m, &reason);
    if (!out) return failure(SaveProblem::CannotWriteFile, p.temp, reason);
    // Cutting at `at` first removes whatever an earlier copy left behind that offset, so that
    // nothing stale follows the new bytes.
    if (!out->truncate(at) || !out->seek(at)) return failure(SaveProblem::CannotWriteFile, p.temp, out->error());
    bool written = true;
    std::string kept;
    const bool read = readRange(log, from, to, &reason, [&](std::string_view b) {
        if (dropZeros) {
            kept.clear();
            for (char c : b) {
                if (c != '\0') kept += c;
            }
            b = kept;
        }
        crc.update(b);
        count += b.size();
        written = out->write(b.data(), b.size());
        return written;
    });
    // A failed write shows here before `read` is looked at, since it also stops readRange. When
    // the log could not be read to the end, what was copied is still flushed and closed before
    // that is reported.
    if (!written || !out->sync() || !out->close()) return failure(SaveProblem::CannotWriteFile, p.temp, out->error());
    if (!read) return failure(SaveProblem::CannotReadLog, p.log, reason);
    return std::nullopt;
}

// --- temp.dat

namespace {

// A file seen from `base` on: what lies before it is the marker's room.
class InputBehind : public InputFile {
public:
    // Does not move the file: until the first seek, reads begin at the file's real start, in the
    // marker's room. readRange seeks before it reads.
    InputBehind(std::unique_ptr<InputFile> file, std::uint64_t base) : file_(std::move(file)), base_(base) {}
    long long read(char* buffer, std::size_t size) override { return file_->read(buffer, size); }
    bool seek(std::uint64_t offset) override { return file_->seek(base_ + offset); }
    std::string error() const override { return file_->error(); }
    FileStatus status() override {
        FileStatus st = file_->status();
        // Kept from wrapping around when the file is shorter than the room: 10 bytes with a base
        // of 4096 count as size 0.
        st.size = st.size > base_ ? st.size - base_ : 0;
        return st;
    }

private:
    std::unique_ptr<InputFile> file_;
    std::uint64_t base_;
};

// The writing counterpart: truncate(0) cuts right behind the room and leaves the marker standing.
// Writes need a seek first, as the constructor does not move the file. sync acts on the whole
// file, the room included.
class OutputBehind : public OutputFile {
public:
    OutputBehind(std::unique_ptr<OutputFile> file, std::uint64_t base) : file_(std::move(file)), base_(base) {}
    bool write(const char* data, std::size_t size) override { return file_->write(data, size); }
    bool seek(std::uint64_t offset) override { return file_->seek(base_ + offset); }
    bool truncate(std::uint64_t size) override { return file_->truncate(base_ + size); }
    bool sync() override { return file_->sync(); }
    bool close() override { return file_->close(); }
    std::string error() const override { return file_->error(); }

private:
    std::unique_ptr<OutputFile> file_;
    std::uint64_t base_;
};

}  // namespace

std::unique_ptr<InputFile> openTemp(Files& files, const SavePaths& p, const SaveMarker& m, std::string* reason) {
    auto in = files.openRead(p.temp, reason);
    // A failed open is handed on as null and must not be wrapped, since the wrapper dereferences
    // its file on each call.
    if (!in || m.tempBase() == 0) return in;
    return std::make_unique<InputBehind>(std::move(in), m.tempBase());
}

std::unique_ptr<OutputFile> openTempToWrite(Files& files, const SavePaths& p, const SaveMarker& m,
                                            std::string* reason) {
    auto out = files.openWrite(p.temp, WriteMode::Own, reason);
    if (!out || m.tempBase() == 0) return out;
    return std::make_unique<OutputBehind>(std::move(out), m.tempBase());
}

// --- the marker

bool writeSaveMarker(Files& files, const SavePaths& p, SaveMarker& marker, OutputFile& temp, bool tempCreated,
                     std::string* reason) {
    // From here on markerPath, addMarkerPart and removeSaveMarker look for this marker in
    // temp.dat, even if a write below fails.
    marker.atTempHead = true;
    const std::string text = formatMarker(marker);
    // Invariant: a first part is at most kFirstPartMost bytes (a name of at most 255 bytes).
    assert(text.size() <= kFirstPartMost);
    // Zeros first, then the part over them: a crash in either write leaves no marker or one
    // cut short, never a piece of it before bytes that were there.
    const std::string zeros(text.size() + kRecordMost, '\0');
    // `temp` has to be the plain file, because seek(0) on an OutputBehind would land behind the
    // room. A text of 300 bytes goes over 348 zeros, so 48 zeros remain to end it for
    // markerAtHead. The file is closed on success, and `temp` is then used up.
    if (!temp.seek(0) || !temp.write(zeros.data(), zeros.size()) || !temp.seek(0) ||
        !temp.write(text.data(), text.size()) || !temp.sync() || !temp.close()) {
        if (reason) *reason = temp.error();
        return false;
    }
    // Set once the text is flushed, so that the next addMarkerPart begins right behind it.
    marker.wholeLength = text.size();
    // A newly created file also needs its folder entry flushed to survive a power cut. If that
    // fails the result is false although the marker is already written.
    return !tempCreated || files.syncFolder(p.folder, reason);
}

bool addMarkerPart(Files& files, const SavePaths& p, SaveMarker& marker, const std::string& part, std::string* reason) {
    // At the head, zeros behind the part end the marker and write over a part cut short
    // there; an earlier Pelmar's marker file is cut to its whole parts instead.
    const bool head = marker.atTempHead;
    auto out = files.openWrite(markerPath(p, marker), WriteMode::Own, reason);
    if (!out) return false;
    const std::string bytes = head ? part + std::string(kRecordMost, '\0') : part;
    // Starts at wholeLength, not at the file's end, so a part that failed earlier is written over.
    // At the head, with wholeLength 300 and a part of 40 bytes, 88 bytes go to offset 300 and the
    // next part begins at 340, over the zeros.
    if ((!head && !out->truncate(marker.wholeLength)) || !out->seek(marker.wholeLength) ||
        !out->write(bytes.data(), bytes.size()) || !out->sync() || !out->close()) {
        if (reason) *reason = out->error();
        return false;
    }
    // Moves on by the part without its zeros, and not at all after a failure, so the same call can
    // be made again.
    marker.wholeLength += part.size();
    return true;
}

bool removeSaveMarker(Files& files, const SavePaths& p, const SaveMarker& m, std::string* reason) {
    if (!m.atTempHead) return files.removeFile(p.marker, reason);
    // A zero at the head ends the text there before it begins; the next first part goes over
    // zeros of its own.
    auto out = files.openWrite(p.temp, WriteMode::Own, reason);
    if (!out) return false;
    const char zero = '\0';
    // The fresh handle stands at offset 0, so no seek is needed. The rest of the old text stays in
    // place, but markerAtHead stops at this zero and returns an empty text.
    if (!out->write(&zero, 1) || !out->close()) {
        if (reason) *reason = out->error();
        return false;
    }
    return true;
}

const fs::path& markerPath(const SavePaths& p, const SaveMarker& m) { return m.atTempHead ? p.temp : p.marker; }

std::optional<std::string> markerAtHead(Files& files, const SavePaths& p, std::string* reason) {
    const FileStatus st = files.status(p.temp);
    // No file, or a folder in its place, means no marker rather than a failure to read one.
    if (!st.exists || st.isFolder) return std::string();
    auto in = files.openRead(p.temp, reason);
    if (!in) return std::nullopt;
    std::string text;
    char buffer[4096];
    while (text.size() < kMarkerLimit) {
        const long long n = in->read(
            buffer, static_cast<std::size_t>(std::min<std::size_t>(sizeof buffer, kMarkerLimit - text.size())));
        if (n < 0) {
            if (reason) *reason = in->error();
            return std::nullopt;
        }
        if (n == 0) break;
        const std::string_view got(buffer, static_cast<std::size_t>(n));
        const std::size_t zero = got.find('\0');
        // Without a zero in the block `zero` is npos and the whole block is taken; otherwise the
        // text ends right before the zero, and what follows it is not part of the marker.
        text.append(got.substr(0, zero));
        // Not a marker's beginning: the new text of an earlier Pelmar's save.
        if (zero != std::string_view::npos || !beginsAsMarker(text)) break;
    }
    return beginsAsMarker(text) ? text : std::string();
}

bool markerStands(Files& files, const SavePaths& p) {
    if (files.status(p.marker).exists) return true;
    auto head = markerAtHead(files, p, nullptr);
    // A head that cannot be read counts as a marker, so a failed look does not pass for "no save
    // is open".
    return !head || !head->empty();
}

// Checks up to three adjoining ranges, each against its own sum: the text up to tempNewText, the
// edits up to tempHostAt, and the host part behind them. Bytes past `size` are ignored, and a
// range that cannot be read counts as wrong.
bool tempIsTheSave(InputFile& rawTemp, const SaveMarker& m) {
    const FileStatus st = rawTemp.status();
    const std::uint64_t size = m.tempHostAt() + tempHostPart(m);
    // A cheap way out before anything is summed. If the status cannot tell the size, a file that
    // is too short still fails, because readRange cannot read its range whole.
    if (st.exists && st.size < size) return false;
    auto text = crcOfRange(rawTemp, 0, m.tempNewText(), nullptr);
    if (!text || *text != m.tempCrc) return false;
    if (m.hasEdits()) {
        auto edits = crcOfRange(rawTemp, m.tempNewText(), m.tempHostAt(), nullptr);
        if (!edits || *edits != m.editCrc) return false;
    }
    if (!m.hasHostBytes) return true;
    auto host = crcOfRange(rawTemp, m.tempHostAt(), size, nullptr);
    return host && *host == m.hostCrc;
}

std::uint64_t tempHostPart(const SaveMarker& m) {
    if (!m.hasHostBytes) return 0;
    // With h = 100 and g = 30, a growing save with edits has 100 + 130 = 230 bytes here; a
    // shortening one, or one without edits, has 100.
    return m.hasEdits() && !m.shortens() ? m.hostBytes + m.hostBytes + m.g() : m.hostBytes;
}

bool oldTextThere(const SaveMarker& m, InputFile& log, std::uint64_t size) {
    if (size < m.s0()) return false;
    // The range has to match the one that oldCrc is held against: from F with edits, from the
    // log's first byte without. A log longer than S0 passes, since bytes behind the old text are
    // not looked at.
    auto old = crcOfRange(log, m.hasEdits() ? m.f() : 0, m.s0(), nullptr);
    return old && *old == m.oldCrc;
}

bool doneBeforeNextText(const SaveMarker& m) { return m.atTempHead && !m.hasHostBytes && !m.restoring; }

// A log longer than S1 passes too, and a failed read counts as not there.
bool newTextThere(const SaveMarker& m, InputFile& log, std::uint64_t size) {
    if (size < m.s1()) return false;
    auto now = crcOfRange(log, m.f(), m.s1(), nullptr);
    return now && *now == m.tempCrc;
}

// --- how a rewrite ended

Finished done(Files& files, const SavePaths& p, const SaveMarker& m) {
    // A marker that cannot be removed names a log that is complete: the next start writes
    // the same bytes again and removes it.
    removeSaveMarker(files, p, m, nullptr);
    return {Finish::Done, {}, false};
}

Finished neverWritten(Files& files, const SavePaths& p, const SaveMarker& m) {
    removeSaveMarker(files, p, m, nullptr);
    return {Finish::Dropped, {}, false};
}

Finished unfinished(SaveFailure why, bool blocks) { return {Finish::Unfinished, std::move(why), blocks}; }

Finished pending(SaveFailure why) { return {Finish::Pending, std::move(why), true}; }

Finished disturbed(const SavePaths& p, LogChange change) {
    return {Finish::Disturbed, failure(SaveProblem::LogDisturbed, p.log, change), true};
}

Finished replacedMeanwhile(Files& files, const SavePaths& p, const SaveMarker& m) {
    removeSaveMarker(files, p, m, nullptr);
    return {Finish::Replaced, failure(SaveProblem::LogKeptChanging, p.log, LogChange::Replaced), false};
}

Finished changedSince(const SavePaths& p, bool blocks) {
    return unfinished(failure(SaveProblem::LogChangedSince, p.log), blocks);
}

Finished unreadable(const fs::path& path, std::string reason) {
    return unfinished(failure(SaveProblem::FilesUnreadable, path, std::move(reason)), true);
}

Finished foreignBytes(const SavePaths& p, std::uint64_t where, bool blocks) {
    return unfinished(failure(SaveProblem::LogChangedSince, p.log,
                              "From byte " + std::to_string(where) +
                                  " on, the log holds neither what the save read nor what it wrote."),
                      blocks);
}

std::optional<Finished> prefixChanged(const SavePaths& p, const SaveMarker& m, InputFile& log, std::uint64_t size) {
    if (size < m.f()) return changedSince(p, false);
    std::string reason;
    auto prefix = crcOfRange(log, 0, m.f(), &reason);
    if (!prefix) return unreadable(p.log, reason);
    // Here the log still reaches F, so bytes of the save may stand behind the changed prefix, and
    // `blocks` is true; the size check above passes false.
    if (*prefix != m.prefixCrc) return changedSince(p, true);
    return std::nullopt;
}

std::uint64_t sizeNow(Files& files, const SavePaths& p, InputFile& log) {
    const FileStatus now = log.status();
    return now.exists ? now.size : files.status(p.log).size;
}

// Returns without touching `why` when the log does not reach past `from` or cannot be read. Take
// `from` 1000 and the bytes x, 0, 0, y, 0, 0, 0: firstZero is 1001, zeros 5 and lastOther 1004.
// With `cut` the log is cut to 1004, and `why` gets 2 zeros at 1001.
void noteZeros(LogHandles& h, std::uint64_t from, bool cut, SaveFailure& why) {
    const FileStatus now = h.read->status();
    if (!now.exists || now.size <= from) return;
    std::uint64_t at = from, firstZero = 0, zeros = 0, lastOther = from;
    const bool read = readRange(*h.read, from, now.size, nullptr, [&](std::string_view b) {
        for (char c : b) {
            if (c == '\0') {
                if (zeros++ == 0) firstZero = at;
            } else {
                lastOther = at + 1;
            }
            ++at;
        }
        return true;
    });
    if (!read) return;
    // Zeros at the end, then the look again right before the cut: a line appended since stays.
    const std::uint64_t trailing = now.size - lastOther;
    // The trailing zeros leave the count only if both the cut and its flush succeed. If nothing
    // but zeros lies behind `from`, lastOther is still `from` and the log is cut there.
    if (cut && trailing > 0 && h.read->status().size == now.size && h.write->truncate(lastOther) && h.write->sync()) {
        zeros -= trailing;
    }
    why.zeros = zeros;
    // Once the zeros are all cut off, firstZero would point past the log's end, so 0 is noted
    // instead.
    why.zerosAt = zeros > 0 ? firstZero : 0;
}

bool quietAt(InputFile& log, std::uint64_t end, std::chrono::steady_clock::time_point since) {
    // Long enough to tell a host that writes in bursts, short enough to find a pause between
    // the lines of one that writes every millisecond.
    constexpr auto kQuiet = std::chrono::microseconds(500);
    // If `since` lies half a millisecond or more back, the loop does not run and the answer is
    // true without a look, so the caller must have just seen the end at `end`. With `since` 200
    // microseconds ago, about 300 remain to be watched.
    const auto until = since + kQuiet;
    while (std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(kQuiet / 8);
        const FileStatus now = log.status();
        // Any other size ends the wait, a smaller one included. A status that cannot tell does not
        // count as movement.
        if (now.exists && now.size != end) return false;
    }
    return true;
}

RecoveryResult unfinishedRecovery(SaveFailure why, bool blocks) {
    return {Recovery::Unfinished, std::move(why), blocks};
}

}  // namespace pelmar::saving
