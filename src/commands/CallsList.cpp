/*
 * Empties the display, then puts the picked call into the input box.
 */
#include "commands/CallsList.h"

#include "core/Context.h"
#include "core/Display.h"

namespace pelmar {

void Callslist_Click(Context& ctx) {
    Clear_Display(ctx);
    ctx.win.inputfield.setText(std::string(ctx.win.callslist.selectedText()));
}

}  // namespace pelmar
