#pragma once

namespace pelmar {

struct Context;
struct MainControls;

// Empties the 15 grid rows: no ticks, no texts, the state labels hidden. Cannot fail.
void clearGridRows(MainControls& w);

// Wipes the grid, the station and status labels and the search counters; with
// `keepinput` 1 the input box keeps its text. Cannot fail.
void Clear_Display(Context& ctx);

// Forgets what was derived from the current log, before another log is loaded. Cannot fail.
void Reset_Log_State(Context& ctx);

}  // namespace pelmar
