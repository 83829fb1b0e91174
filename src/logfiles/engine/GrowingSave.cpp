#include "logfiles/engine/GrowingSave.h"

#include <algorithm>
#include <cassert>

#include "logfiles/engine/RewriteCheck.h"

namespace pelmar::saving {

namespace {

bool takeBackZeros(LogHandles& h, const SaveMarker& m);
std::optional<std::uint64_t> whereZerosLanded(LogHandles& h, const SaveMarker& m);
Finished resumeGrowing(Files& files, const SavePaths& p, SaveMarker& m, LogHandles& h, InputFile& raw, TempView& temp,
                       std::uint64_t size);
Finished carryAndRewrite(Files& files, const SavePaths& p, SaveMarker& m, LogHandles& h, InputFile& temp,
                         std::uint64_t end, const std::function<void()>* whileStill = nullptr);
Finished rewriteFromTemp(Files& files, const SavePaths& p, const SaveMarker& m, LogHandles& h, InputFile& temp,
                         std::uint64_t end);

}  // namespace

Finished saveGrowing(Files& files, const SavePaths& p, SaveMarker& m, LogHandles& h,
                     const std::function<void()>* whileStill) {
    // Step 7: reserve the growth, g zero bytes in one append. It lands behind whatever the
    // host appended, so no host line is written over; host lines hold no zero byte, so the
    // zeros are found again after a crash.
    if (!appendZeros(*h.append, m.g())) {
        // The disk is full, most likely: take the zeros off again, and temp.dat with them.
        const SaveFailure full = failure(SaveProblem::CannotWriteLog, p.log, h.append->error());
        if (!takeBackZeros(h, m)) return {Finish::Disturbed, full, true};
        removeSaveMarker(files, p, m, nullptr);
        files.removeFile(p.temp, nullptr);
        return {Finish::TakenBack, full, false};
    }
    const std::optional<std::uint64_t> zerosEnd = whereZerosLanded(h, m);
    const std::uint64_t size = sizeNow(files, p, *h.read);
    std::string reason;
    auto raw = openTemp(files, p, m, &reason);
    if (!raw) return unreadable(p.temp, reason);
    TempView temp(*raw, m);
    if (zerosEnd) return carryAndRewrite(files, p, m, h, temp, *zerosEnd, whileStill);
    // The system cannot tell where they went: look for them as the next start would.
    return resumeGrowing(files, p, m, h, *raw, temp, size);
}

Finished recoverGrowing(Files& files, const SavePaths& p, SaveMarker& m, LogHandles& h) {
    const std::uint64_t size = sizeNow(files, p, *h.read);
    std::string reason;
    auto raw = openTemp(files, p, m, &reason);
    if (!raw) return unreadable(p.temp, reason);
    TempView temp(*raw, m);
    if (m.hasEdits()) {
        // Only what the save writes is checked: the log cut below F holds nothing of it.
        if (size < m.f()) return changedSince(p, false);
    } else if (auto why = prefixChanged(p, m, *h.read, size)) {
        return *why;
    }
    if (!tempIsTheSave(*raw, m)) {
        // Without its text the save cannot go on; the log is still intact when it is the old
        // text, with no zero of the reservation after it.
        bool intact = false;
        if (!m.hasHostBytes && size >= m.s0()) {
            auto zeros = countZeros(*h.read, m.s0(), size, m.g(), nullptr);
            intact = oldTextThere(m, *h.read, size) && zeros && zeros->count == 0;
        }
        if (intact && m.atTempHead) return neverWritten(files, p, m);
        if (!intact && doneBeforeNextText(m) && newTextThere(m, *h.read, size)) return done(files, p, m);
        return unfinished(failure(SaveProblem::TempNotTheSave, p.temp), !intact);
    }
    if (m.hasHostBytes) {
        // Step 8 was done: the new text and the h host bytes behind it go over [F, S1 + h),
        // where the old text, those host bytes and the g zeros stood.
        const std::uint64_t end = m.s1() + m.hostBytes;
        if (size < end) return changedSince(p, true);
        if (m.hasEdits()) {
            std::string edits;
            if (!readEdits(*raw, m, edits)) return unfinished(failure(SaveProblem::TempNotTheSave, p.temp), true);
            const ByteSource old = followedBy(oldText(temp, std::move(edits)), m.s0() - m.f(),
                                              bytesOf(*raw, m.tempHostAt() + m.hostBytes));
            const PageComparison pages = comparePages(*h.read, m.f(), end, m.s0(), old, bytesOf(temp, 0));
            if (!pages.read) return unfinished(failure(SaveProblem::FilesNotComparable, p.temp), true);
            if (pages.foreign) return foreignBytes(p, pages.where, true);
        }
        return rewriteFromTemp(files, p, m, h, temp, end);
    }
    return resumeGrowing(files, p, m, h, *raw, temp, size);
}

namespace {

// Step 7 failed part-way: takes its zeros off the log's end again; false when host bytes
// followed them, so that they had to stay. Host lines end in no zero byte.
bool takeBackZeros(LogHandles& h, const SaveMarker& m) {
    const FileStatus now = h.read->status();
    if (!now.exists) return false;
    if (now.size <= m.s0()) return true;
    std::uint64_t lastHostByte = m.s0(), zeros = 0, at = m.s0();
    bool read = readRange(*h.read, m.s0(), now.size, nullptr, [&](std::string_view b) {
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

// Where the zeros end, when the system says and the log shows them there.
std::optional<std::uint64_t> whereZerosLanded(LogHandles& h, const SaveMarker& m) {
    std::uint64_t zerosEnd = 0;
    if (!h.append->position(zerosEnd) || zerosEnd < m.s1()) return std::nullopt;
    auto zeros = countZeros(*h.read, zerosEnd - m.g(), zerosEnd, 0, nullptr);
    if (!zeros || zeros->count != m.g()) return std::nullopt;
    return zerosEnd;
}

// Whether the g bytes at S0 are the reservation, partly written over with the new text's
// last g bytes (X) from its start on: step 9 may have begun.
std::optional<bool> rewriteBegun(InputFile& log, InputFile& temp, const SaveMarker& m, std::uint64_t logSize,
                                 std::string* reason) {
    const std::uint64_t g = m.g();
    // Invariant: F <= S0 (the marker's reader refuses any other), so the new text in temp.dat
    // holds at least its last g bytes.
    assert(m.tempNewText() >= g);
    if (logSize < m.s1()) return false;
    std::string x, here;
    x.reserve(static_cast<std::size_t>(g));
    here.reserve(static_cast<std::size_t>(g));
    if (!readRange(temp, m.tempNewText() - g, m.tempNewText(), reason,
                   [&](std::string_view b) { return x += b, true; }) ||
        !readRange(log, m.s0(), m.s1(), reason, [&](std::string_view b) { return here += b, true; })) {
        return std::nullopt;
    }
    std::size_t i = 0;
    while (i < here.size() && here[i] == x[i]) ++i;
    return std::all_of(here.begin() + static_cast<std::ptrdiff_t>(i), here.end(), [](char c) { return c == '\0'; });
}

// From the state the log is in when step 8 has not been recorded: step 9 begun, or the old
// text with the reservation's zeros somewhere behind it, perhaps not all of them yet.
Finished resumeGrowing(Files& files, const SavePaths& p, SaveMarker& m, LogHandles& h, InputFile& raw, TempView& temp,
                       std::uint64_t size) {
    std::string reason;
    // Step 9 begins only once the reservation stands right at S0, and it writes over that
    // first: behind S1 then stand host bytes alone, which hold no zero. A zero there says
    // that host bytes at S0 merely look like the new text, so they are not written over.
    bool zerosBehind = false;
    if (size > m.s1()) {
        auto behind = countZeros(*h.read, m.s1(), size, 0, &reason);
        if (!behind) return unreadable(p.log, reason);
        zerosBehind = behind->count > 0;
    }
    if (m.hasEdits()) {
        // Page by page the old text and the zeros of a reservation right at S0, or the new
        // text: step 9 may have begun. Anything else is looked at as a reservation elsewhere.
        std::string edits;
        if (!readEdits(raw, m, edits)) return unfinished(failure(SaveProblem::TempNotTheSave, p.temp), true);
        if (size >= m.s1() && !zerosBehind) {
            const ByteSource old = followedBy(oldText(temp, std::move(edits)), m.s0() - m.f(), zeroBytes());
            const PageComparison pages = comparePages(*h.read, m.f(), m.s1(), m.s0(), old, bytesOf(temp, 0));
            if (!pages.read) return unfinished(failure(SaveProblem::FilesNotComparable, p.temp), true);
            if (!pages.foreign) return rewriteFromTemp(files, p, m, h, temp, m.s1());
        }
    } else {
        auto begun = rewriteBegun(*h.read, temp, m, size, &reason);
        if (!begun) return unfinished(failure(SaveProblem::FilesNotComparable, p.temp), true);
        if (*begun && !zerosBehind) return rewriteFromTemp(files, p, m, h, temp, m.s1());
    }

    // Step 9 had not begun: the log is the old text, then the host's bytes and the zeros of
    // the reservation.
    const std::uint64_t g = m.g();
    if (size < m.s0()) return changedSince(p, true);
    auto zeros = countZeros(*h.read, m.s0(), size, g, &reason);
    if (!zeros) return unreadable(p.log, reason);
    auto old = crcOfRange(*h.read, m.hasEdits() ? m.f() : 0, m.s0(), &reason);
    if (!old) return unreadable(p.log, reason);
    if (*old != m.oldCrc) return changedSince(p, zeros->count > 0);
    if (zeros->count > g) return changedSince(p, true);
    if (zeros->count < g) {
        // Step 7 again for the zeros a crash kept from the disk.
        if (!appendZeros(*h.append, g - zeros->count)) {
            return unfinished(failure(SaveProblem::CannotWriteLog, p.log, h.append->error()), true);
        }
        zeros = countZeros(*h.read, m.s0(), sizeNow(files, p, *h.read), g, &reason);
        if (!zeros || zeros->count < g) return unfinished(failure(SaveProblem::FilesNotComparable, p.log), true);
    }
    return carryAndRewrite(files, p, m, h, temp, zeros->endOfWanted);
}

// Steps 8 to 10, with the reservation's zeros ending at `end`.
Finished carryAndRewrite(Files& files, const SavePaths& p, SaveMarker& m, LogHandles& h, InputFile& temp,
                         std::uint64_t end, const std::function<void()>* whileStill) {
    if (end != m.s1()) {
        // Step 8: the zeros did not land right at S0. The host's bytes between S0 and the end
        // of the zeros go behind the new text in temp.dat, flushed, and the marker's second
        // part records them, flushed: the new text and those bytes together replace [F, end).
        Crc32c crc;
        std::uint64_t count = 0;
        if (auto why = logIntoTemp(files, p, m, *h.read, m.s0(), end, m.tempHostAt(), true, crc, count)) {
            return unfinished(*why, true);
        }
        // Zero bytes in the host's lines would have been taken for the reservation's.
        if (m.s0() + m.g() + count != end) return unfinished(failure(SaveProblem::LogChangedSince, p.log), true);
        if (m.hasEdits()) {
            // And [S0, end) as it stands, so that the next start can tell it from what the
            // rewrite writes there.
            std::uint64_t tail = 0;
            if (auto why = logIntoTemp(files, p, m, *h.read, m.s0(), end, m.tempHostAt() + count, false, crc, tail)) {
                return unfinished(*why, true);
            }
        }
        m.hasHostBytes = true;
        m.hostBytes = count;
        m.hostCrc = crc.value();
        std::string reason;
        if (!addMarkerPart(files, p, m, formatHostBytes(count, m.hostCrc), &reason)) {
            return unfinished(failure(SaveProblem::CannotWriteFile, markerPath(p, m), reason), true);
        }
    }
    // Step 9, first: a host that appends by seeking to the end and writing there may have
    // sought before the zeros landed and write over them after. Once the log's end has stood
    // still for a moment the zeros are counted again, and a line written over them is never
    // written over in turn: another go, as the next start would make, carries it down, or
    // where its bytes were recorded already, leaves the log alone and says so. The moment
    // is waited for anyway: the caller's work that needs no file of the save goes in it.
    const auto since = std::chrono::steady_clock::now();
    const std::uint64_t seen = sizeNow(files, p, *h.read);
    if (whileStill) (*whileStill)();
    quietAt(*h.read, seen, since);
    auto again = countZeros(*h.read, m.s0(), end, 0, nullptr);
    if (!again || again->count != m.g()) return pending(failure(SaveProblem::LogChangedSince, p.log));
    return rewriteFromTemp(files, p, m, h, temp, end);
}

// Steps 9 and 10: temp.dat's bytes over the log's [F, end), the log flushed, and checked.
Finished rewriteFromTemp(Files& files, const SavePaths& p, const SaveMarker& m, LogHandles& h, InputFile& temp,
                         std::uint64_t end) {
    // Invariant: what is written reaches at least to the new text's end.
    assert(end >= m.s1());
    struct Part {
        std::uint64_t from, to;
        Crc32c written;
    };
    // With no host bytes carried, what goes over [F, end) is the new text, whose sum the
    // marker holds: the read back is held against that, and nothing is summed on the way.
    const bool newTextAlone = end == m.s1();
    // Step 9: what lies beyond S0 goes first: it takes the zeros out of the log at once, since
    // another program that copies the log meanwhile would take them along. Then [F, S0).
    Part parts[] = {{m.s0(), end, {}}, {m.f(), m.s0(), {}}};
    for (Part& part : parts) {
        if (auto why = tempOverLog(p, temp, part.from - m.f(), part.to - m.f(), *h.write, part.from,
                                   newTextAlone ? nullptr : &part.written)) {
            return pending(*why);
        }
    }
    if (!h.write->sync()) return pending(failure(SaveProblem::CannotWriteLog, p.log, h.write->error()));

    // Step 10: what was written is where it belongs, whole, and then the marker goes.
    const FileStatus atPath = files.status(p.log);
    const FileStatus writtenTo = h.write->status();
    if (!stillAtPath(atPath, writtenTo)) return replacedMeanwhile(files, p, m);
    if (writtenTo.exists && writtenTo.size < end) return disturbed(p, LogChange::CutShort);
    std::string reason;
    if (newTextAlone) {
        auto back = crcOfRange(*h.read, m.f(), end, &reason);
        if (!back || *back != m.tempCrc) return disturbed(p, back ? LogChange::Rewritten : LogChange::CutShort);
    } else {
        for (const Part& part : parts) {
            auto back = crcOfRange(*h.read, part.from, part.to, &reason);
            if (!back || *back != part.written.value())
                return disturbed(p, back ? LogChange::Rewritten : LogChange::CutShort);
        }
    }
    return done(files, p, m);
}

}  // namespace

}  // namespace pelmar::saving
