// The start that finds an unfinished save: the log, "temp.dat" and the marker as a crash,
// the host or a curious user may have left them, on real files in a scratch folder.
// Whatever they hold, the finishing either gives up and leaves every file as it was, or
// removes the marker having left the log alone or made it exactly the text of "temp.dat",
// and only from a log that the save had been writing. A save cut short while it wrote the
// log, with its marker and "temp.dat" intact, is always finished. No other file changes.
#include <unistd.h>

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
#include "logfiles/Crc32.h"
#include "logfiles/SaveEngine.h"
#include "logfiles/SaveMarker.h"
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
    Crc32 crc;
    crc.update(bytes);
    return crc.value();
}

// How the log stands when the next start looks at it.
enum class LogState { Old, HalfRewritten, PartlyGrown, New, NewAndHostLine, OldAndHostLine, Other, Missing, Folder };

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider fdp(data, size);
    const std::string oldText = fdp.ConsumeRandomLengthString(300);
    const std::size_t firstChange = fdp.ConsumeIntegralInRange<std::size_t>(0, oldText.size());
    std::string newText = oldText.substr(0, firstChange) + fdp.ConsumeRandomLengthString(300);
    // Stamps and line ends only add bytes: a save's new text is never shorter than the old.
    if (newText.size() < oldText.size()) newText += oldText.substr(newText.size());
    if (newText.size() == firstChange) newText += "\r\n";
    const auto state = static_cast<LogState>(fdp.ConsumeIntegralInRange(0, 8));
    const std::size_t common = std::min(oldText.size(), newText.size());
    const std::size_t cut = fdp.ConsumeIntegralInRange<std::size_t>(firstChange, std::max(firstChange, common));
    const std::string hostLine = "H;Q7;" + fdp.ConsumeRandomLengthString(8) + "\r\n";

    SaveMarker marker{"MixW2.log", oldText.size(), firstChange, newText.size(), crcOf(newText)};
    const int markerDamage = fdp.ConsumeIntegralInRange(0, 9);  // 0 to 4: intact
    const int tempDamage = fdp.ConsumeIntegralInRange(0, 7);    // 0 to 4: intact
    switch (markerDamage) {
        case 5: marker.crc ^= 1u << fdp.ConsumeIntegralInRange(0, 31); break;
        case 6: marker.oldSize += fdp.ConsumeIntegralInRange<std::uint64_t>(1, 3); break;
        case 7: marker.logname = fdp.ConsumeBool() ? "gone.log" : "../other.log"; break;
        default: break;
    }
    std::string markerText = formatMarker(marker);
    if (markerDamage == 8) markerText.resize(fdp.ConsumeIntegralInRange<std::size_t>(0, markerText.size()));
    if (markerDamage == 9) markerText = fdp.ConsumeRandomLengthString(200);
    std::string tempText = newText;
    if (tempDamage == 5 && !tempText.empty()) tempText.pop_back();
    if (tempDamage == 6) tempText[fdp.ConsumeIntegralInRange<std::size_t>(0, tempText.size() - 1)] ^= 0x20;
    const bool tempMissing = tempDamage == 7;

    std::optional<std::string> logText;
    switch (state) {
        case LogState::Old: logText = oldText; break;
        case LogState::HalfRewritten: logText = newText.substr(0, cut) + oldText.substr(cut); break;
        case LogState::PartlyGrown:
            logText = oldText + newText.substr(std::min(oldText.size(), newText.size()),
                                               fdp.ConsumeIntegralInRange<std::size_t>(0, newText.size()));
            break;
        case LogState::New: logText = newText; break;
        case LogState::NewAndHostLine: logText = newText + hostLine; break;
        case LogState::OldAndHostLine: logText = oldText + hostLine; break;
        case LogState::Other: logText = fdp.ConsumeRemainingBytesAsString(); break;
        case LogState::Missing:
        case LogState::Folder: break;
    }

    const fs::path& folder = scratchFolder("pelmar-finish-fuzz");
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path(), ec);
    const fs::path log = folder / "MixW2.log", temp = folder / "temp.dat", pending = folder / "temp.dat.pending";
    const fs::path other = folder / "other.log";
    if (logText) writeBytes(log, *logText);
    if (state == LogState::Folder) fs::create_directory(log);
    if (!tempMissing) writeBytes(temp, tempText);
    writeBytes(pending, markerText);
    writeBytes(other, oldText);

    Files files;
    const RecoveryResult result = finishPendingSave(files, folder);
    const bool gaveUp = result.outcome == Recovery::Unfinished;

    const std::optional<std::string> logAfter = readBytes(log);
    check(readBytes(temp) == (tempMissing ? std::nullopt : std::optional<std::string>(tempText)));
    check(readBytes(other) == oldText);
    const bool intact = markerDamage <= 4 && tempDamage <= 4;
    const bool writing = state == LogState::Old || state == LogState::HalfRewritten ||
                         state == LogState::PartlyGrown || state == LogState::New || state == LogState::NewAndHostLine;
    if (intact && writing) {
        check(!gaveUp);
        check(logAfter == (state == LogState::NewAndHostLine ? *logText : newText));
    }
    if (gaveUp) {
        check(result.failure.what != SaveProblem::None);
        check(logAfter == logText);
        check(readBytes(pending) == markerText);
        check(state != LogState::Folder || fs::is_directory(log));
        return 0;
    }
    check(!fs::exists(pending));
    if (logAfter != logText) {
        // Made the saved text, from a log that the save the marker records may have been
        // writing: as long as its old size, or grown by the new text only, and the same
        // as the new text before the first change.
        check(result.outcome == Recovery::Finished);
        SaveMarker seen;
        check(parseMarker(markerText, seen) == MarkerState::Complete);
        check(logText && logAfter == tempText);
        const std::size_t recordedOld = seen.oldSize, recordedFirst = seen.firstChange;
        check(logText->compare(0, recordedFirst, tempText, 0, recordedFirst) == 0);
        check(logText->size() == recordedOld ||
              (logText->size() > recordedOld && logText->size() <= tempText.size() &&
               logText->compare(recordedOld, std::string::npos, tempText, recordedOld,
                                logText->size() - recordedOld) == 0));
    }
    return 0;
}
