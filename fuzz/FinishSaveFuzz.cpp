// The start that finds an unfinished save: the log, "temp.dat" and the marker as a crash at
// any step of a save left them, with lines the host appended before and after the crash, and
// perhaps a log the host cut short or files someone damaged, on real files in a scratch
// folder. An intact save is always finished: the log becomes the new text followed by every
// host line, whole and in order, and nothing beyond the rewritten part changes; a marker cut
// short is dropped and the log left as it is. Whatever else the files hold, the finishing
// either does that or gives up and leaves every file as it was, but for zeros of the
// reservation at the log's end, which it may take off; and it lets later saves go on only
// where the log holds no byte the save wrote.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include <fuzzer/FuzzedDataProvider.h>

#include "FuzzSupport.h"
#include "logfiles/engine/Crc32c.h"
#include "logfiles/engine/RewriteCheck.h"
#include "logfiles/engine/SaveEngine.h"
#include "logfiles/engine/SaveMarker.h"
#include "platform/Files.h"

namespace {

namespace fs = std::filesystem;
using namespace pelmar;
using namespace pelmar::fuzzing;

// None when the path holds no file.
std::optional<std::string> readBytes(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::uint32_t crcOf(std::string_view bytes) {
    Crc32c crc;
    crc.update(bytes);
    return crc.value();
}

// Lines as a host writes them: text without zero bytes, each ended by CR LF.
std::string hostLines(FuzzedDataProvider& fdp) {
    std::string lines;
    for (int n = fdp.ConsumeIntegralInRange(0, 3); n > 0; --n) {
        std::string line = "H;" + fdp.ConsumeRandomLengthString(12);
        for (char& c : line) {
            if (c == '\0' || c == '\r') c = 'x';
        }
        lines += line + "\r\n";
    }
    return lines;
}

// Where the save was when it stopped.
enum class Step { WritingMarker, Reserving, Rewriting, HostBytesPart, RewritingWithHostBytes };

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider fdp(data, size);
    const std::string oldText = fdp.ConsumeRandomLengthString(300);
    if (oldText.empty()) return 0;
    // The new text: the old one with bytes inserted, the first at or after the first change;
    // the edits that make the old text of it again.
    const std::size_t firstChange = fdp.ConsumeIntegralInRange<std::size_t>(0, oldText.size() - 1);
    std::string newText = oldText;
    saving::EditScript edits;
    std::size_t at = fdp.ConsumeIntegralInRange<std::size_t>(firstChange, oldText.size());
    for (int n = fdp.ConsumeIntegralInRange(1, 3); n > 0; --n) {
        const std::string inserted = fdp.ConsumeRandomLengthString(10) + "#";
        newText.insert(at, inserted);
        edits.add(at - firstChange, inserted.size(), {});
        at = fdp.ConsumeIntegralInRange<std::size_t>(at + inserted.size(), newText.size());
    }
    // This Pelmar's marker, or an earlier one's without the edits; this Pelmar's at the head of
    // temp.dat, or in the file earlier ones kept it in.
    const bool earlier = fdp.ConsumeBool();
    const bool atHead = !earlier && fdp.ConsumeBool();
    const std::size_t s0 = oldText.size(), sn = newText.size(), g = sn - s0;

    const auto step = static_cast<Step>(fdp.ConsumeIntegralInRange(0, 4));
    const std::string hostBefore = step >= Step::HostBytesPart || fdp.ConsumeBool() ? hostLines(fdp) : "";
    const std::string hostAfter = hostLines(fdp);

    SaveMarker marker;
    marker.logname = "MixW2.log";
    marker.oldSize = s0;
    marker.firstChange = firstChange;
    marker.newSize = sn;
    marker.tempCrc = crcOf(std::string_view(newText).substr(firstChange));
    if (earlier) {
        marker.version = 2;
        marker.prefixCrc = crcOf(std::string_view(oldText).substr(0, firstChange));
        marker.oldCrc = crcOf(oldText);
    } else {
        marker.oldCrc = crcOf(std::string_view(oldText).substr(firstChange));
        marker.editBytes = edits.bytes().size();
        marker.editCrc = crcOf(edits.bytes());
    }
    std::string markerText = formatMarker(marker);
    std::string tempText = newText.substr(firstChange) + (earlier ? std::string() : edits.bytes());
    // The log when the save stopped, and how far its rewrite had come.
    std::string log = oldText + hostBefore;
    const std::string target = newText + hostBefore;
    std::size_t reserved = 0;
    switch (step) {
        case Step::WritingMarker:
            markerText.resize(fdp.ConsumeIntegralInRange<std::size_t>(0, markerText.size() - 1));
            break;
        case Step::Reserving:
            reserved = fdp.ConsumeIntegralInRange<std::size_t>(0, g);
            log += std::string(reserved, '\0');
            break;
        case Step::Rewriting: {
            if (!hostBefore.empty()) return 0;  // the zeros land right behind the old text
            log += std::string(g, '\0');
            const std::size_t written = fdp.ConsumeIntegralInRange<std::size_t>(0, sn - firstChange);
            log.replace(firstChange, written, newText, firstChange, written);
            break;
        }
        case Step::HostBytesPart:
        case Step::RewritingWithHostBytes: {
            log += std::string(g, '\0');
            // Behind the host bytes this Pelmar keeps what stood in their place: they and the zeros.
            const std::string hostPart = earlier ? hostBefore : hostBefore + hostBefore + std::string(g, '\0');
            std::string part = formatHostBytes(hostBefore.size(), crcOf(hostPart));
            if (step == Step::HostBytesPart) {
                tempText += hostPart.substr(0, fdp.ConsumeIntegralInRange<std::size_t>(0, hostPart.size()));
                part.resize(fdp.ConsumeIntegralInRange<std::size_t>(0, part.size() - 1));
                markerText += part;
                break;
            }
            tempText += hostPart;
            markerText += part;
            const std::size_t written = fdp.ConsumeIntegralInRange<std::size_t>(0, target.size() - firstChange);
            log.replace(firstChange, written, target, firstChange, written);
            break;
        }
    }
    log += hostAfter;
    // Host bytes at S0 that are the new text's last g bytes, before any zero of the
    // reservation landed, are what a rewrite that had begun leaves: no file tells the two apart.
    if (step == Step::Reserving && reserved == 0 && log.size() >= sn && log.compare(s0, g, newText, s0, g) == 0) {
        return 0;
    }

    // What else happened before the start: the host cut the log, or someone damaged a file.
    const int harm = fdp.ConsumeIntegralInRange(0, 15);  // 0 to 9: none
    bool cut = false, damaged = false;
    if (harm == 10 && !log.empty()) {
        log.resize(fdp.ConsumeIntegralInRange<std::size_t>(0, log.size() - 1));
        log += hostLines(fdp);
        cut = true;
    }
    if (harm == 11 && !tempText.empty()) {
        tempText[fdp.ConsumeIntegralInRange<std::size_t>(0, tempText.size() - 1)] ^= 0x20;
        damaged = true;
    }
    if (harm == 12 && !tempText.empty()) {
        tempText.pop_back();
        damaged = true;
    }
    if (harm == 13) {
        markerText = fdp.ConsumeRandomLengthString(400);
        damaged = true;
    }
    const bool logDamaged = harm == 14 && !log.empty();
    if (logDamaged) {
        // A flipped bit, but no zero made of a host's byte: hosts write none, and a zero
        // past the new text must be one the save left.
        char& byte = log[fdp.ConsumeIntegralInRange<std::size_t>(0, log.size() - 1)];
        byte ^= byte == 0x01 ? 0x02 : 0x01;
        damaged = true;
    }
    const bool logMissing = harm == 15;

    const fs::path& folder = scratchFolder("pelmar-finish-fuzz");
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path(), ec);
    const fs::path logPath = folder / "MixW2.log", temp = folder / "temp.dat", pending = folder / "temp.dat.pending";
    const fs::path other = folder / "other.log";
    if (!logMissing) writeBytes(logPath, log);
    // A marker at the head ends at a zero byte, and the text begins behind its room.
    const std::string tempFile =
        atHead ? markerText + std::string(kMarkerRoom - std::min<std::size_t>(markerText.size(), kMarkerRoom), '\0') +
                     tempText
               : tempText;
    writeBytes(temp, tempFile);
    if (!atHead) writeBytes(pending, markerText);
    writeBytes(other, oldText);
    // A head whose text, up to its first zero, does not begin as a marker does holds none.
    const std::string_view words = "Pelmar save in progress";
    const std::string_view headText = std::string_view(markerText).substr(0, markerText.find('\0'));
    const bool headHoldsNone =
        atHead && (headText.empty() || headText.substr(0, words.size()) != words.substr(0, headText.size()));
    // The marker is gone: the file removed, or the head written over with zeros.
    auto markerGone = [&] {
        if (!atHead) return !fs::exists(pending);
        const std::optional<std::string> now = readBytes(temp);
        return !now || now->empty() || (*now)[0] == '\0';
    };

