// The save engine on any log with any edits, on real files in a scratch folder. Afterwards
// the log is, line by line, the old log but for the stamp in the edited lines' empty fields
// 5 and 6, with every line ended by CR LF and as many lines as before; or the save was
// stopped because an edit names no line or another text than its line holds, and the log
// kept every byte.
//
// Input: the log's bytes, followed by the edits at the end (read from the last byte back):
// the number of edits, then for each a byte choosing its line and a byte of flags (1 QSL
// sent, 2 QSL received, bits 2-4 all set: the edit shows another text than its line holds),
// then a byte choosing the index of the log's lines the save is handed: none, or one of
// every line, every second or every third, as the loading makes it.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "FuzzSupport.h"
#include "core/MainControls.h"
#include "logfiles/engine/SaveEngine.h"
#include "logfiles/engine/SaveMarker.h"
#include "platform/Files.h"
#include "testing/LineIndexOf.h"

namespace {

namespace fs = std::filesystem;
using namespace pelmar;
using namespace pelmar::fuzzing;

constexpr std::string_view kStamp = "20050314";

std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// CR LF or a CR alone ends a line; the last line may lack an ending.
std::vector<std::string> referenceLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') continue;
        lines.emplace_back(text.substr(start, i - start));
        if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

std::size_t nthSeparator(std::string_view line, int k) {
    int seen = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == ';' && ++seen == k) return i;
    }
    return std::string_view::npos;
}

void referenceStamp(std::string& line, int k) {
    std::size_t at = nthSeparator(line, k);
    if (at != std::string::npos && at + 1 < line.size() && line[at + 1] == ';') line.insert(at + 1, kStamp);
}

// The line with the stamp taken out after its k-th ";", when one stands there.
bool withoutStamp(std::string& line, int k) {
    std::size_t at = nthSeparator(line, k);
    if (at == std::string::npos || line.compare(at + 1, kStamp.size(), kStamp) != 0) return false;
    line.erase(at + 1, kStamp.size());
    return at + 1 < line.size() && line[at + 1] == ';';  // the field was empty and not the last
}

// The saved line is the old line, or the old line with the stamp in field 5, 6 or both.
bool onlyStampsAdded(const std::string& saved, const std::string& old) {
    if (saved == old) return true;
    std::string five = saved;
    if (withoutStamp(five, 5) && five == old) return true;
    std::string four = saved;
    if (withoutStamp(four, 4) && (four == old || (withoutStamp(four, 5) && four == old))) return true;
    return false;
}

struct Edit {
    std::uint8_t lineChoice;
    std::uint8_t flags;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider fdp(data, size);
    std::vector<Edit> edits(fdp.ConsumeIntegralInRange<std::size_t>(0, kGridRows));
    for (Edit& e : edits) e = {fdp.ConsumeIntegral<std::uint8_t>(), fdp.ConsumeIntegral<std::uint8_t>()};
    // 0: no index of the log's lines; else an index of every so many lines, as its loading
    // makes it, from which the save begins its pass.
    const int stride = fdp.ConsumeIntegralInRange<int>(0, 3);
    const std::string log = fdp.ConsumeRemainingBytesAsString();
    const std::vector<std::string> lines = referenceLines(log);

    const fs::path& folder = scratchFolder("pelmar-save-fuzz");
    std::error_code ec;
    fs::remove(folder / "temp.dat", ec);
    fs::remove(folder / "temp.dat.pending", ec);
    writeBytes(folder / "MixW2.log", log);

    // The edits as a save makes them from ticked rows: line numbers and the lines' texts.
    std::vector<LogEdit> request;
    std::vector<std::size_t> lineOf(edits.size());
    bool refused = false;
    for (std::size_t i = 0; i < edits.size(); ++i) {
        const std::size_t n = edits[i].lineChoice % (lines.size() + 2);  // 0 and beyond the end name no line
        const bool otherText = ((edits[i].flags >> 2) & 7) == 7;
        lineOf[i] = n;
        LogEdit e;
        e.line = static_cast<std::int64_t>(n);
        e.shown = n >= 1 && n <= lines.size() ? lines[n - 1] : "";
        if (otherText) e.shown += "x";
        e.sent = edits[i].flags & 1;
        e.received = edits[i].flags & 2;
        if (n < 1 || n > lines.size() || otherText) refused = true;
        request.push_back(std::move(e));
    }

    Files files;
    const LineIndex index = testing::lineIndexOf(log, std::max(stride, 1));
    const SaveResult result = saveEdits(files, folder, "MixW2.log", request, kStamp, stride > 0 ? &index : nullptr);
    const std::string after = readBytes(folder / "MixW2.log");

    if (refused) {
        check(result.outcome == SaveOutcome::Stopped && result.failure.what == SaveProblem::LineChanged);
        check(after == log);
        check(!fs::exists(folder / "temp.dat.pending"));
        return 0;
    }
    check(result.outcome == SaveOutcome::Saved);
    check(!fs::exists(folder / "temp.dat.pending"));
    // Where the lines of the log as saved begin, for the next save.
    check(result.index &&
          result.index->starts == testing::lineIndexOf(after, stride > 0 ? stride : LineIndex::kStride).starts);

    std::string expected;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string line = lines[i];
        for (std::size_t e = 0; e < edits.size(); ++e) {
            if (lineOf[e] != i + 1) continue;
            const std::uint8_t flags = edits[e].flags;
            if (flags & 1) referenceStamp(line, 4);
            if (flags & 2) referenceStamp(line, 5);
        }
        expected += line + "\r\n";
    }
    check(after == expected);
    // temp.dat holds, behind the marker's room, the new text from the start of the first line that changed, and is
    // not written when none did.
    if (expected == log) {
        check(!fs::exists(folder / "temp.dat"));
    } else {
        // The lines before the first byte that differs are the same and end in CR LF.
        std::size_t differs = 0;
        while (differs < log.size() && log[differs] == expected[differs]) ++differs;
        const std::size_t crlf = differs < 2 ? std::string::npos : expected.rfind("\r\n", differs - 2);
        const std::size_t firstChange = crlf == std::string::npos ? 0 : crlf + 2;
        // Followed by the edits that make the old text of it again.
        const std::string temp = readBytes(folder / "temp.dat");
        check(temp.size() > kMarkerRoom &&
              temp.substr(kMarkerRoom, expected.size() - firstChange) == expected.substr(firstChange));
    }

    // The same from the other side: as many lines, each the old one but for the stamps.
    std::vector<std::string> saved;
    for (std::size_t start = 0; start < after.size();) {
        std::size_t end = after.find("\r\n", start);
        check(end != std::string::npos);
        saved.push_back(after.substr(start, end - start));
        start = end + 2;
    }
    check(saved.size() == lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) check(onlyStampsAdded(saved[i], lines[i]));
    return 0;
}
