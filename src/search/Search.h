#pragma once

namespace pelmar {

struct Context;

// Scans the log for `inputtext` under the filters and fills the grid and status labels.
void Search_QSOs(Context& ctx);
// Fills grid row `rowcount` from `curline` and counts the QSO; overflow after 15 rows.
void Display_QSO(Context& ctx);
// "Display Overflow / More then 15 QSO"
void Overflow_Display(Context& ctx);
// One Blinktimer tick: toggles the status text between black and yellow.
void Blink_Tick(Context& ctx);

}  // namespace pelmar
