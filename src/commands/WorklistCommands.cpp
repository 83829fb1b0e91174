/*
 * Carries the worklist's ticks into the log and reads log lines back for other commands.
 * saveWorklist settles the stamp, brings the list up to date through followLog, reads the ticked
 * lines afresh and hands them to stampLog as edits. linesOf is the reader that saveWorklist and
 * shownLines share; it reports its own failures, so both just pass its false on. After a save the
 * worklist follows the log before the main window searches again.
 */
#include "commands/WorklistCommands.h"

#include "commands/AwardCommands.h"
#include "core/BandTable.h"
#include "core/Context.h"
#include "core/Messages.h"
#include "core/Names.h"
#include "logfiles/DateStamp.h"
#include "logfiles/Save.h"
#include "logfiles/Undo.h"
#include "logfiles/engine/SaveEngine.h"
#include "search/Poll.h"
#include "worklist/engine/CardDate.h"

namespace pelmar {

namespace {

// Reads the lines of the indexes; on a line that changed, reads the log again and says so.
bool linesOf(Context& ctx, Worklist& list, const std::vector<std::uint32_t>& indexes,
             std::vector<std::pair<std::int32_t, std::string>>& lines) {
    std::string reason;
    // Stays 0 when the read itself failed, and then reason is shown; otherwise it is the number of
    // the line that no longer matches, and the list is read again before the message.
    std::int32_t changed = 0;
    if (list.table().readLines(ctx.files, list.log(), indexes, lines, &reason, &changed)) return true;
    if (changed != 0) {
        list.follow(ctx.files, ctx.logPath());
        ctx.messages.information(worklistLineChangedText(changed, displayPath(list.log())), kErrorTitle);
    } else {
        ctx.messages.information(failureText(kCannotReadLog, displayPath(list.log()), reason), kErrorTitle);
    }
    return false;
}

}  // namespace

Worklist::Follow followLog(Context& ctx, Worklist& list, bool report) {
    const Worklist::Follow follow = list.follow(ctx.files, ctx.logPath());
    if (follow == Worklist::Follow::Failed && report) {
        ctx.messages.information(failureText(kCannotReadLog, displayPath(ctx.logPath()), list.error()), kErrorTitle);
    }
    return follow;
}

bool logChanged(Context& ctx, const Worklist& list) { return list.stale(ctx.files, ctx.logPath()); }

std::vector<std::string> bandChoices() {
    std::vector<std::string> choices = {std::string(kAllBands)};
    for (int i = 0; i < BandTable::kCount; ++i) choices.emplace_back(BandTable::name(i));
    return choices;
}

std::string allModesChoice() { return std::string(kAllModes); }

std::string todayCardDate(Context& ctx) {
    Make_Date_Stamp(ctx);
    return cardDateText(ctx.state.datestamp);
}

bool saveWorklist(Context& ctx, Worklist& list, const std::string& cardDate) {
    std::string stamp;
    // The stamp is settled first, so a refused card date ends the command before the log is read.
    if (cardDate.empty()) {
        Make_Date_Stamp(ctx);
        stamp = ctx.state.datestamp;
    } else if (const auto given = cardStamp(cardDate)) {
        stamp = *given;
    } else {
        ctx.messages.information(cardDateRefusedText(cardDate), kErrorTitle);
        return false;
    }
    // The ticks are checked against the log as it is now.
    followLog(ctx, list, false);
    // One dropped tick stops the whole save, even when other ticks still stand; the message names
    // the first.
    if (!list.droppedTicks().empty()) {
        // The operator sees the log as it now is before anything is saved.
        ctx.messages.information(worklistLineChangedText(list.droppedTicks().front(), displayPath(list.log())),
                                 kErrorTitle);
        return false;
    }
    const std::vector<std::uint32_t> indexes = list.tickedIndexes();
    if (indexes.empty()) {
        Error_Display(ctx);
        return false;
    }
    std::vector<std::pair<std::int32_t, std::string>> lines;
    if (!linesOf(ctx, list, indexes, lines)) return false;
    std::vector<LogEdit> edits;
    for (const auto& [line, bytes] : lines) {
        // A line without a tick record gives an edit with both flags false instead of a null
        // access.
        const Worklist::Tick* tick = list.tickOf(line);
        edits.push_back({line, bytes, tick && tick->sent, tick && tick->received});
    }
    // Must be read before stampLog runs, because noteNewOnes is given the value from before the
    // save.
    const std::uint64_t said = ctx.win.announcement.said;
    const StampOutcome outcome = stampLog(ctx, edits, stamp);
    if (outcome.saved) {
        // Ticks go only after a successful save; a failed one keeps them for another try.
        list.clearTicks();
        followLog(ctx, list, false);
        searchAgain(ctx);
        showUndoState(ctx);
    }
    noteNewOnes(ctx, outcome, said);
    if (!outcome.message.empty()) ctx.messages.information(outcome.message, kErrorTitle);
    return outcome.saved;
}

bool shownLines(Context& ctx, Worklist& list, const std::vector<int>& rows,
                std::vector<std::pair<std::int32_t, std::string>>& lines) {
    std::vector<std::uint32_t> indexes;
    for (int row : rows) {
        // A row outside the shown list is skipped without a message, so fewer lines than rows may
        // be asked for.
        if (row >= 0 && static_cast<std::size_t>(row) < list.shown().size()) indexes.push_back(list.shown()[row]);
    }
    return linesOf(ctx, list, indexes, lines);
}

}  // namespace pelmar
