#pragma once

namespace pelmar {

struct Context;

// Scans the first `linecount` lines of the log for `inputtext` under the filters and fills
// the grid and status labels; takes the lines from the list fill's pass when that pass was
// made for the same text, filters and log, else reads the log. A log that cannot be read is
// reported in a message box; the lines read before the failure count as usual.
void Search_QSOs(Context& ctx);
// Fills grid row `rowcount` from `curline` and counts the QSO; overflow after 15 rows.
// Cannot fail: a field the line lacks reads as empty.
void Display_QSO(Context& ctx);
// "Display Overflow / More then 15 QSO"
void Overflow_Display(Context& ctx);
// One Blinktimer tick: toggles the status text between black and yellow; does nothing
// while another handler runs (behind a modal box).
void blinkTick(Context& ctx);

}  // namespace pelmar
