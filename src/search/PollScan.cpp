#include "search/PollScan.h"

#include "core/BandTable.h"
#include "core/Context.h"
#include "core/LogLine.h"
#include "core/Names.h"
#include "search/engine/CallMatcher.h"
#include "search/engine/CallScanner.h"

namespace pelmar {

bool passesFilters(const SessionState& s, std::string_view line) {
    if (s.modefilter != kAllModes && field(line, 10) != s.modefilter) return false;
    if (s.bandfilter != kAllBands) {
        std::string_view khz = khzText(field(line, 7));
        std::string_view band = BandTable::bandOf(khz);
        if ((band.empty() ? khz : band) != s.bandfilter) return false;
    }
    return true;
}

bool PollScan::fits(Context& ctx) const {
    const SessionState& s = ctx.state;
    if (log != ctx.logPath() || text != s.inputtext || linecount != s.linecount || bandfilter != s.bandfilter ||
        modefilter != s.modefilter || callmatchBefore != s.callmatch) {
        return false;
    }
    const FileStatus now = ctx.files.status(log);
    return file.exists && now.exists && now.size == file.size && now.modifiedNs == file.modifiedNs;
}

std::int32_t scanCalls(CallScanner& scanner, const SessionState& s, std::string_view text, std::int32_t callmatch,
                       const std::function<void(std::string_view call)>& onPrefix,
                       const std::function<void(std::int32_t lineno, std::string_view line)>& onFound) {
    const CallMatcher matcher(text);
    // Only exact matches come back from nextMatch; the other calls go straight to onPrefix.
    if (onPrefix) scanner.handPrefixesTo(&onPrefix);
    for (;;) {
        if (callmatch == 1) {
            std::string_view line;
            if (!scanner.nextLine(line)) break;
            if (onPrefix) {
                if (auto call = matcher.prefixOf(line)) onPrefix(*call);
            }
            if (!passesFilters(s, line)) continue;
            callmatch = matcher.equals(line) ? 1 : 0;
            if (callmatch == 1) onFound(scanner.linesRead(), line);
        } else {
            CallScanner::Match match;
            if (!scanner.nextMatch(match)) break;
            if (onPrefix) onPrefix(match.call);  // the sink has had all but the exact ones
            if (match.exact && passesFilters(s, match.line)) {
                callmatch = 1;
                onFound(match.number, match.line);
            }
        }
    }
    return callmatch;
}

}  // namespace pelmar
