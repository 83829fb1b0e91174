/*
 * Builds the text of a marker's later records, host bytes before carried bytes and the restoring
 * record last.
 */
#include "testing/MarkerRecords.h"

namespace pelmar::testing {

std::string formatRecords(const SaveMarker& m) {
    std::string text;
    if (m.shortens() && m.hasCarried) {
        text += formatHostBytes(m.carried, m.carriedCrc) + formatCarried(m.carried, m.carriedCrc);
        // Carried 100 and hostBytes 100 give no second host record; hostBytes 150 does.
        if (m.hasHostBytes && m.hostBytes > m.carried) text += formatHostBytes(m.hostBytes, m.hostCrc);
    } else if (m.version != 1 && m.hasHostBytes) {
        text += formatHostBytes(m.hostBytes, m.hostCrc);
    }
    if (m.restoring) text += formatRestoring(m.carried, m.carriedCrc);
    return text;
}

}  // namespace pelmar::testing
