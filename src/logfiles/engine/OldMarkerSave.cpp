/*
 * Brings a log that an interrupted save left behind to the new text held whole in temp.dat, then
 * removes the marker. Nothing is written until temp.dat has proved to be the save by size and
 * CRC-32 and the log has been compared with it byte by byte. The log must match up to F, and then
 * be complete, still S0 bytes long, or grown by a matching piece. Every refusal before the write
 * leaves the files and the marker as they are.
 */
#include "logfiles/engine/OldMarkerSave.h"

#include <algorithm>
#include <vector>

#include "logfiles/engine/Crc32.h"

namespace pelmar::saving {

namespace {

std::optional<std::uint64_t> firstDifference(InputFile& a, InputFile& b, std::uint64_t from, std::uint64_t to);

}  // namespace

RecoveryResult finishOldSave(Files& files, const SavePaths& p, const SaveMarker& m) {
    std::string reason;
    FileStatus tempStatus = files.status(p.temp);
    std::optional<std::uint32_t> crc;
    // A temp.dat of another size is not read at all: crc stays empty and is refused below like a
    // wrong sum.
    if (tempStatus.exists && tempStatus.size == m.s1()) {
        auto in = files.openRead(p.temp, &reason);
        Crc32 zip;
        if (in && readRange(*in, 0, m.s1(), &reason, [&](std::string_view b) { return zip.update(b), true; })) {
            crc = zip.value();
        }
    }
    if (!crc || *crc != m.tempCrc) return unfinishedRecovery(failure(SaveProblem::TempNotTheSave, p.temp));

    FileStatus logStatus = files.status(p.log);
    if (!logStatus.exists || logStatus.isFolder) {
        return unfinishedRecovery(failure(SaveProblem::LogMissing, p.log, logStatus.isFolder ? "folder" : ""));
    }
    std::string logReason, tempReason;
    auto logIn = files.openRead(p.log, &logReason);
    auto tempIn = files.openRead(p.temp, &tempReason);
    if (!tempIn) return unfinishedRecovery(failure(SaveProblem::FilesUnreadable, p.temp, tempReason));
    if (!logIn) return unfinishedRecovery(failure(SaveProblem::FilesUnreadable, p.log, logReason));
    auto common = firstDifference(*logIn, *tempIn, 0, std::min(logStatus.size, m.s1()));
    if (!common) return unfinishedRecovery(failure(SaveProblem::FilesNotComparable, p.temp));
    // The save writes nothing below F, so a difference there means that the log is not the one it
    // was made for.
    if (*common < m.f()) return unfinishedRecovery(failure(SaveProblem::LogChangedSince, p.log));

    // A log longer than S1 counts as complete too: lines appended behind the new text stay.
    const bool complete = logStatus.size >= m.s1() && *common == m.s1();
    if (!complete) {
        // Old, or grown by a piece of the new text's end, which then matches temp.dat there.
        bool ours = logStatus.size == m.s0();
        // With S0 = 500 and S1 = 600, a log of 540 bytes is taken when its bytes 500 to 539 equal
        // temp.dat's; those from F to 499 may still be old.
        if (!ours && logStatus.size > m.s0() && logStatus.size <= m.s1()) {
            auto tail = firstDifference(*logIn, *tempIn, m.s0(), logStatus.size);
            if (!tail) return unfinishedRecovery(failure(SaveProblem::FilesNotComparable, p.temp));
            ours = *tail == logStatus.size;
        }
        if (!ours) return unfinishedRecovery(failure(SaveProblem::LogChangedSince, p.log));
        auto out = files.openWrite(p.log, WriteMode::Keep, &reason);
        if (!out) return unfinishedRecovery(failure(SaveProblem::CannotWriteLog, p.log, reason));
        bool wrote = out->seek(m.f()) && readRange(*tempIn, m.f(), m.s1(), &reason,
                                                   [&](std::string_view b) { return out->write(b.data(), b.size()); });
        // The new text must be on the disk before the marker goes, as the marker alone tells the
        // next start to finish the save.
        if (!wrote || !out->sync() || !out->close()) {
            return unfinishedRecovery(failure(SaveProblem::CannotWriteLog, p.log, out->error()));
        }
    }
    if (!removeSaveMarker(files, p, m, &reason)) {
        return unfinishedRecovery(failure(SaveProblem::MarkerNotRemoved, p.marker, reason));
    }
    return {Recovery::Finished, {}, false};
}

namespace {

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
            // A read may give fewer bytes than asked for, so it is repeated until the block is
            // full; an end of file before that counts as a failure.
            for (std::size_t got = 0; got < want;) {
                long long n = f.read(part->data() + got, want - got);
                if (n <= 0) return std::nullopt;
                got += static_cast<std::size_t>(n);
            }
        }
        // Only the first `want` bytes are compared, since a shorter last block leaves bytes of the
        // one before it behind them.
        auto [px, py] = std::mismatch(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(want), y.begin());
        if (px != x.begin() + static_cast<std::ptrdiff_t>(want)) return at + static_cast<std::uint64_t>(px - x.begin());
        at += want;
    }
    return to;
}

}  // namespace

}  // namespace pelmar::saving
