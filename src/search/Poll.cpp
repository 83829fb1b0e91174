#include "search/Poll.h"

#include <algorithm>
#include <map>
#include <string_view>
#include <vector>

#include "core/Ascii.h"
#include "core/Context.h"
#include "core/CountText.h"
#include "core/Display.h"
#include "core/LogLine.h"
#include "core/Names.h"
#include "search/Search.h"
#include "search/engine/LogPass.h"

namespace pelmar {

namespace {

// What the list fill keeps for the search at most: the lines of some thousands of QSOs.
constexpr std::size_t kKeptBytes = 4 << 20;

// A tick has a meaning only on a row in use whose state for that box is still "N".
void removeStrayTicks(Context& ctx) {
    MainControls& w = ctx.win;
    const int inUse = std::clamp(ctx.state.rowcount, 0, kGridRows);
    for (int i = inUse; i < kGridRows; ++i) {
        w.qslflag[i].ticked = false;
        w.qslsflag[i].ticked = false;
    }
    for (int i = 0; i < inUse; ++i) {
        if (w.qslflag[i].ticked && w.QSL[i].caption == "Y") w.qslflag[i].ticked = false;
        if (w.qslsflag[i].ticked && w.QSLS[i].caption == "Y") w.qslsflag[i].ticked = false;
    }
}

}  // namespace

void Poll(Context& ctx) {
    SessionState& s = ctx.state;
    MainControls& w = ctx.win;
    w.Line1.visible = w.ModDisplay.caption != kAllModes;
    w.Line2.visible = w.BandDisplay.caption != kAllBands;
    s.inputtext = w.inputfield.text;
    s.inputlen = static_cast<std::int32_t>(s.inputtext.size());
    removeStrayTicks(ctx);
    if (s.inputtext == s.lastinput) return;
    // The list keeps its memory from key to key: the next key fills it again, and it never
    // holds more than a call for each line that the search reads.
    if (s.inputtext.empty()) {
        Clear_Display(ctx);
        w.ListSel.clearKeepingMemory();
        return;
    }
    // Every changed input is searched on a cleared grid with counters from 0, whether it
    // got shorter, longer or changed at the same length; the input box keeps its text.
    w.ListSel.clearKeepingMemory();
    s.keepinput = 1;
    Clear_Display(ctx);
    s.lastinput = s.inputtext;
    s.lastinputlen = s.inputlen;
    Convert_To_BigLetters(ctx);
    w.stncall.tag = s.inputtext;
    Search_QSOs(ctx, Fill_ListSel(ctx));
}

void searchAgain(Context& ctx) {
    SessionState& s = ctx.state;
    MainControls& w = ctx.win;
    if (s.lastinput.empty()) return;
    GridPages& pages = ctx.pages;
    std::map<std::int32_t, GridTick> ticks = pages.ticks;
    const std::size_t first = static_cast<std::size_t>(pages.page) * kGridRows;
    for (int r = 0; r < std::clamp(s.rowcount, 0, kGridRows); ++r) {
        if (first + r >= pages.rows.size() || !(w.qslsflag[r].ticked || w.qslflag[r].ticked)) continue;
        const GridQso& qso = pages.rows[first + r];
        ticks[qso.lineno] = {w.qslsflag[r].ticked, w.qslflag[r].ticked, qso.line};
    }
    const int page = pages.page;
    s.lastinput.clear();
    pages.quiet = true;  // the operator saw the notice for this call
    Poll(ctx);
    pages.quiet = false;
    // A tick stays where its line is still shown with that field empty.
    for (const GridQso& qso : pages.rows) {
        auto it = ticks.find(qso.lineno);
        if (it == ticks.end()) continue;
        GridTick tick = it->second;
        tick.sent = tick.sent && field(qso.line, 5).empty();
        tick.received = tick.received && field(qso.line, 6).empty();
        tick.line = qso.line;
        if (tick.sent || tick.received) pages.ticks[qso.lineno] = tick;
    }
    if (page > 0 && page < pages.count()) {
        showGridPage(ctx, page);
        return;
    }
    for (int r = 0; r < std::clamp(s.rowcount, 0, kGridRows); ++r) {
        auto it = pages.ticks.find(pages.rows[static_cast<std::size_t>(r)].lineno);
        if (it == pages.ticks.end()) continue;
        w.qslsflag[r].ticked = it->second.sent;
        w.qslflag[r].ticked = it->second.received;
        pages.ticks.erase(it);
    }
}

void Convert_To_BigLetters(Context& ctx) {
    for (char& c : ctx.state.inputtext) c = asciiUpper(c);
}

std::optional<PollScan> Fill_ListSel(Context& ctx) {
    SessionState& s = ctx.state;
    MainControls& w = ctx.win;
    w.ListSel.clearKeepingMemory();
    w.anz.caption.clear();
    s.selcount = 0;

    // The same pass collects what the search of this poll shows, so that it need not read
    // the log again. It keeps a bounded number of lines; past that the search reads the log.
    std::optional<PollScan> scan(std::in_place);
    scan->log = ctx.logPath();
    scan->file = ctx.files.status(scan->log);
    scan->text = s.inputtext;
    scan->linecount = s.linecount;
    scan->bandfilter = s.bandfilter;
    scan->modefilter = s.modefilter;
    scan->callmatchBefore = s.callmatch;
    bool kept = true;
    std::size_t keptBytes = 0;

    // A log that cannot be read lists what was read; the search that follows reports it.
    bool oneCall = true;  // every matching line carries the first match's call
    std::string first;
    auto onPrefix = [&](std::string_view call) {
        w.ListSel.addItem(call);
        if (++s.selcount == 1) {
            first.assign(call);
        } else if (oneCall && call != first) {
            oneCall = false;
        }
    };
    auto onFound = [&](std::int32_t lineno, std::string_view line) {
        if (!kept) return;
        keptBytes += line.size() + sizeof(PollScan::Found);
        if (keptBytes > kKeptBytes) {
            kept = false;
            scan->found = {};
            return;
        }
        scan->found.push_back({lineno, std::string(line)});
    };
    // A pass in parts fills and sorts a list in each part; the lists become the one shown.
    auto onCallLists = [&](std::vector<SortedCalls>& lists, const CallsSeen& seen) {
        w.ListSel.replaceWithMerged(lists, static_cast<int>(lists.size()));
        s.selcount = seen.count;
        first = seen.first;
        oneCall = seen.oneCall;
    };
    auto pass = [&](const PassHandlers& handlers) {
        kept = true;
        keptBytes = 0;
        scan->found.clear();
        return passOverLog(ctx.files, scan->log, scan->file.size, {s.bandfilter, s.modefilter}, scan->text, s.callmatch,
                           s.linecount, handlers);
    };
    // While the log is as the "List of Calls" was read from it, the calls that begin with the
    // text are the part of that list that begins with it; the pass then looks only for the
    // lines the search shows. Should the log change while it is read, or fail, the pass goes
    // again and lists what it reads.
    PassOutcome outcome;
    bool listed = false;
    if (unchangedFile(ctx.callsListLog, scan->file)) {
        outcome = pass({nullptr, nullptr, onFound});
        listed = outcome.opened && !outcome.failed && unchangedFile(scan->file, ctx.files.status(scan->log));
    }
    if (listed) {
        w.ListSel.showItemsOf(w.callslist, scan->text);
        s.selcount = w.ListSel.count();
        oneCall = s.selcount == 0 || w.ListSel.item(0) == w.ListSel.item(s.selcount - 1);
    } else {
        outcome = pass({onPrefix, onCallLists, onFound});
    }
    scan->callmatchAfter = outcome.callmatch;
    scan->linesRead = outcome.linesRead;
    scan->lastLine = outcome.lastLine;
    if (!outcome.opened || !kept || outcome.failed) scan.reset();

    w.anz.caption = s.selcount == 1 ? std::string("1 Entry") : countText(s.selcount, " Entries");
    // The caption keeps the number of lines; selcount 1 now says "one call".
    if (s.selcount > 1 && oneCall) s.selcount = 1;
    // Like any completion, the characters it adds stand selected, so that the next key typed
    // replaces them instead of following them.
    if (s.selcount == 1 && w.AutoSelOn.ticked) {
        const std::string call(w.ListSel.item(0));
        const std::size_t typed = static_cast<std::size_t>(s.inputlen);
        if (w.inputfield.text != call) w.inputfield.complete(call, typed);
    }
    return scan;
}

}  // namespace pelmar
