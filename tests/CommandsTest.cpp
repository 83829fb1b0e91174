/*
 * Runs the filter, clear and exit commands on a display filled by hand, with no search and no log
 * behind it. showSearch fills captions, ticks, counters and the last input, a command runs, and
 * expectCleared looks for the emptied state that the filter and clear commands share. What differs
 * between commands, such as the filters, the input text and the selection, is checked in the tests
 * themselves. Each run gets a new Harness, so no filter carries over.
 */
#include <gtest/gtest.h>

#include <functional>

#include "TestSupport.h"
#include "commands/Commands.h"

namespace pelmar {
namespace {

using testing::Harness;

// A display as a search leaves it, with Q1ABC selected in the calls list or nothing selected.
void showSearch(Context& ctx, bool selected) {
    MainControls& w = ctx.win;
    for (const char* call : {"K1XX", "Q1ABC", "Q1ABC"}) w.callslist.addItem(call);
    // Index 1 is the first of the two Q1ABC entries; -1 means no selection.
    w.callslist.setSelectedIndex(selected ? 1 : -1);
    // Differs from the selected Q1ABC, so a test can tell an input taken from the list from one
    // left alone.
    w.inputfield.text = "q1ab";
    w.stncall.caption = w.stncall.tag = "Q1AB";
    w.userinfo.caption = " 2 QSO found";
    w.DispConf.caption = " 1 confirmed";
    w.anz.caption = " 2 Entries";
    w.ListSel.addItem("Q1ABC");
    w.qsodate[0].caption = "14.03.2005";
    w.QSL[0].caption = "Y";
    w.QSL[0].visible = true;
    w.qslsflag[0].ticked = true;
    ctx.state.rowcount = 1;
    ctx.state.foundcount = 2;
    ctx.state.lastinput = "q1ab";
    ctx.state.lastinputlen = 4;
    ctx.state.bandfilter = "All Bands";
    ctx.state.modefilter = "All Modes";
    w.BandDisplay.caption = "All Bands";
    w.ModDisplay.caption = "All Modes";
    // The SSB cases depend on this: entry 1 has the name that Mode_Click(c, 1) is expected to set
    // as the filter.
    ctx.state.modenames[1] = "SSB";
    w.mode[1].caption = "SSB";
}

// Looks at row 0 alone, the one row showSearch fills. Filters and input text are left out, since
// they differ by command: ClearButton_Click empties the input, while Band_Click puts the selected
// call there.
void expectCleared(const Context& ctx) {
    const MainControls& w = ctx.win;
    EXPECT_EQ(w.stncall.caption, "");
    EXPECT_EQ(w.stncall.tag, "");
    EXPECT_EQ(w.userinfo.caption, "");
    EXPECT_EQ(w.DispConf.caption, "");
    EXPECT_EQ(w.anz.caption, "");
    EXPECT_EQ(w.qsodate[0].caption, "");
    EXPECT_FALSE(w.QSL[0].visible);
    EXPECT_FALSE(w.qslsflag[0].ticked);
    EXPECT_EQ(ctx.state.rowcount, 0);
    EXPECT_EQ(ctx.state.foundcount, 0);
    // An empty lastinput makes the next poll search whatever the input box holds.
    EXPECT_EQ(ctx.state.lastinput, "");
}

TEST(Commands, FiltersClearTheDisplayAndTakeTheSelectedCall) {
    struct Case {
        const char* name;
        bool selected;
        std::function<void(Context&)> command;
        const char* bandfilter;
        const char* modefilter;
        const char* input;
    };
    // The item numbers stand for bands: 2 is 80m, 5 is 20m, 12 is 70cm, and 0 lifts the filter.
    const std::vector<Case> cases = {
        {"bandItemSetsBandFilter", true, [](Context& c) { Band_Click(c, 5); }, "20m", "All Modes", "Q1ABC"},
        {"lastBandItem", true, [](Context& c) { Band_Click(c, 12); }, "70cm", "All Modes", "Q1ABC"},
        {"bandItemWithoutSelectionEmptiesInput", false, [](Context& c) { Band_Click(c, 5); }, "20m", "All Modes", ""},
        {"allBandsItemDropsBandFilter", true,
         [](Context& c) {
             // Sets 20m first, since a display already at "All Bands" could not show that item 0
             // drops anything.
             Band_Click(c, 5);
             Band_Click(c, 0);
         },
         "All Bands", "All Modes", "Q1ABC"},
        {"modeItemSetsModeFilter", true, [](Context& c) { Mode_Click(c, 1); }, "All Bands", "SSB", "Q1ABC"},
        {"allModesItemDropsModeFilter", true,
         [](Context& c) {
             Mode_Click(c, 1);
             Mode_Click(c, 0);
         },
         "All Bands", "All Modes", "Q1ABC"},
        {"bandDisplayClickDropsBandFilter", true,
         [](Context& c) {
             // With both filters set, the click has to drop 80m and leave SSB; the case after this
             // one does the reverse.
             Band_Click(c, 2);
             Mode_Click(c, 1);
             BandDisplay_Click(c);
         },
         "All Bands", "SSB", "Q1ABC"},
        {"modeDisplayClickDropsModeFilter", true,
         [](Context& c) {
             Band_Click(c, 2);
             Mode_Click(c, 1);
             ModDisplay_Click(c);
         },
         "80m", "All Modes", "Q1ABC"},
        {"bandDisplayClickWithoutFilterStillClears", true, [](Context& c) { BandDisplay_Click(c); }, "All Bands",
         "All Modes", "Q1ABC"},
        {"modeDisplayClickWithoutSelection", false, [](Context& c) { ModDisplay_Click(c); }, "All Bands", "All Modes",
         ""},
        {"selOpenClickRestartsDisplay", true, [](Context& c) { SelOpen_Click(c); }, "All Bands", "All Modes", "Q1ABC"},
        {"selOpenClickWithoutSelection", false, [](Context& c) { SelOpen_Click(c); }, "All Bands", "All Modes", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        showSearch(h.ctx, c.selected);
        c.command(h.ctx);
        expectCleared(h.ctx);
        EXPECT_EQ(h.ctx.state.bandfilter, c.bandfilter);
        EXPECT_EQ(h.ctx.win.BandDisplay.caption, c.bandfilter);
        EXPECT_EQ(h.ctx.state.modefilter, c.modefilter);
        EXPECT_EQ(h.ctx.win.ModDisplay.caption, c.modefilter);
        EXPECT_EQ(h.ctx.win.inputfield.text, c.input);
        // The commands never search: the "Selected" list keeps its items for the next poll.
        EXPECT_EQ(h.ctx.win.ListSel.count(), 1);
        // Taking the call does not deselect it: index 1 stays, and without a selection -1 does.
        EXPECT_EQ(h.ctx.win.callslist.selectedIndex(), c.selected ? 1 : -1);
        EXPECT_TRUE(h.messages.shown.empty());
    }
}

TEST(Commands, SelOpenClickKeepsTheTickTheClickSet) {
    Harness h;
    showSearch(h.ctx, true);
    h.ctx.win.SelOpen.ticked = true;  // the click ticks before its handling runs
    SelOpen_Click(h.ctx);
    // showSearch leaves SelOpen alone, so a handler that toggled or reset the tick would fail
    // here.
    EXPECT_TRUE(h.ctx.win.SelOpen.ticked);
}

TEST(Commands, ClearScreenEmptiesEverythingButTheFilters) {
    Harness h;
    showSearch(h.ctx, true);
    Band_Click(h.ctx, 5);
    // Band_Click has already changed the display, so the input and the list are given contents
    // again for ClearButton_Click to empty.
    h.ctx.win.inputfield.text = "Q1ABC";
    h.ctx.win.ListSel.addItem("Q1ABC");
    ClearButton_Click(h.ctx);
    expectCleared(h.ctx);
    EXPECT_EQ(h.ctx.win.inputfield.text, "");
    EXPECT_EQ(h.ctx.win.ListSel.count(), 0);
    EXPECT_EQ(h.ctx.win.callslist.selectedIndex(), -1);
    // The selection goes, but the three calls stay in the list.
    EXPECT_EQ(h.ctx.win.callslist.count(), 3);
    EXPECT_EQ(h.ctx.state.bandfilter, "20m");
    EXPECT_EQ(h.ctx.win.BandDisplay.caption, "20m");
}

TEST(Commands, ExitAsksAndClosesOnYesOnly) {
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "answerYes" : "answerNo");
        Harness h;
        h.messages.answerYes = yes;
        // The command hands back the answer, true on yes and false on no, and the question is put
        // once in both runs.
        EXPECT_EQ(Last_Call_Before_Exit(h.ctx), yes);
        ASSERT_EQ(h.messages.shown.size(), 1u);
        EXPECT_TRUE(h.messages.shown[0].question);
        EXPECT_EQ(h.messages.shown[0].text, "           Are you sure?");
        EXPECT_EQ(h.messages.shown[0].title, "   Exit the nice Pelmar");
    }
}

}  // namespace
}  // namespace pelmar
