/*
 * Checks what clearing the display, forgetting a log and selecting a call change in the window and
 * session state, and what they must leave alone. fillGrid() first puts a recognisable value into
 * the controls and counters, so a later empty or zero value proves that the code under test reset
 * it. The last test covers the helpers that read call, band and mode from the current log line.
 * They take their input from curline and inputtext and leave their results in the session state
 * and the "Selected" list.
 */
#include "TestSupport.h"
#include "core/Display.h"
#include "core/Extract.h"
#include "testing/CallRules.h"

namespace pelmar {
namespace {

using testing::Harness;

// All kGridRows rows are filled although rowcount says 2, so a clear that stopped at rowcount
// would leave texts behind and fail the test.
void fillGrid(Context& ctx) {
    MainControls& w = ctx.win;
    for (int r = 0; r < kGridRows; ++r) {
        // The row holds references to the window's controls, which is why writing to this local
        // variable changes the grid itself.
        auto row = w.row(r);
        row.qslsflag.ticked = row.qslflag.ticked = true;
        for (Label* l : {&row.qsodate, &row.qsotime, &row.qsoband, &row.qsomode, &row.qsoindex}) l->caption = "x";
        for (Label* l : {&row.QSL, &row.QSLS}) l->caption = "Y", l->backColour = 8454016, l->visible = true;
    }
    w.inputfield.text = "Q1ABC";
    w.stncall.caption = w.stncall.tag = "Q1ABC";
    w.userinfo.caption = " 3 QSO found";
    w.DispConf.caption = " 1 confirmed";
    w.anz.caption = " 3 Entries";
    w.ListSel.addItem("Q1ABC");
    ctx.state.foundcount = 3;
    ctx.state.confcount = 1;
    ctx.state.rowcount = 2;  // rows beyond it hold texts of an earlier search
    ctx.state.selcount = 3;
    ctx.state.lastinput = "q1abc";
    ctx.state.lastinputlen = 5;
    ctx.state.inputtext = "Q1ABC";
    ctx.state.lineno = 9;
}

TEST(ClearDisplay, WipesGridLabelsAndCounters) {
    Harness h;
    fillGrid(h.ctx);
    Clear_Display(h.ctx);
    const MainControls& w = h.ctx.win;
    for (int r = 0; r < kGridRows; ++r) {
        SCOPED_TRACE(r);
        EXPECT_FALSE(w.qslsflag[r].ticked);
        EXPECT_FALSE(w.qslflag[r].ticked);
        for (const Label* l : {&w.qsodate[r], &w.qsotime[r], &w.qsoband[r], &w.qsomode[r], &w.qsoindex[r]}) {
            EXPECT_EQ(l->caption, "");
        }
        for (const Label* l : {&w.QSL[r], &w.QSLS[r]}) {
            EXPECT_EQ(l->caption, "");
            EXPECT_EQ(l->backColour, kWhite);
            EXPECT_FALSE(l->visible);
        }
    }
    EXPECT_EQ(w.inputfield.text, "");
    EXPECT_EQ(w.stncall.caption, "");
    EXPECT_EQ(w.stncall.tag, "");
    EXPECT_EQ(w.userinfo.caption, "");
    EXPECT_EQ(w.DispConf.caption, "");
    EXPECT_EQ(w.anz.caption, "");
    const SessionState& s = h.ctx.state;
    EXPECT_EQ(s.foundcount, 0);
    EXPECT_EQ(s.confcount, 0);
    EXPECT_EQ(s.rowcount, 0);
    EXPECT_EQ(s.selcount, 0);
    EXPECT_EQ(s.lastinput, "");
    EXPECT_EQ(s.lastinputlen, 0);
    // Left alone: the "Selected" items, the input text of the poll, the scan position.
    EXPECT_EQ(w.ListSel.count(), 1);
    EXPECT_EQ(s.inputtext, "Q1ABC");
    EXPECT_EQ(s.lineno, 9);
}

// keepinput spares the typed text for a single clear: the first call sets it back to 0, and the
// second one empties the field.
TEST(ClearDisplay, KeepInputKeepsTextOnce) {
    Harness h;
    h.ctx.win.inputfield.text = "Q1AB";
    h.ctx.state.keepinput = 1;
    Clear_Display(h.ctx);
    EXPECT_EQ(h.ctx.win.inputfield.text, "Q1AB");
    EXPECT_EQ(h.ctx.state.keepinput, 0);
    Clear_Display(h.ctx);
    EXPECT_EQ(h.ctx.win.inputfield.text, "");
}

// A running blink, its text colour and the band filter outlive a clear, so each is set to a value
// that would show a reset.
TEST(ClearDisplay, LeavesBlinkAndFiltersAlone) {
    Harness h;
    h.ctx.win.Blinktimer.enabled = true;
    h.ctx.win.userinfo.textColour = 65535;
    h.ctx.state.bandfilter = "20m";
    h.ctx.win.BandDisplay.caption = "20m";
    Clear_Display(h.ctx);
    EXPECT_TRUE(h.ctx.win.Blinktimer.enabled);
    EXPECT_EQ(h.ctx.win.userinfo.textColour, 65535u);
    EXPECT_EQ(h.ctx.state.bandfilter, "20m");
    EXPECT_EQ(h.ctx.win.BandDisplay.caption, "20m");
}

TEST(ResetLogState, ForgetsTheLogButNotTheDisplay) {
    Harness h;
    h.ctx.win.callslist.addItem("Q1ABC");
    h.ctx.win.callslist.addItem("K1XX");
    h.ctx.win.loginfo.caption = " 2 entries";
    h.ctx.state.linecount = 2;
    h.ctx.state.curline = "U;Q1ABC;";
    h.ctx.state.usercall = "DL0ABC";
    // Must come before fillGrid(), or the clearing it sets off would wipe the prepared texts.
    h.ctx.win.callslist.setSelectedIndex(1);  // the handling clears the display
    fillGrid(h.ctx);
    int handled = 0;
    // From here on a change of selection only counts and no longer clears the display, so the "x"
    // expected further down shows what Reset_Log_State itself leaves in the grid.
    h.ctx.win.callslist.setSelectionHandler([&] { ++handled; });
    Reset_Log_State(h.ctx);
    EXPECT_EQ(handled, 1);  // clearing the selection runs the selection handling
    EXPECT_EQ(h.ctx.win.callslist.count(), 0);
    EXPECT_EQ(h.ctx.win.callslist.selectedIndex(), -1);
    const SessionState& s = h.ctx.state;
    // selcount goes to 0 although the "Selected" list keeps its item, as the last check of this
    // test shows.
    for (int v :
         {s.foundcount, s.confcount, s.rowcount, s.lineno, s.linecount, s.selcount, s.inputlen, s.lastinputlen}) {
        EXPECT_EQ(v, 0);
    }
    EXPECT_EQ(s.inputtext, "");
    EXPECT_EQ(s.lastinput, "");
    EXPECT_EQ(s.curline, "");
    EXPECT_EQ(s.usercall, "DL0ABC");
    EXPECT_EQ(h.ctx.win.loginfo.caption, " 2 entries");  // until the next log is read
    EXPECT_EQ(h.ctx.win.qsodate[0].caption, "x");
    EXPECT_EQ(h.ctx.win.ListSel.count(), 1);
}

TEST(CallsList, SelectionHandlingRunsOnEverySet) {
    Harness h;
    SortedListBox& list = h.ctx.win.callslist;
    // Added unsorted; the list orders them as DL1AA, K1XX, Q1ABC, Q1ABC, so index 1 is K1XX.
    for (const char* c : {"Q1ABC", "DL1AA", "Q1ABC", "K1XX"}) list.addItem(c);
    EXPECT_EQ(list.item(0), "DL1AA");
    EXPECT_EQ(list.item(2), "Q1ABC");
    EXPECT_EQ(list.item(3), "Q1ABC");  // equal items stay
    // Set so that the clearing done by the selection handling can be seen.
    h.ctx.win.userinfo.caption = " 1 QSO found";
    list.setSelectedIndex(1);
    EXPECT_EQ(h.ctx.win.inputfield.text, "K1XX");
    EXPECT_EQ(h.ctx.win.userinfo.caption, "");
    h.ctx.win.inputfield.text = "typed";
    list.setSelectedIndex(1);  // the same index again still runs it
    EXPECT_EQ(h.ctx.win.inputfield.text, "K1XX");
    // Deselecting runs the handling too, and with no call to copy the input field ends up empty.
    list.setSelectedIndex(-1);
    EXPECT_EQ(h.ctx.win.inputfield.text, "");
    EXPECT_EQ(list.selectedText(), "");
}

// Extract_Call asks whether the second field equals the input, Extract_Call2 whether it starts
// with it. With Q1ABC in the log, the input Q1AB gives callmatch 0 but still one "Selected" item.
// Both need the ";" that closes the field.
TEST(Extract, CallComparisonsBandAndMode) {
    struct Case {
        const char* name;
        std::string line;
        std::string input;
        int exact;
        bool prefix;
    };
    const std::vector<Case> cases = {
        {"equalCall", "U;Q1ABC;", "Q1ABC", 1, true},
        {"inputIsPrefix", "U;Q1ABC;", "Q1AB", 0, true},
        {"fieldShorterThanInput", "U;Q1ABC;", "Q1ABCD", 0, false},
        {"lowerCaseInLogNeverMatches", "U;q1abc;", "Q1ABC", 0, false},
        {"leadingSpaceNeverMatches", "U; Q1ABC;", "Q1ABC", 0, false},
        {"missingClosingSeparator", "U;Q1ABC", "Q1ABC", 0, false},
        {"portableCall", "U;Q1ABC/P;", "Q1ABC/P", 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.ctx.state.curline = c.line;
        h.ctx.state.inputtext = c.input;
        Extract_Call(h.ctx);
        EXPECT_EQ(h.ctx.state.callmatch, c.exact);
        Extract_Call2(h.ctx);
        // The new harness of each case starts with an empty list and a zero count, so 1 means that
        // exactly this line was added.
        EXPECT_EQ(h.ctx.win.ListSel.count(), c.prefix ? 1 : 0);
        EXPECT_EQ(h.ctx.state.selcount, c.prefix ? 1 : 0);
    }
    Harness h;
    // Field 7 is the frequency in Hz and field 10 the mode. 14074000 lies in the 20m band, and the
    // blank after FT8 is kept as part of the mode.
    h.ctx.state.curline = "U;Q1ABC;200503141230;a;;;14074000;b;c;FT8 ;x";
    Extract_Band(h.ctx);
    Extract_Mode(h.ctx);
    EXPECT_EQ(h.ctx.state.lineband, "20m");
    EXPECT_EQ(h.ctx.state.linemode, "FT8 ");
    // A frequency outside the known bands is given in kHz instead: 13999000 becomes "13999".
    h.ctx.state.curline = "U;Q1ABC;200503141230;a;;;13999000;b;c;M;";
    Extract_Band(h.ctx);
    EXPECT_EQ(h.ctx.state.lineband, "13999");
    // lineband still holds "13999" and linemode "FT8 " at this point, so the empty results show
    // that a short line overwrites old values rather than leaving them.
    h.ctx.state.curline = "U;Q1ABC;";  // too short for fields 7 and 10
    Extract_Band(h.ctx);
    Extract_Mode(h.ctx);
    EXPECT_EQ(h.ctx.state.lineband, "");
    EXPECT_EQ(h.ctx.state.linemode, "");
}

}  // namespace
}  // namespace pelmar
