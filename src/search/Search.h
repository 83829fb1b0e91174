#pragma once

#include <optional>

#include "search/PollScan.h"

namespace pelmar {

struct Context;

// Scans the first `linecount` lines of the log for `inputtext` under the filters and fills
// the grid and status labels; takes the lines from the list fill's pass when one is given
// and it was made for the same text, filters and log, else reads the log. A log that cannot
// be read is reported in a message box; the lines read before the failure count as usual.
void Search_QSOs(Context& ctx, std::optional<PollScan> listFillPass = std::nullopt);
// Fills grid row `rowcount` from `curline` and counts the QSO; past the fifteenth row the
// QSO is counted and kept for the next pages. Cannot fail: a missing field reads as empty.
void Display_QSO(Context& ctx);
// Shows page `page` (from 0, held to the pages there are) of a search that found more QSOs
// than the grid holds; the ticks of the page left wait by their line for the save.
void showGridPage(Context& ctx, int page);
// "Display Overflow / More then 15 QSO", once a search, and how to see the other pages.
void Overflow_Display(Context& ctx);
// One Blinktimer tick: toggles the status text between black and yellow.
void blinkTick(Context& ctx);

}  // namespace pelmar
