/*
 * Turns matching log lines into grid rows, counts and a status text, and pages through results the
 * grid cannot hold. Search_QSOs takes the lines from the list fill's pass or from a new read and
 * sends both through one lambda, which puts each line into the session state for Display_QSO to
 * read. Lines that are kept also go into ctx.pages, from which showGridPage refills the grid
 * without reading the log. The code here only adds to foundcount and confcount, so they must be
 * reset before a search.
 */
#include "search/Search.h"

#include <algorithm>
#include <cassert>
#include <string>
#include <string_view>

#include "core/Context.h"
#include "core/CountText.h"
#include "core/Display.h"
#include "core/Extract.h"
#include "core/LogLine.h"
#include "core/Messages.h"
#include "core/Names.h"
#include "search/engine/LogPass.h"

namespace pelmar {

namespace {

constexpr Colour kFilled = 8454016;  // light green: "Y"
// Red is the low byte: 12632319 is hex C0C0FF, so blue 192, green 192, red 255.
constexpr Colour kEmpty = 12632319;  // light red: "N"
constexpr Colour kBlinkYellow = 65535;

void setState(Label& label, bool filled) {
    label.backColour = filled ? kFilled : kEmpty;
    label.caption = filled ? "Y" : "N";
}

// The leading "NO" appears only when a filter is set, and Search_QSOs starts the blinking by it;
// change both together.
std::string statusText(const SessionState& s) {
    bool band = s.bandfilter != kAllBands;
    bool mode = s.modefilter != kAllModes;
    if (band && mode) return "NO " + s.bandfilter + "/" + s.modefilter + " QSO";
    if (band) return "NO " + s.bandfilter + " QSO";
    if (mode) return "NO " + s.modefilter + " QSO";
    return "call not in log";
}

// "Log Data", and while the grid shows a page of more QSOs, which of them.
std::string headingText(const GridPages& pages) {
    if (pages.count() <= 1) return std::string(kLogDataHeading);
    // With 15 rows to a page and 40 QSOs, page 2 gives first 30 and last min(45, 40) = 40, shown
    // as "QSO 31-40 of 40".
    const std::size_t first = static_cast<std::size_t>(pages.page) * kGridRows;
    const std::size_t last = std::min(first + kGridRows, pages.rows.size());
    return std::string(kLogDataHeading) + "  -  QSO " + std::to_string(first + 1) + "-" + std::to_string(last) +
           " of " + std::to_string(pages.rows.size()) + "  (PgUp / PgDn)";
}

}  // namespace

void Search_QSOs(Context& ctx, std::optional<PollScan> listFillPass) {
    SessionState& s = ctx.state;
    MainControls& w = ctx.win;
    ctx.pages.clear();
    s.rowcount = 0;
    s.lineno = 1;
    const std::string call = s.inputtext;
    auto show = [&](std::int32_t lineno, std::string_view line) {
        s.lineno = lineno;
        s.callmatch = 1;
        s.curline.assign(line);
        w.stncall.caption = w.stncall.tag;
        Display_QSO(ctx);
    };
    // The scan leaves the line fields of the last line read, as if every line had been cut.
    auto endScan = [&](std::int32_t linesRead, const std::string& lastLine, std::int32_t callmatch) {
        // One past the last line read: 200 lines leave lineno at 201. With no line read, curline
        // and the fields cut from it stay as they were.
        s.lineno = linesRead + 1;
        s.callmatch = callmatch;
        if (linesRead > 0) {
            s.curline = lastLine;
            Extract_Band(ctx);
            Extract_Mode(ctx);
        }
    };

    std::string reason;
    // fits must be asked before the first show, which sets callmatch, one of the values compared.
    if (listFillPass && listFillPass->fits(ctx)) {
        // The list fill of this poll read the same log for the same call a moment ago.
        for (const PollScan::Found& found : listFillPass->found) show(found.lineno, found.line);
        endScan(listFillPass->linesRead, listFillPass->lastLine, listFillPass->callmatchAfter);
    } else {
        const fs::path log = ctx.logPath();
        // The callmatch passed in survives only when no line read passes the filters; otherwise
        // the last line that passes decides it.
        const PassOutcome pass = passOverLog(ctx.files, log, ctx.files.status(log).size, {s.bandfilter, s.modefilter},
                                             call, s.callmatch, s.linecount, {nullptr, nullptr, show});
        // A log that did not open leaves callmatch alone; one that failed midway still ends the
        // scan with the lines it gave.
        if (pass.opened) endScan(pass.linesRead, pass.lastLine, pass.callmatch);
        if (!pass.opened || pass.failed) reason = pass.error;
    }
    if (!reason.empty()) {
        ctx.messages.information(failureText(kCannotReadLog, displayPath(ctx.logPath()), reason), kErrorTitle);
    }

    w.Label17.caption = headingText(ctx.pages);
    if (s.foundcount == 0) w.userinfo.caption = statusText(s);
    if (w.userinfo.caption.starts_with("NO")) {
        w.Blinktimer.enabled = true;
    } else {
        w.Blinktimer.enabled = false;
        // The timer may stop while the text is yellow, so the colour is put back by hand.
        w.userinfo.textColour = kBlack;
    }
    // One notice for a search that shows more than the grid holds; the rows stay.
    if (ctx.pages.count() > 1 && !ctx.pages.quiet) Overflow_Display(ctx);
}

void Display_QSO(Context& ctx) {
    SessionState& s = ctx.state;
    MainControls& w = ctx.win;
    // rowcount stops at kGridRows, so once the grid is full r no longer names a row and each write
    // to a row needs onGrid.
    const int r = s.rowcount;
    assert(r >= 0 && r <= kGridRows);
    // Past the fifteenth row the QSO is counted and kept for the next pages.
    const bool onGrid = r < kGridRows;
    const std::string& line = s.curline;

    std::string_view qsoTime = field(line, 3);
    if (onGrid) {
        w.qsodate[r].caption = gridDateText(qsoTime);
        w.qsotime[r].caption = gridTimeText(qsoTime);
        w.QSLS[r].visible = true;
        w.QSL[r].visible = true;
        setState(w.QSLS[r], !field(line, 5).empty());
    }
    if (!field(line, 6).empty()) {
        ++s.confcount;
        w.DispConf.caption = countText(s.confcount, " confirmed");
        // Such a QSO raises foundcount but is not added to pages.rows, so the two can differ: 20
        // matches with 6 confirmed give "20 QSO found" and 14 rows, which fit the grid.
        if (w.SelOpen.ticked) {
            // Counted but not shown: the next QSO goes into the same row.
            if (onGrid) {
                // Takes back what was set above for this row; band, mode, index and line are not
                // written yet.
                w.qsodate[r].caption.clear();
                w.qsotime[r].caption.clear();
                w.QSL[r].visible = false;
                w.QSLS[r].visible = false;
            }
            ++s.foundcount;
            w.userinfo.caption = countText(s.foundcount, " QSO found");
            return;
        }
        if (onGrid) setState(w.QSL[r], true);
    } else if (onGrid) {
        setState(w.QSL[r], false);
    }
    if (onGrid) {
        w.qsoband[r].caption = khzText(field(line, 7));
        w.qsomode[r].caption = field(line, 10);
        w.qsoindex[r].caption = std::to_string(s.lineno);
        w.qsoline[r] = line;
        ++s.rowcount;
    }
    // Rows on the grid are kept here too, in the same order, so that row r of page p is
    // pages.rows[p * kGridRows + r]; showGridPage relies on this.
    ctx.pages.rows.push_back({s.lineno, line});
    ++s.foundcount;
    w.userinfo.caption = countText(s.foundcount, " QSO found");
    // Written again for a search without any confirmed QSO, where the branch above never sets it.
    w.DispConf.caption = countText(s.confcount, " confirmed");
}

void showGridPage(Context& ctx, int page) {
    GridPages& pages = ctx.pages;
    MainControls& w = ctx.win;
    SessionState& s = ctx.state;
    if (pages.count() <= 1) return;
    page = std::clamp(page, 0, pages.count() - 1);
    if (page == pages.page) return;
    // The ticks of the page shown wait by their line for the save.
    const int first = pages.page * kGridRows;
    // Has to run before pages.page changes and the rows are refilled, while grid row r still
    // belongs to entry first + r.
    for (int r = 0; r < std::clamp(s.rowcount, 0, kGridRows); ++r) {
        const GridQso& qso = pages.rows[static_cast<std::size_t>(first + r)];
        if (w.qslsflag[r].ticked || w.qslflag[r].ticked) {
            pages.ticks[qso.lineno] = {w.qslsflag[r].ticked, w.qslflag[r].ticked, qso.line};
        }
    }
    pages.page = page;
    clearGridRows(w);
    const std::size_t from = static_cast<std::size_t>(page) * kGridRows;
    const std::size_t to = std::min(from + kGridRows, pages.rows.size());
    int r = 0;
    for (std::size_t i = from; i < to; ++i, ++r) {
        const GridQso& qso = pages.rows[i];
        const std::string_view qsoTime = field(qso.line, 3);
        w.qsodate[r].caption = gridDateText(qsoTime);
        w.qsotime[r].caption = gridTimeText(qsoTime);
        w.QSLS[r].visible = true;
        w.QSL[r].visible = true;
        setState(w.QSLS[r], !field(qso.line, 5).empty());
        setState(w.QSL[r], !field(qso.line, 6).empty());
        w.qsoband[r].caption = khzText(field(qso.line, 7));
        w.qsomode[r].caption = field(qso.line, 10);
        w.qsoindex[r].caption = std::to_string(qso.lineno);
        w.qsoline[r] = qso.line;
        if (auto it = pages.ticks.find(qso.lineno); it != pages.ticks.end()) {
            w.qslsflag[r].ticked = it->second.sent;
            w.qslflag[r].ticked = it->second.received;
            // A tick lives either on the grid or in pages.ticks. If it stayed here, one the user
            // takes back would survive, because the loop above stores only ticked rows and removes
            // nothing.
            pages.ticks.erase(it);
        }
    }
    // The last page may be short: 40 QSOs leave 10 rows on page 2, and the next page change looks
    // for ticks in just those.
    s.rowcount = r;
    w.Label17.caption = headingText(pages);
}

void Overflow_Display(Context& ctx) {
    const GridPages& pages = ctx.pages;
    std::string text(kOverflow);
    // The range 1-15 is written out, not worked out from kGridRows as in headingText, and holds
    // for the first page, the one a search fills.
    text += "\n\nThe grid shows QSO 1-15 of " + std::to_string(pages.rows.size()) +
            ". Page Down and Page Up show the others.";
    ctx.messages.information(text, kErrorTitle);
}

void blinkTick(Context& ctx) {
    Label& status = ctx.win.userinfo;
    // Any colour but black turns black, so the first tick after a steady black text shows yellow.
    status.textColour = status.textColour == kBlack ? kBlinkYellow : kBlack;
}

}  // namespace pelmar
