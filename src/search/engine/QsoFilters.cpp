/*
 * Tests a log line's mode first, then its band, stopping at the first mismatch.
 */
#include "search/engine/QsoFilters.h"

#include "core/BandTable.h"
#include "core/LogLine.h"

namespace pelmar {

bool QsoFilters::pass(std::string_view line) const {
    if (mode != kAllModes && field(line, 10) != mode) return false;
    if (band != kAllBands) {
        std::string_view khz = khzText(field(line, 7));
        std::string_view bandOfLine = BandTable::bandOf(khz);
        // When bandOf gives an empty name, the kHz text itself must equal the filter.
        if ((bandOfLine.empty() ? khz : bandOfLine) != band) return false;
    }
    return true;
}

}  // namespace pelmar