    Files files;
    const RecoveryResult result = finishPendingSave(files, folder);
    const std::optional<std::string> logAfter = readBytes(logPath);
    check(readBytes(other) == oldText);
    check(logMissing ? !logAfter : logAfter.has_value());

    const bool intact = !cut && !damaged && !logMissing;
    if (intact) {
        if (step == Step::WritingMarker) {
            check((result.outcome == Recovery::MarkerDropped ||
                   (result.outcome == Recovery::NothingPending && headHoldsNone)) &&
                  *logAfter == log);
        } else {
            // The new text, the host's lines from before the crash, then those after it.
            check(result.outcome == Recovery::Finished);
            check(*logAfter == target + hostAfter);
        }
    }
    switch (result.outcome) {
        case Recovery::Unfinished: {
            check(result.failure.what != SaveProblem::None);
            // As it was, or without the zeros at its end that a save which cannot be finished
            // takes off; nothing before them.
            std::string trimmed = log;
            while (trimmed.size() > s0 && trimmed.back() == '\0') trimmed.pop_back();
            check(logMissing ? !logAfter : *logAfter == log || (result.blocksSaves && *logAfter == trimmed));
            if (!atHead) check(readBytes(pending) == markerText);
            check(readBytes(temp) == tempFile);
            // Saves go on only over a log that is the old or the new text, then host lines:
            // no zero of the reservation, no piece of the rewrite.
            if (!result.blocksSaves && !cut && !logDamaged) {
                check(log.find('\0', s0) == std::string::npos);
                check(log.starts_with(oldText) || log.starts_with(newText));
            }
            break;
        }
        case Recovery::MarkerDropped:
            check(logAfter == (logMissing ? std::nullopt : std::optional<std::string>(log)) && markerGone());
            break;
        case Recovery::Finished:
            // Whatever it was made from: the new text, then host bytes only, the host's last
            // lines last.
            check(markerGone() && logAfter);
            // This Pelmar writes from the first change on only, and leaves the bytes before it.
            check(logAfter->compare(firstChange, sn - firstChange, newText, firstChange) == 0);
            check(earlier ? logAfter->compare(0, firstChange, newText, 0, firstChange) == 0
                          : logAfter->compare(0, firstChange, log, 0, firstChange) == 0);
            check(logAfter->find('\0', sn) == std::string::npos);
            if (!cut && !logDamaged) check(logAfter->size() >= sn + hostAfter.size() && logAfter->ends_with(hostAfter));
            break;
        case Recovery::NothingPending:
            check(headHoldsNone && logAfter == (logMissing ? std::nullopt : std::optional<std::string>(log)) &&
                  readBytes(temp) == tempFile);
            break;
        case Recovery::Busy: check(false); break;
    }
    return 0;
}
