/*
 * Decides whether the list fill's pass may replace a new read of the log, asking for the file's
 * status only once all the session values agree.
 */
#include "search/PollScan.h"

#include "core/Context.h"

namespace pelmar {

bool PollScan::fits(Context& ctx) const {
    const SessionState& s = ctx.state;
    if (log != ctx.logPath() || text != s.inputtext || linecount != s.linecount || bandfilter != s.bandfilter ||
        modefilter != s.modefilter || callmatchBefore != s.callmatch) {
        return false;
    }
    const FileStatus now = ctx.files.status(log);
    // A log missing at either moment never fits.
    return file.exists && now.exists && now.size == file.size && now.modifiedNs == file.modifiedNs;
}

}  // namespace pelmar
