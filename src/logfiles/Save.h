#pragma once

namespace pelmar {

struct Context;

// The click handling of "Save Data": stamps today's date into the ticked rows' empty
// QSL fields. Every failure is reported; the log is never left half written.
void Save_QSL_Marks(Context& ctx);
// "Wrong selection, nothing to save!"
void Error_Display(Context& ctx);
// Finishes a save that a crash interrupted, or reports why it cannot. Runs at start-up.
void Finish_Interrupted_Save(Context& ctx);

}  // namespace pelmar
