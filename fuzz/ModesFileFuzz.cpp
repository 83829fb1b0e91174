// The item reader of the modes file. On any bytes it stops, returns at most the asked
// number of items, each a piece of the text without line ends, and a smaller limit gives
// the first items of a larger one. The same bytes, read as a recipe, also build a modes
// file from chosen names with commas, line ends, blanks and quotes, which must read back
// as those names.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "FuzzSupport.h"
#include "logfiles/ModesFile.h"

namespace {

using pelmar::readModeItems;
using pelmar::fuzzing::check;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

void checkAnyText(std::string_view text) {
    const auto all = readModeItems(text, 40);
    check(all.size() <= 40);
    for (const std::string& item : all) {
        check(item.find_first_of("\r\n") == std::string::npos);
        check(text.find(item) != std::string_view::npos);
        // An item with a comma or a blank at either end was quoted, and a quoted item holds no quote.
        if (item.find(',') != std::string::npos || (!item.empty() && (isBlank(item.front()) || isBlank(item.back())))) {
            check(item.find('"') == std::string::npos);
        }
    }
    for (std::size_t max : {0u, 1u, 7u, 30u}) {
        const auto some = readModeItems(text, max);
        check(some.size() == std::min(max, all.size()));
        for (std::size_t i = 0; i < some.size(); ++i) check(some[i] == all[i]);
    }
}

// Builds a modes file from names and ways of writing them; returns the names.
std::vector<std::string> buildFile(FuzzedDataProvider& fdp, std::string& file) {
    static const char* const kEnds[] = {",", "\r\n", "\r", "\n", " ,", "\t\r\n"};
    std::vector<std::string> names;
    const std::size_t count = fdp.ConsumeIntegralInRange<std::size_t>(0, 35);
    for (std::size_t i = 0; i < count; ++i) {
        std::string name = fdp.ConsumeRandomLengthString(12);
        std::string kept;
        for (char c : name) {
            if (c != '"' && c != '\r' && c != '\n') kept += c;
        }
        const bool plainFits =
            !kept.empty() && kept.find(',') == std::string::npos && !isBlank(kept.front()) && !isBlank(kept.back());
        const bool quoted = !plainFits || fdp.ConsumeBool();
        file.append(fdp.ConsumeIntegralInRange<std::size_t>(0, 2), fdp.ConsumeBool() ? ' ' : '\t');
        if (quoted) {
            file += '"' + kept + '"';
            // What stands between the closing quote and the delimiter is dropped.
            if (fdp.ConsumeBool()) file += " x\t";
        } else {
            file += kept;
        }
        const bool last = i + 1 == count;
        if (!last || fdp.ConsumeBool()) file += kEnds[fdp.ConsumeIntegralInRange<std::size_t>(0, 5)];
        names.push_back(std::move(kept));
    }
    // Blank space at the end gives no item.
    if (fdp.ConsumeBool()) file += "  \r\n\t\r\n";
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    checkAnyText(std::string_view(reinterpret_cast<const char*>(data), size));

    FuzzedDataProvider fdp(data, size);
    std::string file;
    std::vector<std::string> names = buildFile(fdp, file);
    if (names.size() > 30) names.resize(30);
    check(readModeItems(file, 30) == names);
    return 0;
}
