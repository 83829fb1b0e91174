#include "core/Extract.h"

#include "core/BandTable.h"
#include "core/Context.h"
#include "core/LogLine.h"

namespace pelmar {

void Extract_Call(Context& ctx) {
    auto call = fieldOf(ctx.state.curline, 2);
    ctx.state.callmatch = (call && *call == ctx.state.inputtext) ? 1 : 0;
}

void Extract_Call2(Context& ctx) {
    auto call = fieldOf(ctx.state.curline, 2);
    if (call && call->starts_with(ctx.state.inputtext)) {
        ctx.win.ListSel.addItem(*call);
        ++ctx.state.selcount;
    }
}

void Extract_Band(Context& ctx) {
    ctx.state.lineband = khzText(field(ctx.state.curline, 7));
    Calc_Band(ctx);
}

void Calc_Band(Context& ctx) {
    std::string_view band = BandTable::bandOf(ctx.state.lineband);
    if (!band.empty()) ctx.state.lineband = band;
}

void Extract_Mode(Context& ctx) { ctx.state.linemode = field(ctx.state.curline, 10); }

}  // namespace pelmar
