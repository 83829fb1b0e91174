#include "commands/Commands.h"

#include "commands/CallsList.h"
#include "core/Context.h"
#include "core/Display.h"
#include "core/Messages.h"
#include "core/Names.h"
#include "logfiles/Save.h"
#include "logfiles/Undo.h"

namespace pelmar {

// The filter commands only set the filter; the next poll searches the calls list's call.
void Band_Click(Context& ctx, int index) {
    if (index < 0 || index >= kBandItems) return;
    ctx.state.bandfilter = ctx.win.band[index].caption;
    ctx.win.BandDisplay.caption = ctx.state.bandfilter;
    Callslist_Click(ctx);
}

void Mode_Click(Context& ctx, int index) {
    if (index < 0 || index > kModeItems) return;
    ctx.state.modefilter = ctx.win.mode[index].caption;
    ctx.win.ModDisplay.caption = ctx.state.modefilter;
    Callslist_Click(ctx);
}

void BandDisplay_Click(Context& ctx) {
    ctx.state.bandfilter = kAllBands;
    ctx.win.BandDisplay.caption = kAllBands;
    Callslist_Click(ctx);
}

void ModDisplay_Click(Context& ctx) {
    ctx.state.modefilter = kAllModes;
    ctx.win.ModDisplay.caption = kAllModes;
    Callslist_Click(ctx);
}

void SelOpen_Click(Context& ctx) {
    Clear_Display(ctx);
    Callslist_Click(ctx);
}

void ClearButton_Click(Context& ctx) {
    ctx.win.inputfield.text.clear();
    Clear_Display(ctx);
    ctx.win.ListSel.clear();
    ctx.win.callslist.setSelectedIndex(-1);
}

void SaveButton_Click(Context& ctx) { Save_QSL_Marks(ctx); }

void UndoLastSave_Click(Context& ctx) { undoLastSave(ctx); }

bool Last_Call_Before_Exit(Context& ctx) { return ctx.messages.askYesNo(kExitQuestion, kExitTitle); }

}  // namespace pelmar
