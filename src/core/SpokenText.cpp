/*
 * Composes the phrases spoken for the search result, the grid's boxes, a save, an undo and a
 * cleared filter. Each function builds a new string from its arguments and leaves the window model
 * unchanged. The grid texts read parallel label arrays by one row index and share the helpers
 * below, so a box's name and its description judge the same state label. Missing captions shorten
 * a phrase instead of leaving gaps in it.
 */
#include "core/SpokenText.h"

#include <string_view>

namespace pelmar {

namespace {

// Counts are shown with a space before them; spoken, that space is a pause too many.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    // The result is a view into the caller's text and is valid only as long as that text.
    return text;
}

std::string joined(std::initializer_list<std::string_view> parts) {
    std::string text;
    for (std::string_view part : parts) {
        if (part.empty()) continue;
        if (!text.empty()) text += ", ";
        text += part;
    }
    return text;
}

// The grid's "hhmm", read as a time rather than a number.
std::string spokenTime(std::string_view hhmm) {
    // "1024" becomes "10:24"; text of another length passes unchanged, and an empty one is then
    // dropped by joined.
    if (hhmm.size() != 4) return std::string(hhmm);
    return std::string(hhmm.substr(0, 2)) + ":" + std::string(hhmm.substr(2));
}

// Indexes without a check, so the row must already be known to lie in the grid.
const Label& stateLabel(const MainControls& w, int row, QslColumn column) {
    return column == QslColumn::Sent ? w.QSLS[row] : w.QSL[row];
}

std::string_view columnName(QslColumn column) { return column == QslColumn::Sent ? "QSL sent" : "QSL received"; }

std::string_view stateWords(QslColumn column, bool set) {
    if (column == QslColumn::Sent) return set ? "already sent" : "not yet sent";
    return set ? "already received" : "not yet received";
}

// A row shows a QSO while it holds a line number: rows beyond the search's stay empty.
bool showsQso(const MainControls& w, int row) { return !w.qsoindex[row].caption.empty(); }

std::string plural(int count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

}  // namespace

std::string searchResultText(const MainControls& w) {
    const std::string_view status = trimmed(w.userinfo.caption);
    if (status.empty()) return {};
    // The station label shows the call once QSOs were found; the search's text stands for it
    // before.
    const std::string& call = w.stncall.caption.empty() ? w.stncall.tag : w.stncall.caption;
    std::string text = call.empty() ? std::string() : call + ": ";
    return text + joined({status, trimmed(w.DispConf.caption)});
}

std::string gridBoxName(const MainControls& w, int row, QslColumn column) {
    // The range check must come first, since showsQso indexes the labels with the row.
    if (row < 0 || row >= kGridRows) return {};
    if (!showsQso(w, row)) return joined({columnName(column), "row " + std::to_string(row + 1) + " empty"});
    // Without a band the whole part stays empty, or a lone "kHz" would be spoken.
    const std::string khz = w.qsoband[row].caption.empty() ? std::string() : w.qsoband[row].caption + " kHz";
    const std::string call = w.stncall.caption;
    // The views passed here point to temporary strings that live until the statement ends; joined
    // has copied them by then.
    return joined({columnName(column), call, w.qsodate[row].caption, spokenTime(w.qsotime[row].caption), khz,
                   w.qsomode[row].caption, "line " + w.qsoindex[row].caption,
                   stateWords(column, stateLabel(w, row, column).caption == "Y")});
}

std::string gridBoxDescription(const MainControls& w, int row, QslColumn column) {
    if (row < 0 || row >= kGridRows || !showsQso(w, row)) return {};
    if (stateLabel(w, row, column).caption != "Y") return {};
    return column == QslColumn::Sent ? "The QSL sent date is set already: this box cannot be ticked."
                                     : "The QSL received date is set already: this box cannot be ticked.";
}

std::string tickTakenBackText(const MainControls& w, int row, QslColumn column) {
    return "Not ticked: " + std::string(stateWords(column, true)) + " on line " + w.qsoindex[row].caption + ".";
}

std::string savedText(int sent, int received, const std::string& stamp) {
    if (sent == 0 && received == 0) return "Nothing was saved: no box is ticked.";
    const std::string sentText = sent > 0 ? std::to_string(sent) + " QSL sent" : std::string();
    const std::string receivedText = received > 0 ? std::to_string(received) + " QSL received" : std::string();
    std::string both = sentText;
    // The link is needed only between two halves: 2 and 0 give "2 QSL sent", 2 and 1 give "2 QSL
    // sent and 1 QSL received".
    if (!sentText.empty() && !receivedText.empty()) both += " and ";
    both += receivedText;
    return "Saved: " + both + " stamped " + stamp + ".";
}

std::string undoneText(int undone, int refused) {
    std::string text = "Last save undone: " + plural(undone, "stamp", "stamps") + " taken back.";
    if (refused > 0) text += " " + plural(refused, "stamp", "stamps") + " could not be taken back.";
    return text;
}

std::string filterClearedText(const std::string& filter) {
    return "Filter " + filter + ". No call is selected in the List of Calls: the input box is empty.";
}

}  // namespace pelmar
