// The marker file of an unfinished save, "temp.dat.pending", which anyone may have edited.
// Any text parses without harm, and a complete record reads back the same after it is
// written again. A record as a save writes it reads back as itself, and every piece of it
// that a crash can leave, cut at any byte, reads as cut short: a save that stopped while
// it wrote the marker had not touched the log yet.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <fuzzer/FuzzedDataProvider.h>

#include "FuzzSupport.h"
#include "logfiles/SaveMarker.h"

namespace {

using namespace pelmar;
using namespace pelmar::fuzzing;

bool same(const SaveMarker& a, const SaveMarker& b) {
    return a.logname == b.logname && a.oldSize == b.oldSize && a.firstChange == b.firstChange &&
           a.newSize == b.newSize && a.crc == b.crc;
}

bool plainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\\:\0", 4)) == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view raw(reinterpret_cast<const char*>(data), size);
    SaveMarker parsed;
    if (parseMarker(raw, parsed) == MarkerState::Complete) {
        SaveMarker again;
        check(parseMarker(formatMarker(parsed), again) == MarkerState::Complete);
        check(same(parsed, again));
        check(plainName(parsed.logname));
        check(parsed.firstChange <= parsed.oldSize && parsed.firstChange < parsed.newSize);
    }

    FuzzedDataProvider fdp(data, size);
    SaveMarker m;
    m.logname = fdp.ConsumeRandomLengthString(24);
    m.oldSize = fdp.ConsumeIntegral<std::uint64_t>() >> fdp.ConsumeIntegralInRange(0, 63);
    m.firstChange = fdp.ConsumeIntegralInRange<std::uint64_t>(0, m.oldSize);
    m.newSize = fdp.ConsumeIntegral<std::uint64_t>() >> fdp.ConsumeIntegralInRange(0, 63);
    m.crc = fdp.ConsumeIntegral<std::uint32_t>();
    const std::string text = formatMarker(m);
    SaveMarker back;
    const MarkerState state = parseMarker(text, back);
    const bool valid = plainName(m.logname) && m.firstChange < m.newSize;
    check(state == (valid ? MarkerState::Complete : MarkerState::Malformed));
    if (valid) check(same(m, back));
    if (!valid) return 0;
    for (std::size_t cut = 0; cut < text.size(); ++cut) {
        check(parseMarker(std::string_view(text).substr(0, cut), back) == MarkerState::Incomplete);
    }
    return 0;
}
