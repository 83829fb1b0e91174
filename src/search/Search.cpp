#include "search/Search.h"

#include <cassert>
#include <string>
#include <string_view>

#include "core/BandTable.h"
#include "core/Context.h"
#include "core/Display.h"
#include "core/Extract.h"
#include "core/LogLine.h"
#include "logfiles/LogLoading.h"
#include "platform/LineReader.h"
#include "search/CallMatcher.h"
#include "search/CountText.h"

namespace pelmar {

namespace {

constexpr std::string_view kAllBands = "All Bands";
constexpr std::string_view kAllModes = "All Modes";
constexpr Colour kFilled = 8454016;  // light green: "Y"
constexpr Colour kEmpty = 12632319;  // light red: "N"
constexpr Colour kBlinkYellow = 65535;

// The filter test on a line: the same band and mode that Extract_Band and Extract_Mode
// would give, cut only as far as an active filter needs.
bool passesFilters(const SessionState& s, std::string_view line) {
    if (s.modefilter != kAllModes && field(line, 10) != s.modefilter) return false;
    if (s.bandfilter != kAllBands) {
        std::string_view khz = khzText(field(line, 7));
        std::string_view band = BandTable::bandOf(khz);
        if ((band.empty() ? khz : band) != s.bandfilter) return false;
    }
    return true;
}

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
    std::string reason;
    auto input = ctx.files.openRead(ctx.logPath(), &reason);
    s.rowcount = 0;
    s.lineno = 1;
    if (input) {
        LineReader reader(*input);
        const std::string call = s.inputtext;
        const CallMatcher matcher(call);
        // The scan leaves curline at the last line read. Copying every line would cost a
        // good part of the scan, so only a line that may be the last is copied: line
        // `linecount`, or one that ends within a byte of the file's end (its CR LF may be
        // split between two reads), which covers a log that shrank since loading.
        const std::uint64_t size = ctx.files.status(ctx.logPath()).size;
        std::string_view line;
        std::int32_t read = 0;
        while (read < s.linecount && reader.next(line)) {
            ++read;
            // The call is tested first: it is cheap and rarely matches. Every line that
            // passes the filters sets callmatch, so the filters are also asked while
            // callmatch is 1; callmatch then ends as a scan that tests every line leaves it.
            bool match = matcher.equals(line);
            if ((match || s.callmatch == 1) && passesFilters(s, line)) {
                s.callmatch = match ? 1 : 0;
                if (match) {
                    s.curline.assign(line);
                    w.stncall.caption = w.stncall.tag;
                    Display_QSO(ctx);
                }
            }
            if (read == s.linecount || reader.consumed() + 1 >= size) s.curline.assign(line);
            ++s.lineno;
        }
        if (read > 0) {
            // What the scan leaves of the last line, as if every line had been cut.
            Extract_Band(ctx);
            Extract_Mode(ctx);
        }
        if (reader.failed()) reason = reader.error();
    }
    if (!reason.empty()) {
        ctx.messages.information(failureText("Cannot read the log file", displayPath(ctx.logPath()), reason),
                                 kErrorTitle);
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

void Overflow_Display(Context& ctx) {
    ctx.messages.information("Display Overflow / More then 15 QSO", kErrorTitle);
}

void Blink_Tick(Context& ctx) {
    Label& status = ctx.win.userinfo;
    status.textColour = status.textColour == kBlack ? kBlinkYellow : kBlack;
}

}  // namespace pelmar
