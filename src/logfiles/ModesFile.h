#pragma once

namespace pelmar {

struct Context;

// Reads up to 30 mode names from "PelmarModes.txt"; a missing file gives no names.
void Load_Modes(Context& ctx);
// Puts the mode names into the mode menu and hides the unused items (when any name was read).
void Fill_Menu_Modes(Context& ctx);

}  // namespace pelmar
