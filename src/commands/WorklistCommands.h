#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "worklist/Worklist.h"
#include "worklist/engine/CardDate.h"

namespace pelmar {

struct Context;

// The worklist's commands: every QSO of the current log in one table, its ticks saved
// through the same save as the grid's.

// Reads the current log into the worklist when it is not read yet or has changed since.
// A log that cannot be read is reported when `report` is set; the table keeps what was read.
Worklist::Follow followLog(Context& ctx, Worklist& list, bool report);

// Whether the worklist must read the current log: it read another, or the log changed.
bool logChanged(Context& ctx, const Worklist& list);

// The choices of the band filter, "All Bands" first, then the bands in menu order; and the
// first choice of the mode filter.
std::vector<std::string> bandChoices();
std::string allModesChoice();

// The card date the worklist offers: today, as YYYY-MM-DD.
std::string todayCardDate(Context& ctx);

// Stamps the worklist's ticks with the card date (empty: today): sent into field 5,
// received into field 6, through the save lock, its crash safety and the undo journal.
// Then the worklist reads the log again and the main window searches its call again, so
// that both show the log as it now is. Every failure is reported and keeps the ticks;
// true when the log holds the stamps.
bool saveWorklist(Context& ctx, Worklist& list, const std::string& cardDate);

// The bytes that the rows given (indexes into list.shown()) hold now in the log, as pairs
// of line number and line, in the order given: for commands that print or export QSOs.
// False after a message when the log cannot be read or a line no longer is its QSO; the
// worklist then shows the log as it now is.
bool shownLines(Context& ctx, Worklist& list, const std::vector<int>& rows,
                std::vector<std::pair<std::int32_t, std::string>>& lines);

}  // namespace pelmar
