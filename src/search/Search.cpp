#include "search/Search.h"

#include <cassert>
#include <memory>
#include <string>
#include <string_view>

#include "core/Context.h"
#include "core/CountText.h"
#include "core/Display.h"
#include "core/Extract.h"
#include "core/HandlerScope.h"
#include "core/LogLine.h"
#include "core/Messages.h"
#include "core/Names.h"
#include "search/LogPass.h"
#include "search/PollScan.h"

namespace pelmar {

namespace {

constexpr Colour kFilled = 8454016;  // light green: "Y"
constexpr Colour kEmpty = 12632319;  // light red: "N"
constexpr Colour kBlinkYellow = 65535;

void setState(Label& label, bool filled) {
    label.backColour = filled ? kFilled : kEmpty;
    label.caption = filled ? "Y" : "N";
}

std::string statusText(const SessionState& s) {
    bool band = s.bandfilter != kAllBands;
    bool mode = s.modefilter != kAllModes;
    if (band && mode) return "NO " + s.bandfilter + "/" + s.modefilter + " QSO";
    if (band) return "NO " + s.bandfilter + " QSO";
    if (mode) return "NO " + s.modefilter + " QSO";
    return "call not in log";
}

}  // namespace

void Search_QSOs(Context& ctx) {
    SessionState& s = ctx.state;
    MainControls& w = ctx.win;
    const std::shared_ptr<PollScan> kept = std::move(ctx.pollScan);
    ctx.pollScan.reset();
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
        s.lineno = linesRead + 1;
        s.callmatch = callmatch;
        if (linesRead > 0) {
            s.curline = lastLine;
            Extract_Band(ctx);
            Extract_Mode(ctx);
        }
    };

    std::string reason;
    if (kept && kept->fits(ctx)) {
        // The list fill of this poll read the same log for the same call a moment ago.
        for (const PollScan::Found& found : kept->found) show(found.lineno, found.line);
        endScan(kept->linesRead, kept->lastLine, kept->callmatchAfter);
    } else {
        const fs::path log = ctx.logPath();
        const PassOutcome pass = passOverLog(ctx.files, log, ctx.files.status(log).size, s, call, s.callmatch,
                                             s.linecount, {nullptr, nullptr, show});
        if (pass.opened) endScan(pass.linesRead, pass.lastLine, pass.callmatch);
        if (!pass.opened || pass.failed) reason = pass.error;
    }
    if (!reason.empty()) {
        ctx.messages.information(failureText(kCannotReadLog, displayPath(ctx.logPath()), reason), kErrorTitle);
    }

    if (s.foundcount == 0) w.userinfo.caption = statusText(s);
    if (w.userinfo.caption.starts_with("NO")) {
        w.Blinktimer.enabled = true;
    } else {
        w.Blinktimer.enabled = false;
        w.userinfo.textColour = kBlack;
    }
}

void Display_QSO(Context& ctx) {
    SessionState& s = ctx.state;
    MainControls& w = ctx.win;
    const int r = s.rowcount;
    assert(r >= 0 && r < kGridRows);
    const std::string& line = s.curline;

    std::string_view qsoTime = field(line, 3);
    w.qsodate[r].caption = gridDateText(qsoTime);
    w.qsotime[r].caption = gridTimeText(qsoTime);
    w.QSLS[r].visible = true;
    w.QSL[r].visible = true;
    setState(w.QSLS[r], !field(line, 5).empty());
    if (!field(line, 6).empty()) {
        ++s.confcount;
        w.DispConf.caption = countText(s.confcount, " confirmed");
        if (w.SelOpen.ticked) {
            // Counted but not shown: the next QSO goes into the same row.
            w.qsodate[r].caption.clear();
            w.qsotime[r].caption.clear();
            w.QSL[r].visible = false;
            w.QSLS[r].visible = false;
            ++s.foundcount;
            w.userinfo.caption = countText(s.foundcount, " QSO found");
            return;
        }
        setState(w.QSL[r], true);
    } else {
        setState(w.QSL[r], false);
    }
    w.qsoband[r].caption = khzText(field(line, 7));
    w.qsomode[r].caption = field(line, 10);
    w.qsoindex[r].caption = std::to_string(s.lineno);
    w.qsoline[r] = line;
    ++s.foundcount;
    w.userinfo.caption = countText(s.foundcount, " QSO found");
    ++s.rowcount;
    w.DispConf.caption = countText(s.confcount, " confirmed");
    if (s.rowcount > kGridRows - 1) {
        Overflow_Display(ctx);
        Clear_Display(ctx);
    }
}

void Overflow_Display(Context& ctx) { ctx.messages.information(kOverflow, kErrorTitle); }

void blinkTick(Context& ctx) {
    const HandlerScope running(ctx);
    if (running.behindAnother()) return;
    Label& status = ctx.win.userinfo;
    status.textColour = status.textColour == kBlack ? kBlinkYellow : kBlack;
}

}  // namespace pelmar
