#include "commands/Timers.h"

#include <array>

#include "core/Context.h"
#include "core/HandlerScope.h"
#include "core/SpokenText.h"
#include "search/Poll.h"
#include "search/Search.h"

namespace pelmar {

namespace {

// A search's result is spoken once the input has stayed the same for this many polls after
// it, so that the passing results of a call being typed are not read out.
constexpr int kSettledPolls = 2;

struct Ticks {
    std::array<bool, kGridRows> sent{}, received{};
    std::array<std::string, kGridRows> lines;
};

Ticks ticksOf(const MainControls& w) {
    Ticks t;
    for (int r = 0; r < kGridRows; ++r) {
        t.sent[r] = w.qslsflag[r].ticked;
        t.received[r] = w.qslflag[r].ticked;
        t.lines[r] = w.qsoindex[r].caption;
    }
    return t;
}

// A tick on a QSO whose field is set already is taken back by the poll without a word on
// the screen, where the "Y" beside the box says why; a screen reader is told.
void speakTicksTakenBack(Context& ctx, const Ticks& before) {
    MainControls& w = ctx.win;
    for (int r = 0; r < kGridRows; ++r) {
        if (w.qsoindex[r].caption.empty() || w.qsoindex[r].caption != before.lines[r]) continue;
        if (before.received[r] && !w.qslflag[r].ticked && w.QSL[r].caption == "Y") {
            w.announcement.say(tickTakenBackText(w, r, QslColumn::Received));
        }
        if (before.sent[r] && !w.qslsflag[r].ticked && w.QSLS[r].caption == "Y") {
            w.announcement.say(tickTakenBackText(w, r, QslColumn::Sent));
        }
    }
}

void speakSettledSearch(Context& ctx, const std::string& searchedBefore) {
    const std::string& searched = ctx.state.lastinput;
    if (searched != searchedBefore) {
        ctx.unspokenSearchPolls = searched.empty() ? -1 : 0;
        return;
    }
    if (ctx.unspokenSearchPolls < 0 || ++ctx.unspokenSearchPolls < kSettledPolls) return;
    ctx.unspokenSearchPolls = -1;
    const std::string result = searchResultText(ctx.win);
    if (!result.empty()) ctx.win.announcement.say(result);
}

}  // namespace

void MasterTimer_Timer(Context& ctx) {
    const HandlerScope running(ctx);
    if (running.behindAnother()) return;
    const std::string searchedBefore = ctx.state.lastinput;
    const Ticks before = ticksOf(ctx.win);
    Poll(ctx);
    speakTicksTakenBack(ctx, before);
    speakSettledSearch(ctx, searchedBefore);
}

void Blinktimer_Timer(Context& ctx) {
    const HandlerScope running(ctx);
    if (running.behindAnother()) return;
    blinkTick(ctx);
}

}  // namespace pelmar
