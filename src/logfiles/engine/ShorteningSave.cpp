#include "logfiles/engine/ShorteningSave.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "logfiles/engine/RewriteCheck.h"

// The old text ends at S0, the new one at S1 < S0: the d = S0 - S1 bytes between are freed.
// H is every byte the host appended behind S0, in order; c of them (m.carried) already stand
// right behind the new text, and the d bytes behind those are zeros. temp.dat holds the new
// text, then the h (m.hostBytes) host bytes copied so far.

namespace pelmar::saving {

namespace {

// However long a host appends, a save carries its lines at least so many rounds.
constexpr int kMinCarryRounds = 3;

// How long after the cut the log is watched for a host that sought its end before it.
constexpr auto kWatch = std::chrono::milliseconds(2);

Finished shortenFromStart(Files& files, const SavePaths& p, SaveMarker& m, LogHandles& h, TempView& temp,
                          const std::function<void()>* whileStill = nullptr);
// Where the log ended at a look, and when.
struct EndSeen {
    std::uint64_t size = 0;
    std::chrono::steady_clock::time_point at;
};

Finished carryAndCut(Files& files, const SavePaths& p, SaveMarker& m, LogHandles& h, TempView& temp,
                     std::optional<EndSeen> seen = std::nullopt, const std::function<void()>* whileStill = nullptr);
std::optional<SaveFailure> carryCopied(Files& files, const SavePaths& p, SaveMarker& m, LogHandles& h, InputFile& temp);
Finished writeBackOld(Files& files, const SavePaths& p, SaveMarker& m, LogHandles& h, TempView& temp);

}  // namespace

ChaseLimits& chaseLimits() {
    static ChaseLimits limits;
    return limits;
}

Finished saveShortening(Files& files, const SavePaths& p, SaveMarker& m, LogHandles& h,
                        const std::function<void()>* whileStill) {
    std::string reason;
    auto raw = openTemp(files, p, m, &reason);
    if (!raw) return unreadable(p.temp, reason);
    TempView temp(*raw, m);
    return shortenFromStart(files, p, m, h, temp, whileStill);
}

Finished recoverShortening(Files& files, const SavePaths& p, SaveMarker& m, LogHandles& h) {
    std::string reason;
    auto raw = openTemp(files, p, m, &reason);
    if (!raw) return unreadable(p.temp, reason);
    TempView view(*raw, m);
    TempView* temp = &view;

    const std::uint64_t s0 = m.s0(), s1 = m.s1(), d = m.d();
    const std::uint64_t size = sizeNow(files, p, *h.read);
    if (m.hasEdits()) {
        // Only what the save writes is checked: the log cut below F holds nothing of it.
        if (size < m.f()) return changedSince(p, false);
    } else if (auto why = prefixChanged(p, m, *h.read, size)) {
        return *why;
    }
    auto isOld = [&] { return oldTextThere(m, *h.read, size); };
    // Cut: the bytes behind the new text and the carried ones, if any, are the host's, and host
    // bytes are never zero.
    auto cutAt = [&](std::uint64_t at) {
        if (size == at) return true;
        auto next = byteAt(*h.read, at);
        return next && *next != '\0';
    };
    if (!tempIsTheSave(*raw, m)) {
        if (doneBeforeNextText(m) && newTextThere(m, *h.read, size) && cutAt(s1)) return done(files, p, m);
        // Zeros go over the freed bytes first: an old text whole means nothing was written.
        const bool untouched = !m.hasHostBytes && isOld();
        if (untouched && m.atTempHead) return neverWritten(files, p, m);
        return unfinished(failure(SaveProblem::TempNotTheSave, p.temp), !untouched);
    }
    auto zerosIn = [&](std::uint64_t from, std::uint64_t to) -> std::uint64_t {
        auto zeros = countZeros(*h.read, from, to, 0, nullptr);
        return zeros ? zeros->count : 0;
    };

    if (m.restoring) {
        // Being taken back: [F, S0 + c) held the new text, the carried bytes and the zeros, and
        // becomes the old text and those bytes again.
        std::string edits;
        if (!readEdits(*raw, m, edits)) return unfinished(failure(SaveProblem::TempNotTheSave, p.temp), true);
        const std::uint64_t end = s0 + m.carried;
        if (size < end) return changedSince(p, true);
        const ByteSource was = followedBy(bytesOf(view, 0), s1 - m.f() + m.carried, zeroBytes());
        const ByteSource back = followedBy(oldText(view, std::move(edits)), s0 - m.f(), bytesOf(view, m.tempNewText()));
        const PageComparison pages = comparePages(*h.read, m.f(), end, end, was, back);
        if (!pages.read) return unfinished(failure(SaveProblem::FilesNotComparable, p.temp), true);
        if (pages.foreign) return foreignBytes(p, pages.where, true);
        return writeBackOld(files, p, m, h, view);
    }
    if (!m.hasHostBytes) {
        // After step 12's cut, or in step 11, or before it.
        if (newTextThere(m, *h.read, size) && cutAt(s1)) return done(files, p, m);
        if (m.hasEdits()) {
            // Page by page the old text, or the new one with the freed bytes zeros: step 11 again.
            std::string edits;
            if (!readEdits(*raw, m, edits)) return unfinished(failure(SaveProblem::TempNotTheSave, p.temp), true);
            if (size < s0) return changedSince(p, true);
            const ByteSource now = followedBy(bytesOf(view, 0), s1 - m.f(), zeroBytes());
            const PageComparison pages = comparePages(*h.read, m.f(), s0, s1, oldText(view, std::move(edits)), now);
            if (!pages.read) return unfinished(failure(SaveProblem::FilesNotComparable, p.temp), true);
            if (pages.foreign) return foreignBytes(p, pages.where, pages.anyNew || zerosIn(s1, s0) > 0);
            return shortenFromStart(files, p, m, h, *temp);
        }
        // Old, or begun: the zeros over the freed bytes go first.
        if (size >= s0 && (isOld() || zerosIn(s1, s0) > 0)) return shortenFromStart(files, p, m, h, *temp);
        return changedSince(p, true);
    }
    auto carriedThere = [&] {
        auto host = crcOfRange(*h.read, s1, s1 + m.carried, nullptr);
        return host && *host == m.carriedCrc;
    };
    if (!newTextThere(m, *h.read, size) || size < s1 + m.carried || !carriedThere()) return changedSince(p, true);
    if (m.hasCarried && m.carried == m.hostBytes) {
        // A round of step 13 was whole: as at step 12.
        const std::uint64_t zerosAt = s1 + m.carried;
        if (cutAt(zerosAt)) return done(files, p, m);
        if (size >= zerosAt + d && zerosIn(zerosAt, zerosAt + d) == d) return carryAndCut(files, p, m, h, *temp);
        return changedSince(p, true);
    }
    // A round of step 13 was under way: each byte it may have written holds what stood there
    // before it or what it writes.
    const std::uint64_t carried = m.carried, copied = m.hostBytes, text = m.tempNewText();
    if (size < s0 + copied) return changedSince(p, true);
    std::string host, here;
    if (!readRange(*temp, text, text + copied, &reason, [&](std::string_view b) { return host += b, true; })) {
        return unreadable(p.temp, reason);
    }
    if (!readRange(*h.read, s1 + carried, s0 + copied, &reason, [&](std::string_view b) { return here += b, true; })) {
        return unreadable(p.log, reason);
    }
    for (std::uint64_t at = s1 + carried; at < s0 + copied; ++at) {
        const char is = here[static_cast<std::size_t>(at - s1 - carried)];
        const char before = at < s0 + carried ? '\0' : host[static_cast<std::size_t>(at - s0)];
        const char after = at < s1 + copied ? host[static_cast<std::size_t>(at - s1)] : '\0';
        if (is != before && is != after) return changedSince(p, true);
    }
    if (auto why = carryCopied(files, p, m, h, *temp)) return pending(*why);
    return carryAndCut(files, p, m, h, *temp);
}

namespace {

// Step 11: zeros over the freed bytes [S1, S0), which tell the next start that the rewrite
// has begun, then the new text over [F, S1); the log flushed. Then steps 12 and 13.
Finished shortenFromStart(Files& files, const SavePaths& p, SaveMarker& m, LogHandles& h, TempView& temp,
                          const std::function<void()>* whileStill) {
    if (!writeZeros(*h.write, m.s1(), m.d())) {
        return pending(failure(SaveProblem::CannotWriteLog, p.log, h.write->error()));
    }
    if (auto why = tempOverLog(p, temp, 0, m.tempNewText(), *h.write, m.f())) return pending(*why);
    // The flush counts towards the quiet moment before the cut when the log ends where it
    // did before it.
    const FileStatus before = h.read->status();
    const EndSeen seen{before.size, std::chrono::steady_clock::now()};
    if (!h.write->sync()) return pending(failure(SaveProblem::CannotWriteLog, p.log, h.write->error()));
    return carryAndCut(files, p, m, h, temp, before.exists ? std::optional(seen) : std::nullopt, whileStill);
}

// After step 12's cut, the log flushed: the path still leads to the file written, which reads
// back as the new text followed by the c carried host bytes. Nothing when it does.
std::optional<Finished> shortenedWrong(Files& files, const SavePaths& p, const SaveMarker& m, LogHandles& h) {
    std::string reason;
    if (!h.write->sync()) return pending(failure(SaveProblem::CannotWriteLog, p.log, h.write->error()));
    const FileStatus atPath = files.status(p.log);
    const FileStatus writtenTo = h.write->status();
    if (!stillAtPath(atPath, writtenTo)) return replacedMeanwhile(files, p, m);
    const std::uint64_t end = m.s1() + m.carried;
    auto text = writtenTo.exists && writtenTo.size < end ? std::nullopt : crcOfRange(*h.read, m.f(), m.s1(), &reason);
    auto host = text ? crcOfRange(*h.read, m.s1(), end, &reason) : std::nullopt;
    if (!text || !host) return disturbed(p, LogChange::CutShort);
    if (*text != m.tempCrc || *host != m.carriedCrc) return disturbed(p, LogChange::Rewritten);
    return std::nullopt;
}

// Step 13, its first half: the host bytes between the zeros' end and E go into temp.dat
// behind the h copied before, flushed, and the marker records "host-bytes", flushed.
std::optional<SaveFailure> copyHostBytes(Files& files, const SavePaths& p, SaveMarker& m, InputFile& log,
                                         std::uint64_t e, Crc32c& hostCrc) {
    std::uint64_t count = 0;
    if (auto why =
            logIntoTemp(files, p, m, log, m.s0() + m.carried, e, m.tempHostAt() + m.carried, false, hostCrc, count)) {
        return why;
    }
    const std::uint64_t copied = e - m.s0();
    std::string reason;
    if (!addMarkerPart(files, p, m, formatHostBytes(copied, hostCrc.value()), &reason)) {
        return failure(SaveProblem::CannotWriteFile, markerPath(p, m), reason);
    }
    m.hasHostBytes = true;
    m.hostBytes = copied;
    m.hostCrc = hostCrc.value();
    return std::nullopt;
}

// Step 13, its second half: the host bytes copied last are written right behind the c
// carried before, zeros over the d bytes up to where they stood; the log is flushed and the
// marker records them "carried", flushed: c = h.
std::optional<SaveFailure> carryCopied(Files& files, const SavePaths& p, SaveMarker& m, LogHandles& h,
                                       InputFile& temp) {
    const std::uint64_t text = m.tempNewText();
    if (auto why = tempOverLog(p, temp, text + m.carried, text + m.hostBytes, *h.write, m.s1() + m.carried)) {
        return why;
    }
    if (!writeZeros(*h.write, m.s1() + m.hostBytes, m.d()) || !h.write->sync()) {
        return failure(SaveProblem::CannotWriteLog, p.log, h.write->error());
    }
    std::string reason;
    if (!addMarkerPart(files, p, m, formatCarried(m.hostBytes, m.hostCrc), &reason)) {
        return failure(SaveProblem::CannotWriteFile, markerPath(p, m), reason);
    }
    m.hasCarried = true;
    m.carried = m.hostBytes;
    m.carriedCrc = m.hostCrc;
    return std::nullopt;
}

// Steps 12 and 13 in turn: carries the host's bytes from behind the zeros to right behind the
// new text, a round at a time, until a look finds none behind the zeros and the log's end
// stands still; then cuts the zeros off the log's end. A host that never pauses gets the
// save taken back after some seconds, so that no zero stays in the log.
Finished carryAndCut(Files& files, const SavePaths& p, SaveMarker& m, LogHandles& h, TempView& temp,
                     std::optional<EndSeen> seen, const std::function<void()>* whileStill) {
    std::string reason;
    Crc32c hostCrc;
    const std::uint64_t text = m.tempNewText();
    if (!readRange(temp, text, text + m.carried, &reason,
                   [&](std::string_view b) { return hostCrc.update(b), true; })) {
        return pending(failure(SaveProblem::CannotReadFile, p.temp, reason));
    }
    const ChaseLimits limits = chaseLimits();
    const int mostRounds = std::min(limits.rounds, kMostCarryRounds);
    const auto until = std::chrono::steady_clock::now() + limits.time;
    for (int round = 0;; ++round) {
        // Step 12: look where the log ends.
        const FileStatus atPath = files.status(p.log);
        const FileStatus now = h.read->status();
        if (!stillAtPath(atPath, now)) return replacedMeanwhile(files, p, m);
        const std::uint64_t e = now.exists ? now.size : atPath.size;
        const std::uint64_t zerosEnd = m.s0() + m.carried;
        if (e < zerosEnd) return disturbed(p, LogChange::CutShort);
        const bool timeUp =
            round >= mostRounds || (round >= kMinCarryRounds && std::chrono::steady_clock::now() > until);
        const bool stillSinceSeen = round == 0 && seen && seen->size == e;
        if (e == zerosEnd && quietAt(*h.read, e, stillSinceSeen ? seen->at : std::chrono::steady_clock::now())) {
            // Right after the look: a line the host appends between the two is cut off with the
            // zeros. Nothing closes that instant but a host that waits for Pelmar.
            const std::uint64_t cut = m.s1() + m.carried;
            if (!h.write->truncate(cut)) return pending(failure(SaveProblem::CannotWriteLog, p.log, h.write->error()));
            // A host that sought the log's end before the cut writes at that end after it,
            // behind a hole of zeros: the log is as it was before the cut, and another round
            // carries the line down. The flush and the read back, which such a line leaves
            // as they are, take up part of the watch, and the caller's work the rest.
            const auto watched = std::chrono::steady_clock::now() + kWatch;
            if (auto wrong = shortenedWrong(files, p, m, h)) return *wrong;
            if (whileStill) {
                (*whileStill)();
                whileStill = nullptr;  // once: a later round keeps what it did
            }
            std::this_thread::sleep_until(watched);
            const FileStatus after = h.read->status();
            const auto first = after.exists && after.size > cut ? byteAt(*h.read, cut) : std::nullopt;
            if (!first || *first != '\0') return done(files, p, m);
            auto zeros = countZeros(*h.read, cut, zerosEnd, 0, nullptr);
            if (!zeros || zeros->count != m.d()) return disturbed(p, LogChange::Rewritten);
            if (timeUp) return writeBackOld(files, p, m, h, temp);
            continue;
        }
        if (timeUp) return writeBackOld(files, p, m, h, temp);
        if (e == zerosEnd) continue;  // not quiet: look again
        // Step 13: host bytes stand behind the zeros up to E.
        if (auto why = copyHostBytes(files, p, m, *h.read, e, hostCrc)) return pending(*why);
        if (auto why = carryCopied(files, p, m, h, temp)) return pending(*why);
    }
}

// A host that never paused: the old text goes back over [F, S0), the c carried bytes behind
// it where they stood, and no zero stays; the marker records it first, so that the next start
// does the same. Takes the save back, the host's lines kept.
Finished writeBackOld(Files& files, const SavePaths& p, SaveMarker& m, LogHandles& h, TempView& temp) {
    std::string reason;
    const std::uint32_t carriedCrc = m.hasCarried ? m.carriedCrc : Crc32c().value();
    if (!m.restoring) {
        if (!addMarkerPart(files, p, m, formatRestoring(m.carried, m.hasCarried ? m.carriedCrc : 0), &reason)) {
            return pending(failure(SaveProblem::CannotWriteFile, markerPath(p, m), reason));
        }
        m.restoring = true;
    }
    std::string edits;
    if (!readEdits(temp.raw(), m, edits)) return pending(failure(SaveProblem::TempNotTheSave, p.temp));
    const std::uint64_t end = m.s0() + m.carried;
    const ByteSource back = followedBy(oldText(temp, std::move(edits)), m.s0() - m.f(), bytesOf(temp, m.tempNewText()));
    std::vector<char> block(kBlock);
    if (!h.write->seek(m.f())) return pending(failure(SaveProblem::CannotWriteLog, p.log, h.write->error()));
    for (std::uint64_t at = m.f(); at < end;) {
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, end - at));
        if (!back(block.data(), n)) return pending(failure(SaveProblem::CannotReadFile, p.temp, temp.error()));
        if (!h.write->write(block.data(), n)) {
            return pending(failure(SaveProblem::CannotWriteLog, p.log, h.write->error()));
        }
        at += n;
    }
    if (!h.write->sync()) return pending(failure(SaveProblem::CannotWriteLog, p.log, h.write->error()));
    const FileStatus atPath = files.status(p.log);
    if (!stillAtPath(atPath, h.write->status())) return replacedMeanwhile(files, p, m);
    auto old = crcOfRange(*h.read, m.f(), m.s0(), &reason);
    auto carried = old ? crcOfRange(*h.read, m.s0(), end, &reason) : std::nullopt;
    if (!old || !carried) return disturbed(p, LogChange::CutShort);
    if (*old != m.oldCrc || *carried != carriedCrc) return disturbed(p, LogChange::Rewritten);
    removeSaveMarker(files, p, m, nullptr);
    files.removeFile(p.temp, nullptr);
    return {Finish::TakenBack, failure(SaveProblem::HostKeptAppending, p.log), false};
}

}  // namespace

}  // namespace pelmar::saving
