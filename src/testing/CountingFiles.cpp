/*
 * Counts each open, then either refuses it because its path is listed or passes it on to the real
 * Files.
 */
#include "testing/CountingFiles.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace pelmar::testing {

namespace {

bool refused(const std::vector<fs::path>& paths, const fs::path& path, std::string* reason) {
    // Paths compare as written, so another spelling of a listed file is not refused.
    if (std::find(paths.begin(), paths.end(), path) == paths.end()) return false;
    if (reason) *reason = std::system_category().message(EACCES);
    return true;
}

}  // namespace

std::unique_ptr<InputFile> CountingFiles::openRead(const fs::path& path, std::string* reason) {
    // Counted before the refusal, so failed opens are included.
    ++reads;
    if (refused(failReading, path, reason)) return nullptr;
    return Files::openRead(path, reason);
}

std::unique_ptr<OutputFile> CountingFiles::openWrite(const fs::path& path, WriteMode mode, std::string* reason) {
    ++writes;
    if (refused(failWriting, path, reason)) return nullptr;
    return Files::openWrite(path, mode, reason);
}

}  // namespace pelmar::testing
