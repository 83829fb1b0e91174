#pragma once

#include <optional>

#include "search/PollScan.h"

namespace pelmar {

struct Context;

// One MasterTimer tick: filter marks, stray ticks, and on changed input a cleared grid,
// the "Selected" list and the search. A poll with unchanged input reads no file. Cannot fail.
void Poll(Context& ctx);
// Searches the shown call again at once, as the log now is, after another window saved:
// the page shown and the ticks whose field is still empty stay, and the notice is not
// shown again. Nothing when no call is shown.
void searchAgain(Context& ctx);
// Upper-cases a to z of `inputtext`; every other byte stays.
void Convert_To_BigLetters(Context& ctx);
// Fills the "Selected" list with the calls that begin with `inputtext`; Autoselect. Returns
// its pass over the log for the search that follows in the same poll; none when the log
// could not be read whole or matched too many lines to keep. A log that cannot be read
// lists the lines read before the failure, without a message: the search that follows in
// the same poll reads the log itself and reports it.
std::optional<PollScan> Fill_ListSel(Context& ctx);

}  // namespace pelmar
