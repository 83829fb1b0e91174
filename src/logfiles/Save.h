#pragma once

#include <string>

namespace pelmar {

struct Context;
struct SaveResult;

// What "Save Data" does: stamps today's date into the ticked rows' empty
// QSL fields. Every failure is reported and keeps the ticks; the log is left as it was,
// or, when the failure came while it was being written, is finished from "temp.dat".
void Save_QSL_Marks(Context& ctx);
// "Wrong selection, nothing to save!"
void Error_Display(Context& ctx);
// The one message of a rewrite that did not end in Saved; empty when it did.
std::string saveResultText(const Context& ctx, const SaveResult& result);
// Finishes a save that a crash interrupted, or reports why it cannot and leaves the files
// alone. Runs at start-up, before any log is read.
void finishInterruptedSave(Context& ctx);

}  // namespace pelmar
