#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Files.h"

namespace pelmar {

// Reads a log in blocks and finds the lines whose field 2 begins with a text without
// cutting the lines between them: it looks for ";" + text, keeps a hit only where that ";"
// is the first of its line, and numbers lines by counting CR bytes, since each CR ends
// exactly one line (CR LF and CR alone end a line, LF alone does not). Reads at most
// `lineLimit` lines. Same lines, numbers and fields as LineReader with the field rule of
// core/LogLine.h; a line without the ";" that closes field 2 is never a match.
class CallScanner {
public:
    static constexpr std::size_t kBlockSize = 1 << 16;  // stays in the core's cache

    struct Match {
        std::int32_t number = 0;  // the line's number in the file, from 1
        std::string_view line;    // without its ending
        std::string_view call;    // field 2
        bool exact = false;       // field 2 equals the text
    };

    // The text must outlive the scanner.
    CallScanner(InputFile& input, std::string_view text, std::int32_t lineLimit, std::size_t blockSize = kBlockSize);

    // Moves to the next line that matches, passing over the lines before it. False at the
    // end of the file, after `lineLimit` lines and after a read failure (then failed()).
    // The views are valid until the next call.
    bool nextMatch(Match& match);
    // Moves on by one line, whatever it holds; false as nextMatch.
    bool nextLine(std::string_view& line);

    // Lines passed so far, the one last returned included.
    std::int32_t linesRead() const { return lines_; }
    // Once nextMatch or nextLine has returned false: the last line passed, empty when none.
    const std::string& lastLine() const { return lastLine_; }
    bool failed() const { return failed_; }
    std::string error() const { return error_; }

private:
    enum class Step { Found, Cut, Exhausted };

    bool refill();
    Step searchRegion(Match& match);
    std::size_t findCandidate(std::size_t from, std::size_t to, std::size_t& crs) const;
    bool opensField2(std::size_t at) const;
    std::size_t after(std::size_t cr) const;
    void cutAtLimit(std::size_t from);
    void finish();
    std::string_view lineBefore(std::size_t end) const;

    InputFile& input_;
    std::string pattern_;  // ";" + text
    bool impossible_;      // a text with ";" or CR can begin no field 2
    std::int32_t lineLimit_;
    std::vector<char> buffer_;
    std::size_t front_ = 0;  // where the buffer's first line begins
    std::size_t pos_ = 0;    // where the next line to pass begins
    std::size_t limit_ = 0;  // just past the last line ending in the buffer
    std::size_t end_ = 0;    // end of the bytes read
    bool pendingLf_ = false; // the bytes read so far end with a CR: an LF next belongs to it
    bool eof_ = false;
    bool done_ = false;
    bool failed_ = false;
    std::int32_t lines_ = 0;
    std::string lastLine_;
    std::string error_;
};

}  // namespace pelmar
