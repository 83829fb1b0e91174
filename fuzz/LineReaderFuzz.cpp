// The line reader, the line writer and the field rules against a plain reference, on any
// bytes and any block size. The call comparisons of the search must give what the field
// rule gives.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "core/BandTable.h"
#include "core/LogLine.h"
#include "platform/LineReader.h"
#include "search/engine/CallMatcher.h"

namespace {

using namespace pelmar;
using namespace pelmar::fuzzing;

struct RefLine {
    std::string_view text;
    std::size_t start;
};

// CR LF or a CR alone ends a line; the last line may lack an ending.
std::vector<RefLine> referenceLines(std::string_view text) {
    std::vector<RefLine> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') continue;
        lines.push_back({text.substr(start, i - start), start});
        if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.push_back({text.substr(start), start});
    return lines;
}

// Cut after the first ";" n-1 times, then take what precedes the next ";".
bool referenceField(std::string_view line, int n, std::string_view& out) {
    for (int i = 1; i < n; ++i) {
        std::size_t p = line.find(';');
        if (p == std::string_view::npos) return false;
        line.remove_prefix(p + 1);
    }
    std::size_t p = line.find(';');
    if (p == std::string_view::npos) return false;
    out = line.substr(0, p);
    return true;
}

std::size_t referenceSeparator(std::string_view line, int k) {
    int seen = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == ';' && ++seen == k) return i;
    }
    return std::string_view::npos;
}

// Characters from position `from` (counted from 1), as many of `count` as exist.
std::string_view chars(std::string_view text, std::size_t from, std::size_t count) {
    return from - 1 < text.size() ? text.substr(from - 1, count) : std::string_view{};
}

// Both comparisons of field 2 with a call text, as the field rule defines them.
void checkCallMatcher(std::string_view line, std::string_view call) {
    const CallMatcher matcher(call);
    std::string_view field2;
    const bool has = referenceField(line, 2, field2);
    check(matcher.equals(line) == (has && field2 == call));
    const auto prefix = matcher.prefixOf(line);
    check(prefix.has_value() == (has && field2.starts_with(call)));
    if (prefix) check(*prefix == field2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t block = 1 + data[0] % 64;
    const std::size_t piece = 1 + data[size - 1] % 97;
    std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);

    const auto expected = referenceLines(text);
    MemoryInput input(text, piece);
    LineReader reader(input, block);
    MemoryOutput output;
    LineWriter writer(output, block);
    std::string rewritten;
    std::string_view line;
    std::string previousCall;
    std::size_t index = 0;
    while (reader.next(line)) {
        check(index < expected.size());
        check(line == expected[index].text);
        check(reader.lineStart() == expected[index].start);
        check(writer.writeLine(line));
        rewritten.append(line).append("\r\n");
        for (int n = 1; n <= 12; ++n) {
            std::string_view want;
            const bool has = referenceField(line, n, want);
            const auto got = fieldOf(line, n);
            check(got.has_value() == has);
            if (has) check(*got == want);
            check(field(line, n) == (has ? want : std::string_view{}));
            check(separatorPos(line, n) == referenceSeparator(line, n));
        }
        const std::string_view f3 = field(line, 3);
        check(gridDateText(f3) ==
              std::string(chars(f3, 7, 2)) + "." + std::string(chars(f3, 5, 2)) + "." + std::string(chars(f3, 1, 4)));
        check(gridTimeText(f3) == chars(f3, 9, 4));
        const std::string_view f7 = field(line, 7);
        const std::string_view khz = khzText(f7);
        check(khz == (f7.size() > 3 ? f7.substr(0, f7.size() - 3) : std::string_view{}));
        const std::string_view band = BandTable::bandOf(khz);
        check(band.empty() || band.size() <= 4);

        // A call from the line before, and pieces of it, so that matches happen.
        checkCallMatcher(line, previousCall);
        for (std::size_t cut = 0; cut < previousCall.size(); cut += 1 + previousCall.size() / 3) {
            checkCallMatcher(line, std::string_view(previousCall).substr(0, cut));
        }
        checkCallMatcher(line, field(line, 2));
        checkCallMatcher(line, line.substr(0, std::min<std::size_t>(line.size(), 3)));
        previousCall.assign(field(line, 2));
        if (index % 2 == 1 && !previousCall.empty()) previousCall.back() ^= 1;
        ++index;
    }
    check(!reader.failed());
    check(index == expected.size());
    check(reader.consumed() == text.size());
    check(writer.flush());
    check(output.text == rewritten);
    return 0;
}
