// The marker file of an unfinished save, "temp.dat.pending", which anyone may have edited.
// Any text parses without harm, and a complete record reads back the same after it is
// written again. A record as a save writes it reads back as itself; every piece of its first
// part that a crash can leave, cut at any byte, reads as cut short, since a save that stopped
// while it wrote that part had not touched the log yet; its second part cut short is left
// out, since a save writes the lines it names only after it.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <fuzzer/FuzzedDataProvider.h>

#include "FuzzSupport.h"
#include "logfiles/engine/SaveMarker.h"
#include "platform/Files.h"
#include "testing/MarkerRecords.h"

namespace {

using namespace pelmar;
using namespace pelmar::fuzzing;
using pelmar::testing::formatRecords;

bool same(const SaveMarker& a, const SaveMarker& b) {
    return a.version == b.version && a.logname == b.logname && a.oldSize == b.oldSize &&
           a.firstChange == b.firstChange && a.newSize == b.newSize && a.prefixCrc == b.prefixCrc &&
           a.oldCrc == b.oldCrc && a.tempCrc == b.tempCrc && a.editBytes == b.editBytes && a.editCrc == b.editCrc &&
           a.hasHostBytes == b.hasHostBytes && a.hostBytes == b.hostBytes && a.hostCrc == b.hostCrc &&
           a.hasCarried == b.hasCarried && a.carried == b.carried && a.carriedCrc == b.carriedCrc;
}

std::string formatted(const SaveMarker& m) { return formatMarker(m) + formatRecords(m); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view raw(reinterpret_cast<const char*>(data), size);
    SaveMarker parsed;
    if (parseMarker(raw, parsed) == MarkerState::Complete) {
        SaveMarker again;
        check(parseMarker(formatted(parsed), again) == MarkerState::Complete);
        check(same(parsed, again));
        check(isPlainFileName(parsed.logname));
        check(parsed.firstChange <= parsed.oldSize);
        // Only a save that takes stamps back makes the log shorter.
        if (parsed.shortens()) {
            check(parsed.newSize < parsed.oldSize && parsed.firstChange <= parsed.newSize);
        } else {
            check(parsed.firstChange < parsed.newSize && (parsed.version == 1 || parsed.oldSize <= parsed.newSize));
        }
    }

    FuzzedDataProvider fdp(data, size);
    SaveMarker m;
    // A growing save's marker as this Pelmar writes it, or as an earlier one did.
    m.version = fdp.ConsumeBool() ? 4 : 2;
    m.logname = fdp.ConsumeRandomLengthString(24);
    m.oldSize = fdp.ConsumeIntegral<std::uint64_t>() >> fdp.ConsumeIntegralInRange(0, 63);
    m.firstChange = fdp.ConsumeIntegralInRange<std::uint64_t>(0, m.oldSize);
    m.newSize = fdp.ConsumeIntegral<std::uint64_t>() >> fdp.ConsumeIntegralInRange(0, 63);
    if (m.version == 2) m.prefixCrc = fdp.ConsumeIntegral<std::uint32_t>();
    m.oldCrc = fdp.ConsumeIntegral<std::uint32_t>();
    m.tempCrc = fdp.ConsumeIntegral<std::uint32_t>();
    if (m.version == 4) {
        m.editBytes = fdp.ConsumeIntegral<std::uint32_t>();
        m.editCrc = fdp.ConsumeIntegral<std::uint32_t>();
    }
    const std::uint64_t hostBytes = fdp.ConsumeIntegral<std::uint32_t>();
    const std::uint32_t hostCrc = fdp.ConsumeIntegral<std::uint32_t>();
    const std::string text = formatMarker(m);
    SaveMarker back;
    const MarkerState state = parseMarker(text, back);
    const bool valid = isPlainFileName(m.logname) && m.firstChange < m.newSize && m.oldSize <= m.newSize;
    check(state == (valid ? MarkerState::Complete : MarkerState::Malformed));
    if (!valid) return 0;
    check(same(m, back));
    // Every piece a crash can leave: the first part cut at any byte reads as cut short, the
    // second as left out.
    for (std::size_t cut = 0; cut < text.size(); ++cut) {
        check(parseMarker(std::string_view(text).substr(0, cut), back) == MarkerState::Incomplete);
    }
    const std::string second = formatHostBytes(hostBytes, hostCrc);
    for (std::size_t cut = 0; cut < second.size(); ++cut) {
        check(parseMarker(text + second.substr(0, cut), back) == MarkerState::Complete && !back.hasHostBytes);
    }
    m.hasHostBytes = true;
    m.hostBytes = hostBytes;
    m.hostCrc = hostCrc;
    check(parseMarker(text + second, back) == MarkerState::Complete && same(m, back));
    return 0;
}
