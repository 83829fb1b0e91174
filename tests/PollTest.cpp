/*
 * Runs the search pass against small logs and compares the selected list, the grid, the counters
 * and the captions with what the log lines call for. A harness loads the log; h.type() puts a text
 * in the box and polls once, so a further Poll stands for a pass without new typing. The selected
 * list accepts the typed beginning of a call, while the grid needs the whole call. Box, ticks and
 * last input carry over between polls, so the order of calls inside a test matters. h.files.reads
 * shows which passes go to the disk.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "SearchSupport.h"
#include "search/Poll.h"

namespace pelmar {
namespace {

using testing::qso;
using testing::SearchHarness;

// Keeps the list's own order, so comparing the result checks the sorting and the repeated entries
// as well as the content.
std::vector<std::string> items(const SortedListBox& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.count(); ++i) out.emplace_back(list.item(i));
    return out;
}

TEST(Poll, FilterMarksFollowTheFilterLabels) {
    struct Case {
        const char* name;
        const char* mode;
        const char* band;
        bool line1;
        bool line2;
    };
    // "All Modes" and "All Bands" are the label texts that mean no filter. Line1 follows the mode
    // label and Line2 the band label, each without regard to the other.
    const std::vector<Case> cases = {
        {"noFilter", "All Modes", "All Bands", false, false},
        {"modeFilter", "CW", "All Bands", true, false},
        {"bandFilter", "All Modes", "20m", false, true},
        {"bothFilters", "CW", "20m", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SearchHarness h({qso("Q1ABC")});
        h.ctx.win.ModDisplay.caption = c.mode;
        h.ctx.win.BandDisplay.caption = c.band;
        Poll(h.ctx);
        EXPECT_EQ(h.ctx.win.Line1.visible, c.line1);
        EXPECT_EQ(h.ctx.win.Line2.visible, c.line2);
    }
}

// Calls the conversion directly on state.inputtext, without a poll, so the result is seen before
// any search uses it.
TEST(Poll, UpperCasesOnlyAToZ) {
    struct Case {
        const char* name;
        std::string in;
        std::string out;
    };
    // The backquote (0x60) and the brace (0x7B) lie just outside a to z (0x61 to 0x7A) and catch a
    // range that is one too wide. The bytes 0xE4 and 0xE9 must stay as they are: a conversion that
    // followed a Latin-1 locale would turn 0xE4 into 0xC4, and the text would no longer match the
    // bytes in the log.
    const std::vector<Case> cases = {
        {"lettersAndDigits", "q1abc", "Q1ABC"},      {"slashAndSpaceKept", "dl1ab/p x", "DL1AB/P X"},
        {"bytesNextToTheRangeKept", "`az{", "`AZ{"}, {"accentedLettersKept", "\xe4\xe9z\xc4", "\xe4\xe9Z\xc4"},
        {"upperCaseUnchanged", "Q1ABC", "Q1ABC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SearchHarness h({});
        h.ctx.state.inputtext = c.in;
        Convert_To_BigLetters(h.ctx);
        EXPECT_EQ(h.ctx.state.inputtext, c.out);
    }
}

TEST(Poll, SelectedListAndAutoselect) {
    struct Case {
        const char* name;
        std::vector<std::string> log;
        bool autoselect;
        const char* typed;
        // Compared to the byte: the plural form has a leading space, as in " 0 Entries", and "1
        // Entry" has none.
        const char* anz;
        // Not the number of listed lines, nor of different calls: three lines of Q1ABC give 1, but
        // Q1ABD, Q1ABC, Q1ABC give 3. What counts for autoselect is the value 1, which means that
        // the lines found share one call; the box is then completed if the option is ticked.
        int selcount;
        std::vector<std::string> items;
        const char* box;  // the input box after the poll
    };
    // In the last case "U;Q1ABC" is left out because no semicolon closes its call field, and
    // "Q1ABC" because it has no second field; the complete line alone is counted, which makes the
    // call unique and lets autoselect fill the box.
    const std::vector<Case> cases = {
        {"noMatch", {qso("K1XX")}, true, "q1", " 0 Entries", 0, {}, "q1"},
        {"oneLine", {qso("K1XX"), qso("Q1ABC")}, true, "q1", "1 Entry", 1, {"Q1ABC"}, "Q1ABC"},
        {"threeLinesOfOneCall",
         {qso("Q1ABC"), qso("K1XX"), qso("Q1ABC"), qso("Q1ABC")},
         true,
         "q1",
         " 3 Entries",
         1,
         {"Q1ABC", "Q1ABC", "Q1ABC"},
         "Q1ABC"},
        {"twoCallsNoAutoselect",
         {qso("Q1ABD"), qso("Q1ABC"), qso("Q1ABC")},
         true,
         "q1",
         " 3 Entries",
         3,
         {"Q1ABC", "Q1ABC", "Q1ABD"},
         "q1"},
        {"autoselectOff", {qso("Q1ABC"), qso("Q1ABC")}, false, "q1", " 2 Entries", 1, {"Q1ABC", "Q1ABC"}, "q1"},
        {"lineWithoutCallNotListed", {"U;Q1ABC", "Q1ABC", qso("Q1ABC")}, true, "q", "1 Entry", 1, {"Q1ABC"}, "Q1ABC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // As the log was loaded, the list is a part of the "List of Calls"; once the log
        // changed, the pass lists what it reads: the same.
        for (bool touched : {false, true}) {
            SCOPED_TRACE(touched ? "log touched after loading" : "log as loaded");
            SearchHarness h(c.log);
            // Moves the write time and leaves the bytes alone, so both rounds must give identical
            // results although the list comes from different sources.
            if (touched) {
                const fs::path log = h.path("MixW2.log");
                fs::last_write_time(log, fs::last_write_time(log) + std::chrono::seconds(1));
            }
            h.ctx.win.AutoSelOn.ticked = c.autoselect;
            h.type(c.typed);
            EXPECT_EQ(h.ctx.win.anz.caption, c.anz);
            EXPECT_EQ(h.ctx.state.selcount, c.selcount);
            EXPECT_EQ(items(h.ctx.win.ListSel), c.items);
            EXPECT_EQ(h.ctx.win.inputfield.text, c.box);
        }
    }
}

// The list shows the log as it is now, not as it was loaded, whatever changed in it since.
TEST(Poll, SelectedListFollowsTheLogAsItIsNow) {
    struct Case {
        const char* name;
        std::vector<std::string> later;  // the log after loading
        std::vector<std::string> items;
    };
    const std::vector<Case> cases = {
        {"callChangedInPlace", {qso("Q1ABC"), qso("Q1ABD"), qso("K1XX")}, {"Q1ABC", "Q1ABD"}},
        {"lineAdded", {qso("Q1ABC"), qso("K1XX"), qso("K1XX"), qso("Q1ABE")}, {"Q1ABC"}},  // after the lines loaded
        {"lineRemoved", {qso("Q1ABC"), qso("K1XX")}, {"Q1ABC"}},
        {"logEmptied", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SearchHarness h({qso("Q1ABC"), qso("K1XX"), qso("K1XX")});
        const fs::path log = h.path("MixW2.log");
        // Taken before the rewrite, then set one second later by hand. A rewrite within the same
        // clock tick as the loading could otherwise leave the time unchanged, and the change might
        // go unnoticed.
        const auto loaded = fs::last_write_time(log);
        h.writeLog(testing::crlf(c.later));
        fs::last_write_time(log, loaded + std::chrono::seconds(1));
        h.type("q1");
        EXPECT_EQ(items(h.ctx.win.ListSel), c.items);
    }
}

// Completion takes two polls: the first searches "Q1A" and then puts Q1ABC in the box, the second
// finds that text new and searches it, and a third has nothing left to do.
TEST(Poll, AutoselectedCallIsSearchedByTheNextPoll) {
    SearchHarness h({qso("Q1ABC"), qso("K1XX"), qso("Q1ABC"), qso("Q1ABC")});
    h.ctx.win.AutoSelOn.ticked = true;
    // Loading the log may have read files already, so the counts are compared as differences.
    int reads = h.files.reads;
    h.type("q1a");
    EXPECT_EQ(h.files.reads, reads + 1);  // one read serves the list fill and the search
    EXPECT_EQ(h.ctx.win.inputfield.text, "Q1ABC");
    EXPECT_EQ(h.ctx.win.userinfo.caption, "call not in log");  // this poll searched "Q1A"
    // The tag holds the text that was searched even when no QSO matched.
    EXPECT_EQ(h.ctx.win.stncall.tag, "Q1A");

    reads = h.files.reads;
    Poll(h.ctx);
    EXPECT_EQ(h.files.reads, reads + 1);
    EXPECT_EQ(h.ctx.win.userinfo.caption, " 3 QSO found");
    EXPECT_EQ(h.ctx.win.stncall.caption, "Q1ABC");

    reads = h.files.reads;
    Poll(h.ctx);
    EXPECT_EQ(h.files.reads, reads);
    EXPECT_EQ(h.ctx.win.userinfo.caption, " 3 QSO found");
}

TEST(Poll, UnchangedInputReadsNoFile) {
    SearchHarness h({qso("Q1ABC"), qso("Q1ABC", "200503141231", "", "20050320")});
    // Typed in lower case on purpose: the last input is kept as typed. If it were compared in its
    // upper-case form, "q1abc" would look changed at every poll and the log would be read each
    // time.
    h.type("q1abc");
    const int reads = h.files.reads;
    const std::string line1 = h.ctx.win.qsoline[1];
    for (int i = 0; i < 3; ++i) Poll(h.ctx);
    EXPECT_EQ(h.files.reads, reads);
    EXPECT_EQ(h.ctx.win.userinfo.caption, " 2 QSO found");
    EXPECT_EQ(h.ctx.win.DispConf.caption, " 1 confirmed");
    EXPECT_EQ(h.ctx.win.qsoline[1], line1);
    EXPECT_EQ(h.ctx.state.rowcount, 2);
}

TEST(Poll, RemovesTicksThatMeanNothing) {
    // Row 0: sent "N", received "Y". Row 1: sent "Y", received "N".
    SearchHarness h({qso("Q1ABC", "200503141230", "", "20050320"), qso("Q1ABC", "200503141231", "20050320", "")});
    h.type("Q1ABC");
    MainControls& w = h.ctx.win;
    // Ticks the whole grid, beyond the two rows in use, so that the next poll has both kinds of
    // meaningless tick to remove: those beside a "Y" and those on empty rows. The input is
    // unchanged, so the clean-up must not depend on a new search.
    for (int r = 0; r < kGridRows; ++r) w.qslflag[r].ticked = w.qslsflag[r].ticked = true;
    const int reads = h.files.reads;
    Poll(h.ctx);
    EXPECT_EQ(h.files.reads, reads);
    EXPECT_FALSE(w.qslflag[0].ticked);  // already received
    EXPECT_TRUE(w.qslsflag[0].ticked);
    EXPECT_TRUE(w.qslflag[1].ticked);
    EXPECT_FALSE(w.qslsflag[1].ticked);  // already sent
    for (int r = 2; r < kGridRows; ++r) {
        EXPECT_FALSE(w.qslflag[r].ticked) << r;  // rows not in use
        EXPECT_FALSE(w.qslsflag[r].ticked) << r;
    }
}

TEST(Poll, EmptyingTheBoxClearsEverythingAndSearchesNothing) {
    SearchHarness h({qso("Q1ABC"), qso("Q1ABC")});
    h.type("Q1ABC");
    ASSERT_EQ(h.ctx.state.rowcount, 2);
    const int reads = h.files.reads;
    h.type("");
    EXPECT_EQ(h.files.reads, reads);
    EXPECT_EQ(h.ctx.win.ListSel.count(), 0);
    // An empty box leaves no count at all, unlike a text that matches nothing, which gives " 0
    // Entries".
    EXPECT_EQ(h.ctx.win.anz.caption, "");
    EXPECT_EQ(h.ctx.win.userinfo.caption, "");
    EXPECT_EQ(h.ctx.state.rowcount, 0);
    for (int r = 0; r < kGridRows; ++r) EXPECT_TRUE(h.rowBlank(r)) << r;
    h.type("");
    EXPECT_EQ(h.files.reads, reads);
}

// Every changed input is searched from a cleared grid with counters from 0, whether the
// text got shorter, longer, or changed at the same length; the box keeps the new text.
TEST(Poll, EveryChangedInputStartsFromAClearedGrid) {
    const std::vector<std::string> log = {
        qso("Q1AB", "200503141201", "", "20050320"),
        qso("Q1ABC", "200503141202"),
        qso("Q1AB", "200503141203"),
        qso("Q1ABD", "200503141204"),
        qso("Q1AB", "200503141205", "", "20050321"),
        qso("Q1ABC", "200503141206", "", "20050322"),
    };
    struct Case {
        const char* name;
        const char* before;
        const char* after;
        const char* found;
        const char* confirmed;
        int rows;
        const char* station;
        // Number of the log line shown in the first row, counted from 1.
        const char* firstIndex;
    };
    const std::vector<Case> cases = {
        {"growsToALongerCall", "Q1AB", "Q1ABC", " 2 QSO found", " 1 confirmed", 2, "Q1ABC", "2"},
        {"changesAtTheSameLength", "Q1ABC", "Q1ABD", " 1 QSO found", " 0 confirmed", 1, "Q1ABD", "4"},
        {"getsShorter", "Q1ABC", "Q1AB", " 3 QSO found", " 2 confirmed", 3, "Q1AB", "1"},
        {"growsToNoCallOfTheLog", "Q1ABC", "Q1ABCX", "call not in log", "", 0, "", ""},
        {"lowerCaseOfTheSameCall", "Q1ABC", "q1abc", " 2 QSO found", " 1 confirmed", 2, "Q1ABC", "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SearchHarness h(log);
        h.type(c.before);
        // Without rows from the first search there would be nothing stale for the second one to
        // clear.
        ASSERT_GT(h.ctx.state.rowcount, 0);
        h.type(c.after);
        const MainControls& w = h.ctx.win;
        EXPECT_EQ(w.inputfield.text, c.after);
        EXPECT_EQ(w.userinfo.caption, c.found);
        EXPECT_EQ(w.DispConf.caption, c.confirmed);
        EXPECT_EQ(w.stncall.caption, c.station);
        EXPECT_EQ(h.ctx.state.rowcount, c.rows);
        EXPECT_EQ(w.qsoindex[0].caption, c.firstIndex);
        for (int r = c.rows; r < kGridRows; ++r) EXPECT_TRUE(h.rowBlank(r)) << r;
        EXPECT_EQ(h.ctx.state.lastinput, c.after);
    }
}

TEST(Poll, DeletingALetterOfAnAutoselectedCallCompletesItAgain) {
    SearchHarness h({qso("Q1ABC"), qso("K1XX"), qso("Q1ABC")});
    h.ctx.win.AutoSelOn.ticked = true;
    h.type("Q1ABC");
    ASSERT_EQ(h.ctx.win.userinfo.caption, " 2 QSO found");
    // The shortened text is searched as it stands and matches no whole call, then the box is
    // completed to Q1ABC once more. The poll after that must again count 2; counters carried over
    // from the first search would give 4.
    h.type("Q1AB");  // still leads to Q1ABC alone
    EXPECT_EQ(h.ctx.win.userinfo.caption, "call not in log");
    EXPECT_EQ(h.ctx.state.rowcount, 0);
    EXPECT_EQ(h.ctx.win.inputfield.text, "Q1ABC");
    Poll(h.ctx);
    EXPECT_EQ(h.ctx.win.userinfo.caption, " 2 QSO found");
    EXPECT_EQ(h.ctx.win.DispConf.caption, " 0 confirmed");
}

TEST(Poll, CallsListSelectionIsSearchedAfresh) {
    SearchHarness h({qso("K1XX"), qso("Q1ABC"), qso("Q1ABC")});
    SortedListBox& calls = h.ctx.win.callslist;
    h.type("k1");  // a typed text is dropped by the selection
    calls.setSelectedIndex(1);
    EXPECT_EQ(h.ctx.win.inputfield.text, "Q1ABC");
    // Selecting a call fills the box and clears the message left by "K1", but the search itself
    // waits for the next poll.
    EXPECT_EQ(h.ctx.win.userinfo.caption, "");
    Poll(h.ctx);
    EXPECT_EQ(h.ctx.win.userinfo.caption, " 2 QSO found");

    calls.setSelectedIndex(1);  // the call already shown: searched again from 0
    Poll(h.ctx);
    EXPECT_EQ(h.ctx.win.userinfo.caption, " 2 QSO found");
    EXPECT_EQ(h.ctx.state.rowcount, 2);

    const int reads = h.files.reads;
    // Index -1 means no selection: it empties the box, so the poll has nothing to search and reads
    // no file.
    calls.setSelectedIndex(-1);
    Poll(h.ctx);
    EXPECT_EQ(h.files.reads, reads);
    EXPECT_EQ(h.ctx.win.inputfield.text, "");
    EXPECT_EQ(h.ctx.win.userinfo.caption, "");
}

}  // namespace
}  // namespace pelmar
