/*
 * Button handling that empties the search input, the display and the list of matches, and a yes/no
 * question whose answer goes back to the caller.
 */
#include "search/Commands.h"

#include "core/Context.h"
#include "core/Display.h"

namespace pelmar {

// TODO(commands): filters and Clear Screen.
void Band_Click(Context& ctx, int index) { (void)ctx, (void)index; }
void Mode_Click(Context& ctx, int index) { (void)ctx, (void)index; }
void BandDisplay_Click(Context& ctx) { (void)ctx; }
void ModDisplay_Click(Context& ctx) { (void)ctx; }
void SelOpen_Click(Context& ctx) { (void)ctx; }

void ClearButton_Click(Context& ctx) {
    ctx.win.inputfield.text.clear();
    Clear_Display(ctx);
    ctx.win.ListSel.clear();
    // Unlike the list cleared above, this one keeps its items: -1 only deselects, and it runs the
    // selection handling at once, even when nothing was selected.
    ctx.win.callslist.setSelectedIndex(-1);
}

bool Last_Call_Before_Exit(Context& ctx) {
    return ctx.messages.askYesNo("           Are you sure?", "   Exit the nice Pelmar");
}

}  // namespace pelmar
