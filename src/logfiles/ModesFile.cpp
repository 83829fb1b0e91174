#include "logfiles/ModesFile.h"

#include "core/Context.h"

namespace pelmar {

void Load_Modes(Context& ctx) {
    // TODO(modes): the item reader.
    ctx.state.modecount = 0;
}

void Fill_Menu_Modes(Context& ctx) {
    for (int i = 1; i <= ctx.state.modecount; ++i) ctx.win.mode[i].caption = ctx.state.modenames[i];
    if (ctx.state.modecount > 0) {
        for (int i = ctx.state.modecount + 1; i <= kModeItems; ++i) ctx.win.mode[i].visible = false;
    }
}

}  // namespace pelmar
