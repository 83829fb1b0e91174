// The poll's skipping scanner and the backup's block copy against the plain line reader:
// the same lines (the copy's also as its sink sees them), numbers, fields and bytes, on any log, text, line limit,
// block size and scan kernel, with the calls that only begin with the text returned or handed to a sink.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "platform/LineReader.h"
#include "search/engine/CallMatcher.h"
#include "search/engine/CallScanner.h"

namespace {

using namespace pelmar;
using namespace pelmar::fuzzing;

struct Found {
    std::int32_t number;
    std::string line;
    std::string call;
    bool exact;
    bool operator==(const Found&) const = default;
};

class LineList : public LineSink {
public:
    void line(std::string_view text) override { lines.emplace_back(text); }
    std::vector<std::string> lines;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 5) return 0;
    const std::size_t textLength = data[0] % 8;
    if (size < 5 + textLength) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 5, textLength);
    const std::int32_t limit = data[1] == 255 ? INT32_MAX : data[1];
    const std::size_t block = 1 + data[2] % 200;
    const std::size_t piece = 1 + data[3] % 97;
    const std::uint8_t steps = data[4];  // bit i: the i-th step asks for the next line, not the next match
    const std::vector<ScanKernel> kernels = scanKernels();
    const ScanKernel kernel = kernels[data[0] / 8 % kernels.size()];
    // The calls that only begin with the text go to a sink, which knows no line number.
    const bool sink = data[0] >= 128;
    const std::string_view log(reinterpret_cast<const char*>(data) + 5 + textLength, size - 5 - textLength);
    const CallMatcher matcher(text);

    // The plain scan: every line read and cut by the field rule.
    std::vector<Found> expected;
    std::int32_t expectedLines = 0;
    std::string expectedLast;
    {
        MemoryInput input(log, 4096);
        LineReader reader(input, 4096);
        std::string_view line;
        std::size_t step = 0;
        while (expectedLines < limit && reader.next(line)) {
            ++expectedLines;
            expectedLast.assign(line);
            auto prefix = matcher.prefixOf(line);
            const bool byLine = (steps >> (step % 8)) & 1;
            if (!byLine && !prefix) continue;
            const bool exact = prefix.has_value() && matcher.equals(line);
            if (sink && !byLine && !exact) {
                expected.push_back({0, "", std::string(*prefix), false});
                continue;
            }
            expected.push_back({expectedLines, byLine || exact ? std::string(line) : std::string(),
                                std::string(prefix.value_or("")), exact});
            ++step;
        }
    }

    std::vector<Found> found;
    MemoryInput input(log, piece);
    CallScanner scanner(input, text, limit, block, kernel);
    const std::function<void(std::string_view)> prefixes = [&found](std::string_view call) {
        found.push_back({0, "", std::string(call), false});
    };
    if (sink) scanner.handPrefixesTo(&prefixes);
    for (std::size_t step = 0;; ++step) {
        if ((steps >> (step % 8)) & 1) {
            std::string_view line;
            if (!scanner.nextLine(line)) break;
            auto prefix = matcher.prefixOf(line);
            found.push_back({scanner.linesRead(), std::string(line), std::string(prefix.value_or("")),
                             prefix.has_value() && matcher.equals(line)});
        } else {
            CallScanner::Match m;
            if (!scanner.nextMatch(m)) break;
            found.push_back({m.number, std::string(m.line), std::string(m.call), m.exact});
        }
        check(found.size() <= expected.size());
    }
    check(found == expected);
    check(scanner.linesRead() == expectedLines);
    check(scanner.lastLine() == expectedLast);
    check(!scanner.failed());

    // The block copy writes what LineReader's lines through LineWriter give.
    MemoryOutput viaLines;
    std::string last;
    bool any = false;
    std::vector<std::string> lines;
    {
        MemoryInput in(log, 4096);
        LineReader reader(in, 4096);
        LineWriter writer(viaLines, 4096);
        std::string_view line;
        while (reader.next(line)) {
            writer.writeLine(line);
            lines.emplace_back(line);
            last.assign(line);
            any = true;
        }
        check(writer.flush());
    }
    MemoryInput in(log, piece);
    MemoryOutput copied;
    LineList seen;
    LineCopy copy = copyLines(in, &copied, block, &seen);
    check(copied.text == viaLines.text);
    check(seen.lines == lines);
    check(copy.anyLine == any);
    check(copy.lastLine == last);
    check(!copy.readFailed && !copy.writeFailed);
    return 0;
}
