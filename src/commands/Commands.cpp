#include "commands/Commands.h"

#include "commands/AwardCommands.h"
#include "commands/CallsList.h"
#include "core/Context.h"
#include "core/Display.h"
#include "core/Messages.h"
#include "core/Names.h"
#include "core/SpokenText.h"
#include "logfiles/Save.h"
#include "logfiles/Undo.h"
#include "search/Search.h"

namespace pelmar {

namespace {

// A filter command searches nothing when no call is selected in the calls list: the grid and
// the input box go empty without a search result to speak, so the change is spoken here.
void restartWithFilter(Context& ctx, const std::string& filter) {
    Callslist_Click(ctx);
    if (ctx.win.inputfield.text.empty()) ctx.win.announcement.say(filterClearedText(filter));
}

}  // namespace

// The filter commands only set the filter; the next poll searches the calls list's call.
void Band_Click(Context& ctx, int index) {
    if (index < 0 || index >= kBandItems) return;
    ctx.state.bandfilter = ctx.win.band[index].caption;
    ctx.win.BandDisplay.caption = ctx.state.bandfilter;
    restartWithFilter(ctx, ctx.state.bandfilter);
}

void Mode_Click(Context& ctx, int index) {
    if (index < 0 || index >= kModeItems) return;
    ctx.state.modefilter = ctx.win.mode[index].caption;
    ctx.win.ModDisplay.caption = ctx.state.modefilter;
    restartWithFilter(ctx, ctx.state.modefilter);
}

void BandDisplay_Click(Context& ctx) {
    ctx.state.bandfilter = kAllBands;
    ctx.win.BandDisplay.caption = kAllBands;
    restartWithFilter(ctx, ctx.state.bandfilter);
}

void ModDisplay_Click(Context& ctx) {
    ctx.state.modefilter = kAllModes;
    ctx.win.ModDisplay.caption = kAllModes;
    restartWithFilter(ctx, ctx.state.modefilter);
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
    ctx.win.announcement.say("Screen cleared.");
}

void SaveButton_Click(Context& ctx) {
    const std::uint64_t said = ctx.win.announcement.said;
    noteNewOnes(ctx, Save_QSL_Marks(ctx), said);
}

void UndoLastSave_Click(Context& ctx) { undoLastSave(ctx); }

void showNextGridPage(Context& ctx) { showGridPage(ctx, ctx.pages.page + 1); }

void showPreviousGridPage(Context& ctx) { showGridPage(ctx, ctx.pages.page - 1); }

bool Last_Call_Before_Exit(Context& ctx) { return ctx.messages.askYesNo(kExitQuestion, kExitTitle); }

}  // namespace pelmar
