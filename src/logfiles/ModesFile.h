#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pelmar {

struct Context;

// Reads up to 30 mode names from "PelmarModes.txt"; a missing file gives no names, a file
// that exists but cannot be read gives no names and a message.
void Load_Modes(Context& ctx);
// Puts the mode names into the mode menu and hides the unused items (when any name was read).
void Fill_Menu_Modes(Context& ctx);

// The items of a modes file, at most `max`: an item ends at a comma or a line end (CR LF,
// CR or LF); spaces and tabs before and after an unquoted item are dropped; a quoted item
// runs to the next quote on its line and may hold commas. Blank space at the end of the
// text gives no item.
std::vector<std::string> readModeItems(std::string_view text, std::size_t max);

}  // namespace pelmar
