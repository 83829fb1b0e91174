/*
 * Carries a batch of QSOs through its outgoing card work: labels, an ADIF file, and the mark that
 * the cards were sent. Both exports end in reportExport, which turns the outcome into message
 * boxes and a report. markCardsSent sorts the batch into lines to stamp, lines sent already and
 * lines that cannot take a mark, asks once, and saves. Only after a good save does it refresh the
 * grid and the undo state and bring the batch's own bytes up to date, since a later save compares
 * them with the log.
 */
#include "commands/Cards.h"

#include <set>

#include "cards/engine/QsoFields.h"
#include "core/Context.h"
#include "core/LogLine.h"
#include "core/Messages.h"
#include "core/Names.h"
#include "logfiles/DateStamp.h"
#include "logfiles/Save.h"
#include "logfiles/Undo.h"
#include "logfiles/engine/SaveEngine.h"
#include "platform/Cp1252.h"
#include "search/Poll.h"

namespace pelmar {

namespace fs = std::filesystem;

namespace {

// A QSO as a message names it: call, date and band.
std::string qsoText(std::string_view line) {
    const QsoFields f = QsoFields::of(line);
    std::string text = cp1252ToUtf8(f.call.value_or("")) + "  " + gridDateText(f.when.value_or("")) + "  " +
                       cp1252ToUtf8(cardBand(f.hertz.value_or("")));
    if (f.isSent()) text += "  (sent " + cp1252ToUtf8(*f.sent) + ")";
    return text;
}

std::string noteText(const AdifNote& n) {
    switch (n.issue) {
        case AdifIssue::NotAQso: return adifNoQsoText(n.line);
        case AdifIssue::CharacterLeftOut: return adifLeftOutText(n.line, cp1252ToUtf8(n.text), n.field);
        case AdifIssue::NoDate: return adifNoFieldText(n.line, cp1252ToUtf8(n.text), "date", "QSO_DATE");
        case AdifIssue::NoTime: return adifNoFieldText(n.line, cp1252ToUtf8(n.text), "time of day", "TIME_ON");
        case AdifIssue::NoFrequency:
            return adifNoFieldText(n.line, cp1252ToUtf8(n.text), "frequency in Hz", "FREQ and BAND");
        case AdifIssue::NoBand:
            return adifNoFieldText(n.line, cp1252ToUtf8(n.text), "frequency of an ADIF band", "BAND");
        case AdifIssue::NoMode: return adifNoFieldText(n.line, "", "mode", "MODE");
        case AdifIssue::SentNoDate: return adifNoFieldText(n.line, cp1252ToUtf8(n.text), "date sent", "QSLSDATE");
        case AdifIssue::ReceivedNoDate:
            return adifNoFieldText(n.line, cp1252ToUtf8(n.text), "date received", "QSLRDATE");
    }
    return {};
}

CardsReport reportExport(Context& ctx, const AdifExport& r) {
    switch (r.outcome) {
        case AdifExport::Outcome::Cancelled: return {};
        case AdifExport::Outcome::IsTheLog: ctx.messages.information(kNotTheLog, kErrorTitle); return {};
        case AdifExport::Outcome::Failed: {
            // One outcome covers both ends of the export, so the path decides the wording: the
            // log's own path means that reading failed, another that writing did.
            const bool read = r.path == ctx.logPath();
            ctx.messages.information(
                failureText(read ? kCannotReadLog : kCannotWriteAdif, displayPath(r.path), r.reason), kErrorTitle);
            return {};
        }
        case AdifExport::Outcome::Written: break;
    }
    CardsReport report{true, adifWrittenText(r.records, displayPath(r.path))};
    // A file written without notes needs no message box; the report's words are enough.
    if (r.notes.empty()) return report;
    std::string text = report.spoken;
    for (const auto& [mode, qsos] : r.notes.unknownModes)
        text += "\n\n" + adifUnknownModeText(cp1252ToUtf8(mode), qsos);
    if (!r.notes.first.empty()) text += "\n";
    listInto(text, r.notes.first, noteText, r.notes.count);
    ctx.messages.information(text, kCardsTitle);
    return report;
}

}  // namespace

LabelSheet cardLabels(const Context& ctx, const CardQsos& qsos, const SheetFormat& format, DateStyle dates,
                      int firstSlot) {
    return layOutLabels(qsos, format, dates, ctx.state.usercall, firstSlot);
}

bool mayWriteTo(Context& ctx, const fs::path& target) {
    const fs::path log = ctx.logPath();
    // The paths are compared first, then the files' status, because the same log can be reached
    // under a different path.
    if (target != log && !sameFile(ctx.files.status(log), ctx.files.status(target))) return true;
    ctx.messages.information(kNotTheLog, kErrorTitle);
    return false;
}

CardsReport exportCardsAdif(Context& ctx, const fs::path& target, const CardQsos& qsos, const WorkProgress& progress) {
    return reportExport(ctx, exportQsos(ctx.files, ctx.logPath(), target, ctx.state.version, qsos, progress));
}

CardsReport exportLogAdif(Context& ctx, const fs::path& target, const WorkProgress& progress) {
    return reportExport(ctx, exportLog(ctx.files, ctx.logPath(), target, ctx.state.version, progress));
}

CardsReport markCardsSent(Context& ctx, CardQsos& qsos) {
    std::vector<LogEdit> edits;
    // These views point into the strings of `qsos`, so the batch must stay untouched until both
    // lists have been turned into text.
    std::vector<std::string_view> sentAlready, cannot;
    std::set<std::int32_t> seen;
    for (const auto& [line, bytes] : qsos) {
        const QsoFields f = QsoFields::of(bytes);
        // insert reports false for a line number met before, so a QSO that is in the batch twice
        // gets one edit and is counted once in the question.
        if (!f.isQso() || !seen.insert(line).second) continue;
        if (f.isSent()) {
            sentAlready.push_back(bytes);
        } else if (separatorPos(bytes, 5) == std::string::npos) {
            cannot.push_back(bytes);  // field 5 is the line's last: a save never writes there
        } else {
            edits.push_back({line, bytes, true, false});
        }
    }
    std::string lists;
    if (!sentAlready.empty()) {
        lists += kSentAlreadyHeading;
        listInto(lists, sentAlready, qsoText);
    }
    if (!cannot.empty()) {
        lists += kCannotMarkHeading;
        listInto(lists, cannot, qsoText);
    }
    // With nothing to stamp there is no question and no save, only a message with the lists of
    // what was passed over.
    if (edits.empty()) {
        ctx.messages.information(std::string(qsos.empty() ? kNoQsosForCards : kAllSentAlready) + lists, kCardsTitle);
        return {};
    }
    if (!ctx.messages.askYesNo(markSentQuestion(edits.size()) + lists, kCardsTitle)) return {};

    // Sets ctx.state.datestamp, which the save, the batch update and the closing words all use, so
    // it must run before stampLog.
    Make_Date_Stamp(ctx);
    const StampOutcome outcome = stampLog(ctx, edits, ctx.state.datestamp);
    if (!outcome.saved) {
        ctx.messages.information(outcome.message, kErrorTitle);
        return {};
    }
    // The grid shows the log as it now is, and Undo Last Save offers this save.
    searchAgain(ctx);
    showUndoState(ctx);
    // A save that succeeded can still bring a message; it is shown, but the work counts as done.
    if (!outcome.message.empty()) ctx.messages.information(outcome.message, kErrorTitle);
    // The batch holds its lines as the save left them: each took the stamp after its fourth
    // ";", or the save would have refused them all.
    for (auto& [line, bytes] : qsos) {
        // Repeats the tests that chose the edits, so lines passed over stay as they are, while a
        // repeated line is updated in each copy. With stamp S, "a;b;c;d;;f" becomes "a;b;c;d;S;f".
        const QsoFields f = QsoFields::of(bytes);
        if (f.isQso() && !f.isSent() && separatorPos(bytes, 5) != std::string::npos)
            bytes.insert(separatorPos(bytes, 4) + 1, ctx.state.datestamp);
    }
    return {true, markedSentText(static_cast<std::size_t>(outcome.sent), ctx.state.datestamp)};
}

}  // namespace pelmar
