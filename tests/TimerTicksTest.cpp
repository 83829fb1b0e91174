#include <gtest/gtest.h>

#include <functional>

#include "SearchSupport.h"
#include "commands/Commands.h"
#include "commands/Events.h"
#include "commands/Timers.h"

namespace pelmar {
namespace {

using testing::qso;
using testing::SearchHarness;

// A modal box delivers the timers' ticks while it waits. Behind the save's message box and
// behind the exit question a tick neither polls nor blinks; once the event is over it does.
TEST(TimerTicks, TickBehindAModalBoxDoesNothing) {
    struct Case {
        const char* name;
        std::function<void(SearchHarness&)> prepare;
        std::function<void(Context&)> command;
    };
    const std::vector<Case> cases = {
        {"saveFailureBox", [](SearchHarness& h) { h.files.failReading.push_back(h.path("MixW2.log")); },
         [](Context& c) { SaveButton_Click(c); }},
        {"nothingToSaveBox",
         [](SearchHarness& h) {
             h.ctx.win.qslsflag[0].ticked = false;
             h.ctx.state.rowcount = 0;
         },
         [](Context& c) { SaveButton_Click(c); }},
        {"exitQuestion", [](SearchHarness&) {}, [](Context& c) { Last_Call_Before_Exit(c); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SearchHarness h({qso("Q1ABC"), qso("K1XX")});
        h.setFilters("20m", "CW");  // no QSO on 20m in CW: the status text blinks
        h.type("Q1ABC");
        ASSERT_TRUE(h.ctx.win.Blinktimer.enabled);
        c.prepare(h);
        int readsBehind = -1;
        bool unchangedBehind = false;
        h.messages.onShow = [&] {
            h.ctx.win.inputfield.text = "K1XX";  // what Autoselect or the operator may leave
            const int reads = h.files.reads;
            const std::string lastinput = h.ctx.state.lastinput;
            const Colour blink = h.ctx.win.userinfo.textColour;
            MasterTimer_Timer(h.ctx);
            Blinktimer_Timer(h.ctx);
            readsBehind = h.files.reads - reads;
            unchangedBehind = h.ctx.state.lastinput == lastinput && h.ctx.win.userinfo.textColour == blink &&
                              h.ctx.state.inputtext == "Q1ABC";
        };
        handleEvent(h.ctx, [&] { c.command(h.ctx); });
        ASSERT_EQ(h.messages.shown.size(), 1u);
        EXPECT_EQ(readsBehind, 0);
        EXPECT_TRUE(unchangedBehind);

        h.messages.onShow = {};
        h.ctx.win.inputfield.text = "K1XX";
        const int reads = h.files.reads;
        MasterTimer_Timer(h.ctx);
        EXPECT_GT(h.files.reads, reads);
        EXPECT_EQ(h.ctx.state.lastinput, "K1XX");
    }
}

}  // namespace
}  // namespace pelmar
