/*
 * Reads a file line by line into the caller's vector, which is emptied first.
 */
#include "testing/ReadAllLines.h"

#include "platform/LineReader.h"

namespace pelmar::testing {

bool readAllLines(Files& files, const fs::path& path, std::vector<std::string>& lines, std::string* reason) {
    lines.clear();
    auto input = files.openRead(path, reason);
    if (!input) return false;
    LineReader reader(*input);
    std::string_view line;
    while (reader.next(line)) lines.emplace_back(line);
    // The loop ends alike at the end of the file and on a failed read; only failed() tells them
    // apart.
    if (reader.failed()) {
        if (reason) *reason = reader.error();
        return false;
    }
    return true;
}

}  // namespace pelmar::testing
