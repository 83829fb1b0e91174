#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Files.h"
#include "search/engine/ScanKernels.h"

namespace pelmar {

// Reads a log in blocks and finds the lines whose field 2 begins with a text without
// cutting the lines between them, numbering lines by counting CR bytes, since each CR
// ends exactly one line (CR LF and CR alone end a line, LF alone does not). Reads at most
// `lineLimit` lines. Same lines, numbers and fields as LineReader with the field rule of
// core/LogLine.h; a line without the ";" that closes field 2 is never a match.
//
// It looks for ";" + text and keeps a hit only where that ";" is the first of its line.
// Where the text also begins many other fields (one letter; a digit, which begins every
// date) most hits would be false ones, so for such a text the same pass marks the first
// ";" of every line and looks only there. A longer text changes to that way when its
// false hits come too often.
class CallScanner {
public:
    static constexpr std::size_t kBlockSize = 1 << 17;  // fewer reads, and still in the core's cache
    using Kernel = ScanKernel;

    struct Match {
        std::int32_t number = 0;  // the line's number in the file, from 1
        std::string_view line;    // without its ending; only for an exact match, else empty
        std::string_view call;    // field 2
        bool exact = false;       // field 2 equals the text
    };

    // The text must outlive the scanner.
    CallScanner(InputFile& input, std::string_view text, std::int32_t lineLimit, std::size_t blockSize = kBlockSize,
                Kernel kernel = fastestScanKernel());

    // Moves to the next line that matches, passing over the lines before it. False at the
    // end of the file, after `lineLimit` lines and after a read failure (then failed()).
    // The views are valid until the next call.
    bool nextMatch(Match& match);
    // From now on nextMatch hands each call that only begins with the text to `sink`, in log
    // order, and returns only exact matches: a first letter finds a call in every few lines,
    // and each match returned costs more than the sink. Null: every match is returned again.
    // The sink must outlive its use.
    void handPrefixesTo(const std::function<void(std::string_view call)>* sink) { prefixSink_ = sink; }
    // From now on nextMatch returns only the lines whose field 2 equals the text: the scan
    // looks for the text closed by a ";", which far fewer fields begin with than with the
    // text alone (a letter, a digit). Not together with handPrefixesTo.
    void onlyExact();
    // Moves on by one line, whatever it holds; false as nextMatch.
    bool nextLine(std::string_view& line);

    // Lines passed so far, the one last returned by nextLine included; the line of a match
    // counts once the scan has passed its end.
    std::int32_t linesRead() const { return lines_; }
    // Once nextMatch or nextLine has returned false: the last line passed, empty when none.
    const std::string& lastLine() const { return lastLine_; }
    bool failed() const { return failed_; }
    std::string error() const { return error_; }

private:
    enum class Step { Found, Cut, Exhausted };

    bool refill();
    Step searchRegion(Match& match);
    void noteFalseHit();
    bool opensField2(std::size_t at) const;
    std::size_t after(std::size_t cr) const;
    void cutAtLimit(std::size_t from);
    void finish();
    std::string_view lineBefore(std::size_t end) const;

    InputFile& input_;
    std::string pattern_;    // ";" + text, and ";" when only exact matches are wanted
    std::size_t afterText_;  // where the byte after the text stands in the pattern
    bool impossible_;        // a text with ";" or CR can begin no field 2
    bool byField2_;          // look only after the first ";" of each line
    bool inField1_ = true;   // pos_ lies before the first ";" of its line (kept while byField2_)
    bool inMatch_ = false;   // pos_ lies in the line of the match last returned, not yet counted
    std::int32_t falseHits_ = 0;
    const std::function<void(std::string_view)>* prefixSink_ = nullptr;
    Kernel kernel_;
    ScanFinder find_;
    std::int32_t lineLimit_;
    std::vector<char> buffer_;
    std::size_t readAt_ = 0;  // where each read of a block goes
    std::size_t front_ = 0;   // where the buffer's first line begins
    std::size_t pos_ = 0;     // where the next line to pass begins
    std::size_t limit_ = 0;   // just past the last line ending in the buffer
    std::size_t end_ = 0;     // end of the bytes read
    bool pendingLf_ = false;  // the bytes read so far end with a CR: an LF next belongs to it
    bool eof_ = false;
    bool done_ = false;
    bool failed_ = false;
    std::int32_t lines_ = 0;
    std::string lastLine_;
    std::string error_;
};

}  // namespace pelmar
