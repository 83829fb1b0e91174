/*
 * Compares field 2 of the current line with the input text: whole for callmatch, as a prefix for
 * the list.
 */
#include "testing/CallRules.h"

#include "core/Context.h"
#include "core/LogLine.h"

namespace pelmar {

void Extract_Call(Context& ctx) {
    auto call = fieldOf(ctx.state.curline, 2);
    ctx.state.callmatch = (call && *call == ctx.state.inputtext) ? 1 : 0;
}

void Extract_Call2(Context& ctx) {
    auto call = fieldOf(ctx.state.curline, 2);
    // An empty inputtext is a prefix of every field 2.
    if (call && call->starts_with(ctx.state.inputtext)) {
        ctx.win.ListSel.addItem(*call);
        ++ctx.state.selcount;
    }
}

}  // namespace pelmar
