/*
 * Derives band and mode from the current line; Extract_Band leaves the kHz text in lineband for
 * Calc_Band.
 */
#include "core/Extract.h"

#include "core/BandTable.h"
#include "core/Context.h"
#include "core/LogLine.h"

namespace pelmar {

void Extract_Band(Context& ctx) {
    ctx.state.lineband = khzText(field(ctx.state.curline, 7));
    Calc_Band(ctx);
}

void Calc_Band(Context& ctx) {
    std::string_view band = BandTable::bandOf(ctx.state.lineband);
    // "14074" becomes "20m"; "14600" fits no band and stays.
    if (!band.empty()) ctx.state.lineband = band;
}

void Extract_Mode(Context& ctx) { ctx.state.linemode = field(ctx.state.curline, 10); }

}  // namespace pelmar
