// The line reader and the field rules against a plain reference, on any bytes and any
// block size.
#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/BandTable.h"
#include "core/LogLine.h"
#include "platform/LineReader.h"

namespace {

using namespace pelmar;

class MemoryInput : public InputFile {
public:
    MemoryInput(std::string_view text, std::size_t piece) : text_(text), piece_(piece) {}
    long long read(char* buffer, std::size_t size) override {
        std::size_t n = std::min({size, piece_, text_.size() - pos_});
        std::memcpy(buffer, text_.data() + pos_, n);
        pos_ += n;
        return static_cast<long long>(n);
    }
    std::string error() const override { return {}; }

private:
    std::string_view text_;
    std::size_t piece_;
    std::size_t pos_ = 0;
};

// CR LF or a CR alone ends a line; the last line may lack an ending.
std::vector<std::string_view> referenceLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') continue;
        lines.push_back(text.substr(start, i - start));
        if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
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

void check(bool ok) {
    if (!ok) std::abort();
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
    std::string_view line;
    std::size_t index = 0;
    while (reader.next(line)) {
        check(index < expected.size());
        check(line == expected[index]);
        for (int n = 1; n <= 12; ++n) {
            std::string_view want;
            const bool has = referenceField(line, n, want);
            const auto got = fieldOf(line, n);
            check(got.has_value() == has);
            if (has) check(*got == want);
            check(field(line, n) == (has ? want : std::string_view{}));
            const std::size_t pos = separatorPos(line, n);
            if (pos != std::string_view::npos) check(line[pos] == ';');
        }
        const std::string_view f3 = field(line, 3);
        (void)gridDateText(f3);
        check(gridTimeText(f3).size() <= 4);
        const std::string_view khz = khzText(field(line, 7));
        const std::string_view band = BandTable::bandOf(khz);
        check(band.empty() || band.size() <= 4);
        ++index;
    }
    check(!reader.failed());
    check(index == expected.size());
    check(reader.consumed() == text.size());
    return 0;
}
