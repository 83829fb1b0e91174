#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cards/engine/AdifNotes.h"
#include "platform/Files.h"

namespace pelmar {

// Called now and then with the work done so far of the whole; false stops the work.
using WorkProgress = std::function<bool(std::uint64_t done, std::uint64_t whole)>;

// What an export did. The file is written as "<target>.partial" and takes its name only when
// it is complete and flushed; whatever stops it removes the partial file again, so the
// target is either the whole new file or what it was before.
struct AdifExport {
    enum class Outcome {
        Written,
        Cancelled,  // stopped by the progress: nothing written
        Failed,     // path, reason: the file that could not be read or written and why
        IsTheLog,   // the target is the log itself, which an export never replaces
    };
    Outcome outcome = Outcome::Written;
    std::filesystem::path path;  // Written: the target
    std::string reason;
    std::uint64_t records = 0;
    AdifNotes notes;
};

// The QSOs given (line number and the line's bytes) of the log at `log` as an ADIF file at
// `target`, as a batch of cards to send: a QSO not sent yet is queued.
AdifExport exportQsos(Files& files, const std::filesystem::path& log, const std::filesystem::path& target,
                      std::string_view version, const std::vector<std::pair<std::int32_t, std::string>>& qsos,
                      const WorkProgress& progress);

// Every QSO of the log at `log` as an ADIF file at `target`, read as it is now, in one pass.
AdifExport exportLog(Files& files, const std::filesystem::path& log, const std::filesystem::path& target,
                     std::string_view version, const WorkProgress& progress);

}  // namespace pelmar
