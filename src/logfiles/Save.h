#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Messages.h"

namespace pelmar {

struct Context;
struct SaveResult;
struct LogEdit;

// What a save of stamps came to: whether the log holds them, and the one message to show
// (empty when there is none).
struct StampOutcome {
    bool saved = false;
    int sent = 0;      // the stamps put into field 5
    int received = 0;  // and into field 6
    // The lines whose field 6 took a stamp, each with its call (field 2).
    std::vector<std::pair<std::int32_t, std::string>> receivedCards;
    std::string message;
};

// What "Save Data" does: stamps today's date into the ticked rows' empty
// QSL fields. Every failure is reported and keeps the ticks; the log is left as it was,
// or, when the failure came while it was being written, is finished from "temp.dat".
// Returns what the save came to; not saved when there was nothing to save.
StampOutcome Save_QSL_Marks(Context& ctx);
// Stamps `stamp` into the edits' empty fields under the save lock and records the save in
// the undo journal: what every window's save goes through. Shows nothing; the caller shows
// the outcome's message after it has redrawn what the save changed.
StampOutcome stampLog(Context& ctx, const std::vector<LogEdit>& edits, std::string_view stamp);
// "Wrong selection, nothing to save!"
void Error_Display(Context& ctx);
// The one message of a rewrite that did not end in Saved, as a save's or an undo's; empty
// when it did.
std::string saveResultText(const Context& ctx, const SaveResult& result, Rewrite what = Rewrite::Save);
// Finishes a save that a crash interrupted, or reports why it cannot and leaves the files
// alone. Runs at start-up, before any log is read.
void finishInterruptedSave(Context& ctx);

}  // namespace pelmar
