#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "SearchSupport.h"
#include "core/Extract.h"
#include "search/PollScan.h"
#include "search/Search.h"
#include "testing/CallRules.h"

namespace pelmar {
namespace {

using testing::crlf;
using testing::qso;
using testing::RecordingMessageBoxes;
using testing::SearchHarness;

constexpr Colour kGreen = 8454016;
constexpr Colour kRed = 12632319;

TEST(Search, FillsOneRowPerMatchingQso) {
    const std::vector<std::string> log = {
        qso("K1XX"),
        qso("Q1ABC", "200503141230", "20050320", "", "14074000", "SSB"),
        qso("Q1ABCD"),
        qso("Q1ABC", "200401021545", "", "20040110", "7074000", "CW"),
        "U;Q1ABC;2005",                                       // nothing after the call
        qso("Q1ABC", "2005031412", "x", "y", "123", "FT8 "),  // short date, three-digit QRG
    };
    SearchHarness h(log);
    h.type("q1abc");

    const MainControls& w = h.ctx.win;
    struct Row {
        const char* date;
        const char* time;
        const char* sent;
        const char* rcvd;
        const char* khz;
        const char* mode;
        const char* index;
    };
    const Row rows[] = {
        {"14.03.2005", "1230", "Y", "N", "14074", "SSB", "2"},
        {"02.01.2004", "1545", "N", "Y", "7074", "CW", "4"},
        {"..", "", "N", "N", "", "", "5"},
        {"14.03.2005", "12", "Y", "Y", "", "FT8 ", "6"},
    };
    for (int r = 0; r < 4; ++r) {
        SCOPED_TRACE(r);
        const Row& e = rows[r];
        EXPECT_EQ(w.qsodate[r].caption, e.date);
        EXPECT_EQ(w.qsotime[r].caption, e.time);
        EXPECT_EQ(w.QSLS[r].caption, e.sent);
        EXPECT_EQ(w.QSLS[r].backColour, std::string(e.sent) == "Y" ? kGreen : kRed);
        EXPECT_EQ(w.QSL[r].caption, e.rcvd);
        EXPECT_EQ(w.QSL[r].backColour, std::string(e.rcvd) == "Y" ? kGreen : kRed);
        EXPECT_TRUE(w.QSLS[r].visible);
        EXPECT_TRUE(w.QSL[r].visible);
        EXPECT_EQ(w.qsoband[r].caption, e.khz);
        EXPECT_EQ(w.qsomode[r].caption, e.mode);
        EXPECT_EQ(w.qsoindex[r].caption, e.index);  // the line's number in the log, plain digits
        EXPECT_EQ(w.qsoline[r], log[static_cast<std::size_t>(std::stoi(e.index)) - 1]);
    }
    for (int r = 4; r < kGridRows; ++r) EXPECT_TRUE(h.rowBlank(r)) << r;

    EXPECT_EQ(h.ctx.state.rowcount, 4);
    EXPECT_EQ(w.userinfo.caption, " 4 QSO found");
    EXPECT_EQ(w.DispConf.caption, " 2 confirmed");
    EXPECT_EQ(w.stncall.caption, "Q1ABC");
    EXPECT_EQ(w.stncall.tag, "Q1ABC");
    EXPECT_EQ(w.inputfield.text, "q1abc");  // the box keeps what was typed
    EXPECT_FALSE(w.Blinktimer.enabled);
    EXPECT_EQ(w.userinfo.textColour, kBlack);
    EXPECT_TRUE(h.messages.shown.empty());
}

TEST(Search, ComparesTheCallExactly) {
    struct Case {
        const char* name;
        std::vector<std::string> log;
        std::string typed;
        const char* status;
        const char* entries;
    };
    const std::vector<Case> cases = {
        {"prefixListsButDoesNotFind", {qso("Q1ABC"), qso("Q1ABC")}, "Q1AB", "call not in log", " 2 Entries"},
        {"longerCallNotFound", {qso("Q1AB"), qso("Q1ABC")}, "Q1AB", " 1 QSO found", " 2 Entries"},
        {"lowerCaseInLogNeverMatches", {qso("q1abc"), qso("Q1ABC")}, "q1abc", " 1 QSO found", "1 Entry"},
        {"leadingSpaceNeverMatches", {qso(" Q1ABC")}, "Q1ABC", "call not in log", " 0 Entries"},
        {"portableCall", {qso("Q1ABC/P"), qso("Q1ABC")}, "q1abc/p", " 1 QSO found", "1 Entry"},
        {"accentsNotUpperCased", {qso("F\xe9X"), qso("F\xc9X")}, "f\xe9x", " 1 QSO found", "1 Entry"},
        {"separatorInInputMatchesNothing", {"U;A;B;", qso("A")}, "a;b", "call not in log", " 0 Entries"},
        {"callWithoutClosingSeparator", {"U;Q1ABC"}, "Q1ABC", "call not in log", " 0 Entries"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SearchHarness h(c.log);
        h.type(c.typed);
        EXPECT_EQ(h.ctx.win.userinfo.caption, c.status);
        EXPECT_EQ(h.ctx.win.anz.caption, c.entries);
    }
}

TEST(Search, StatusTextsAndBlinking) {
    const std::vector<std::string> log = {
        qso("Q1ABC", "200503141230", "", "", "7074000", "CW"),
        qso("Q1ABC", "200503141231", "", "", "14074000", "SSB"),
    };
    struct Case {
        const char* name;
        std::string typed;
        std::string band;
        std::string mode;
        const char* status;
        bool blinks;
        int rows;
    };
    const std::vector<Case> cases = {
        {"callNotInLogStaysSteady", "K9ZZ", "All Bands", "All Modes", "call not in log", false, 0},
        {"bandFilterNamed", "K9ZZ", "20m", "All Modes", "NO 20m QSO", true, 0},
        {"modeFilterNamed", "K9ZZ", "All Bands", "CW", "NO CW QSO", true, 0},
        {"bothFiltersJoinedBySlash", "K9ZZ", "20m", "CW", "NO 20m/CW QSO", true, 0},
        {"callOnlyOnOtherBands", "Q1ABC", "15m", "All Modes", "NO 15m QSO", true, 0},
        {"modeComparedExactly", "Q1ABC", "All Bands", "cw", "NO cw QSO", true, 0},
        {"bandFilterKeepsItsQsos", "Q1ABC", "20m", "All Modes", " 1 QSO found", false, 1},
        {"bothFiltersKeepTheirQsos", "Q1ABC", "40m", "CW", " 1 QSO found", false, 1},
        {"bandAndModeOfDifferentQsos", "Q1ABC", "40m", "SSB", "NO 40m/SSB QSO", true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SearchHarness h(log);
        h.setFilters(c.band, c.mode);
        h.type(c.typed);
        const MainControls& w = h.ctx.win;
        EXPECT_EQ(w.userinfo.caption, c.status);
        EXPECT_EQ(w.Blinktimer.enabled, c.blinks);
        EXPECT_EQ(w.userinfo.textColour, kBlack);
        EXPECT_EQ(h.ctx.state.rowcount, c.rows);
    }
    // The grid shows the frequency, not the band name.
    SearchHarness h(log);
    h.setFilters("20m", "All Modes");
    h.type("Q1ABC");
    EXPECT_EQ(h.ctx.win.qsoband[0].caption, "14074");
    EXPECT_EQ(h.ctx.win.qsoindex[0].caption, "2");
}

TEST(Search, BlinkTogglesUntilASearchFindsSomething) {
    SearchHarness h({qso("Q1ABC", "200503141230", "", "", "7074000", "CW")});
    h.setFilters("20m", "All Modes");
    h.type("Q1ABC");
    Label& status = h.ctx.win.userinfo;
    ASSERT_TRUE(h.ctx.win.Blinktimer.enabled);
    blinkTick(h.ctx);
    EXPECT_EQ(status.textColour, 65535u);
    blinkTick(h.ctx);
    EXPECT_EQ(status.textColour, kBlack);
    blinkTick(h.ctx);

    h.setFilters("40m", "All Modes");
    h.ctx.state.lastinput.clear();  // as after the filter command's clear
    h.type("Q1ABC");
    EXPECT_EQ(status.caption, " 1 QSO found");
    EXPECT_FALSE(h.ctx.win.Blinktimer.enabled);
    EXPECT_EQ(status.textColour, kBlack);  // not left yellow by the last tick
}

TEST(Search, EmptyLogSaysCallNotInLog) {
    SearchHarness h({});
    h.type("Q1ABC");
    EXPECT_EQ(h.ctx.state.linecount, 0);
    EXPECT_EQ(h.ctx.win.userinfo.caption, "call not in log");
    EXPECT_EQ(h.ctx.win.anz.caption, " 0 Entries");
    EXPECT_FALSE(h.ctx.win.Blinktimer.enabled);
}

// With "open NO QSL rcvd only" ticked a confirmed QSO is counted but takes no row.
TEST(Search, SelOpenCountsConfirmedQsosWithoutShowingThem) {
    struct Case {
        const char* name;
        std::vector<std::string> rcvd;  // field 6 of each QSO, in log order
        int rows;
        const char* found;
        const char* confirmed;
    };
    const std::vector<Case> cases = {
        {"twoOfThreeConfirmed", {"20050320", "", "20050321"}, 1, " 3 QSO found", " 2 confirmed"},
        {"allConfirmed", {"20050320", "20050321"}, 0, " 2 QSO found", " 2 confirmed"},
        {"noneConfirmed", {"", ""}, 2, " 2 QSO found", " 0 confirmed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> log = {qso("K1XX")};
        for (const auto& r : c.rcvd) log.push_back(qso("Q1ABC", "200503141230", "20050315", r));
        SearchHarness h(log);
        h.ctx.win.SelOpen.ticked = true;
        h.type("Q1ABC");
        const MainControls& w = h.ctx.win;
        EXPECT_EQ(h.ctx.state.rowcount, c.rows);
        EXPECT_EQ(w.userinfo.caption, c.found);
        EXPECT_EQ(w.DispConf.caption, c.confirmed);
        EXPECT_FALSE(w.Blinktimer.enabled);
        for (int r = 0; r < c.rows; ++r) {
            EXPECT_EQ(w.QSL[r].caption, "N");
            EXPECT_TRUE(w.QSL[r].visible);
        }
        if (c.rows == 1) {
            EXPECT_EQ(w.qsoindex[0].caption, "3");
        }
        // The row after the last filled one: blank date and time, hidden state labels, and
        // the texts of the cleared grid.
        const int next = c.rows;
        EXPECT_EQ(w.qsodate[next].caption, "");
        EXPECT_EQ(w.qsotime[next].caption, "");
        EXPECT_FALSE(w.QSL[next].visible);
        EXPECT_FALSE(w.QSLS[next].visible);
        EXPECT_EQ(w.qsoindex[next].caption, "");
        EXPECT_EQ(w.qsoline[next], "");
    }
}

// A tick delivered while the overflow box is open must not start a second search, even
// when Autoselect has put a text into the input box that differs from the typed one.
TEST(Search, PollWhileTheOverflowBoxIsOpenStartsNothing) {
    std::vector<std::string> log;
    for (int i = 0; i < 16; ++i) log.push_back(qso("Q1ABC"));
    SearchHarness h(log);
    h.ctx.win.AutoSelOn.ticked = true;
    int readsInside = -1;
    h.messages.onShow = [&] {
        const int before = h.files.reads;
        MasterTimer_Timer(h.ctx);
        readsInside = h.files.reads - before;
        EXPECT_EQ(h.ctx.state.inputtext, "Q1ABC");
        EXPECT_EQ(h.ctx.state.rowcount, 15);
    };
    h.type("q1abc");
    EXPECT_EQ(readsInside, 0);
    EXPECT_EQ(h.messages.shown.size(), 1u);
}

TEST(Search, ScansOnlyTheLinesLoaded) {
    SearchHarness h({qso("K1XX"), qso("Q1ABC"), qso("K2XX")});
    // The host appends a QSO after loading: it is not read until the log is loaded again.
    testing::writeFile(h.path("MixW2.log"), crlf({qso("K1XX"), qso("Q1ABC"), qso("K2XX"), qso("Q1ABC")}));
    h.type("Q1ABC");
    EXPECT_EQ(h.ctx.win.userinfo.caption, " 1 QSO found");
    EXPECT_EQ(h.ctx.win.anz.caption, "1 Entry");
    EXPECT_EQ(h.ctx.state.lineno, 4);

    // The log shrank since loading: the scan ends with the file, silently.
    testing::writeFile(h.path("MixW2.log"), crlf({qso("Q1ABC")}));
    h.type("");
    h.type("Q1ABC");
    EXPECT_EQ(h.ctx.win.userinfo.caption, " 1 QSO found");
    EXPECT_EQ(h.ctx.win.qsoindex[0].caption, "1");
    EXPECT_EQ(h.ctx.state.lineno, 2);
    EXPECT_TRUE(h.messages.shown.empty());
}

TEST(Search, UnreadableLogIsReportedOncePerSearch) {
    SearchHarness h({qso("Q1ABC")});
    h.files.failReading.push_back(h.path("MixW2.log"));
    h.type("Q1ABC");
    ASSERT_EQ(h.messages.shown.size(), 1u);
    EXPECT_EQ(h.messages.shown[0].title, "System Error Information");
    EXPECT_NE(h.messages.shown[0].text.find(displayPath(h.path("MixW2.log"))), std::string::npos);
    EXPECT_EQ(h.ctx.win.anz.caption, " 0 Entries");
    EXPECT_EQ(h.ctx.win.userinfo.caption, "call not in log");
}

// The line fields a scan ends with.
struct Fields {
    int lastLine;  // in the log, from 1
    std::string lineband;
    std::string linemode;
    int callmatch;
    int lineno;
};

// The scan cuts only what it needs, yet leaves the line fields as a scan that runs every
// rule on every line does. The reference below is that plain scan.
TEST(Search, LeavesTheLineFieldsOfAFullScan) {
    const std::vector<std::string> log = {
        qso("Q1ABC", "200503141230", "", "", "14074000", "CW"),  qso("K1XX", "200503141230", "", "", "7074000", "CW"),
        qso("Q1ABC", "200503141230", "", "", "7074000", "SSB"),  "U;K2XX",
        qso("K3XX", "200503141230", "", "", "432100000", "FT8"),
    };
    struct Case {
        const char* name;
        std::string band;
        std::string mode;
        int callmatchBefore;
        int linecount;  // how many lines the search is told the log holds
        std::string ending;
        std::string lastEnding;
        std::optional<Fields> written;  // the fields as they must end, written out
    };
    const std::vector<Case> cases = {
        {"noFilters", "All Bands", "All Modes", 0, 5, "\r\n", "\r\n", std::nullopt},
        {"modeFilterLaterLinePasses", "All Bands", "CW", 0, 5, "\r\n", "\r\n", Fields{5, "70cm", "FT8", 0, 6}},
        {"bandFilterNoLaterLinePasses", "40m", "All Modes", 0, 5, "\r\n", "\r\n", std::nullopt},
        {"modeFilterLastMatchStands", "All Bands", "SSB", 0, 5, "\r\n", "\r\n", Fields{5, "70cm", "FT8", 1, 6}},
        {"earlierMatchLeftStanding", "All Bands", "RTTY", 1, 5, "\r\n", "\r\n", Fields{5, "70cm", "FT8", 1, 6}},
        {"earlierMatchOverturned", "70cm", "All Modes", 1, 5, "\r\n", "\r\n", Fields{5, "70cm", "FT8", 0, 6}},
        {"fewerLinesThanLoaded", "40m", "All Modes", 0, 9, "\r\n", "\r\n", Fields{5, "70cm", "FT8", 1, 6}},
        {"crAloneEndsLines", "20m", "CW", 1, 9, "\r", "\r", Fields{5, "70cm", "FT8", 1, 6}},
        {"lastLineWithoutEnding", "All Bands", "All Modes", 0, 9, "\r\n", "", Fields{5, "70cm", "FT8", 0, 6}},
        {"stopsAtLineCount", "All Bands", "All Modes", 0, 3, "\r\n", "\r\n", std::nullopt},
        {"endsOnTheLastLineRead", "All Bands", "All Modes", 0, 5, "\r\n", "\r\n", Fields{5, "70cm", "FT8", 0, 6}},
        {"matchOfTheLastPassingLineStands", "40m", "All Modes", 0, 5, "\r\n", "\r\n", Fields{5, "70cm", "FT8", 1, 6}},
        {"matchOnTheLastLineCounted", "All Bands", "All Modes", 0, 3, "\r\n", "\r\n", Fields{3, "40m", "SSB", 1, 4}},
        {"lineWithoutFieldsGivesNoCallBandOrMode", "All Bands", "All Modes", 1, 4, "\r\n", "\r\n",
         Fields{4, "", "", 0, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text;
        for (std::size_t i = 0; i < log.size(); ++i) text += log[i] + (i + 1 < log.size() ? c.ending : c.lastEnding);
        auto prepare = [&](SearchHarness& h) {
            testing::writeFile(h.path("MixW2.log"), text);
            h.ctx.state.linecount = c.linecount;
            h.ctx.state.bandfilter = c.band;
            h.ctx.state.modefilter = c.mode;
            h.ctx.state.callmatch = c.callmatchBefore;
            h.ctx.state.inputtext = "Q1ABC";
        };
        SearchHarness expected({});
        prepare(expected);
        SessionState& s = expected.ctx.state;
        s.lineno = 1;
        for (int i = 0; i < c.linecount && i < static_cast<int>(log.size()); ++i) {
            s.curline = log[static_cast<std::size_t>(i)];
            Extract_Band(expected.ctx);
            Extract_Mode(expected.ctx);
            if ((s.modefilter == "All Modes" || s.linemode == s.modefilter) &&
                (s.bandfilter == "All Bands" || s.lineband == s.bandfilter)) {
                Extract_Call(expected.ctx);
            }
            ++s.lineno;
        }
        if (c.written) {
            EXPECT_EQ(s.curline, log[static_cast<std::size_t>(c.written->lastLine) - 1]);
            EXPECT_EQ(s.lineband, c.written->lineband);
            EXPECT_EQ(s.linemode, c.written->linemode);
            EXPECT_EQ(s.callmatch, c.written->callmatch);
            EXPECT_EQ(s.lineno, c.written->lineno);
        }
        // The search reads the log itself, or uses the pass the list fill made just before.
        for (bool afterListFill : {false, true}) {
            SCOPED_TRACE(afterListFill ? "afterListFill" : "ownRead");
            SearchHarness actual({});
            prepare(actual);
            std::optional<PollScan> pass;
            if (afterListFill) pass = Fill_ListSel(actual.ctx);
            const int reads = actual.files.reads;
            Search_QSOs(actual.ctx, std::move(pass));
            EXPECT_EQ(actual.files.reads, reads + (afterListFill ? 0 : 1));
            const SessionState& a = actual.ctx.state;
            EXPECT_EQ(a.curline, s.curline);
            EXPECT_EQ(a.lineband, s.lineband);
            EXPECT_EQ(a.linemode, s.linemode);
            EXPECT_EQ(a.callmatch, s.callmatch);
            EXPECT_EQ(a.lineno, s.lineno);
        }
    }
}

// Everything the search shows, for comparing two searches.
std::string shown(const Context& ctx) {
    const MainControls& w = ctx.win;
    const SessionState& s = ctx.state;
    std::string text = w.stncall.caption + "|" + w.userinfo.caption + "|" + w.DispConf.caption + "|" +
                       w.inputfield.text + "|" + std::to_string(w.Blinktimer.enabled) + "|" +
                       std::to_string(s.rowcount) + " " + std::to_string(s.foundcount) + " " +
                       std::to_string(s.confcount) + "\n";
    for (int r = 0; r < kGridRows; ++r) {
        text += w.qsodate[r].caption + "|" + w.qsotime[r].caption + "|" + w.QSLS[r].caption +
                std::to_string(w.QSLS[r].visible) + "|" + w.QSL[r].caption + std::to_string(w.QSL[r].visible) + "|" +
                w.qsoband[r].caption + "|" + w.qsomode[r].caption + "|" + w.qsoindex[r].caption + "|" + w.qsoline[r] +
                "\n";
    }
    for (const auto& m : static_cast<const RecordingMessageBoxes&>(ctx.messages).shown) text += m.text + "\n";
    return text;
}

// The search shows the same from the list fill's pass as from a read of its own, overflow,
// counters that add up and rows left from before included.
TEST(Search, ListFillPassShowsWhatAReadOfItsOwnShows) {
    std::vector<std::string> log = {qso("K1XX"), "U;Q1ABC", qso("Q1ABCD")};
    for (int i = 0; i < 17; ++i) {
        log.push_back(qso("Q1ABC", "2005031412" + std::to_string(10 + i), i % 3 ? "" : "20050320",
                          i % 4 ? "" : "20050321", i % 2 ? "14074000" : "7074000", i % 5 ? "SSB" : "CW"));
        if (i % 6 == 0) log.push_back(qso("K2XX"));
    }
    struct Case {
        const char* name;
        std::string band;
        std::string mode;
        bool selOpen;
        int callmatchBefore;
        // What both show, written out.
        const char* status;
        int rowcount;
        int foundcount;
    };
    const std::vector<Case> cases = {
        // 15 rows fill, the other two wait for the next page; all are counted.
        {"morePagesThanOne", "All Bands", "All Modes", false, 0, " 18 QSO found", 15, 18},
        // Eight on 20m, after the one of Q1ABCD that the counter still holds.
        {"bandFilter", "20m", "All Modes", false, 0, " 9 QSO found", 8, 9},
        {"bothFilters", "40m", "CW", false, 1, " 2 QSO found", 2, 2},
        {"nothingPasses", "70cm", "All Modes", false, 1, "NO 70cm QSO", 0, 0},
        // Five of the 17 confirmed: counted, no row.
        {"confirmedTakeNoRow", "All Bands", "All Modes", true, 0, " 18 QSO found", 12, 18},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string results[2];
        for (bool ownRead : {false, true}) {
            SearchHarness h(log);
            h.setFilters(c.band, c.mode);
            h.ctx.win.SelOpen.ticked = c.selOpen;
            h.type("Q1ABCD");  // leaves a row and counts for the next search to build on
            h.ctx.state.callmatch = c.callmatchBefore;
            h.ctx.state.inputtext = "Q1ABC";
            h.ctx.win.stncall.tag = "Q1ABC";
            std::optional<PollScan> pass = Fill_ListSel(h.ctx);
            if (ownRead) pass.reset();
            Search_QSOs(h.ctx, std::move(pass));
            results[ownRead] = shown(h.ctx);
            EXPECT_EQ(h.ctx.win.userinfo.caption, c.status);
            EXPECT_EQ(h.ctx.state.rowcount, c.rowcount);
            EXPECT_EQ(h.ctx.state.foundcount, c.foundcount);
        }
        EXPECT_EQ(results[0], results[1]);
    }
}

// The list fill's pass stands for the log as it was read; when the log, the text or a
// filter changed before the search, the search reads the log again.
TEST(Search, ReadsTheLogAgainWhenTheListFillPassNoLongerFits) {
    const std::vector<std::string> log = {qso("Q1ABC", "200503141230", "", "", "7074000"), qso("K1XX")};
    struct Case {
        const char* name;
        std::function<void(SearchHarness&)> change;
        const char* status;
    };
    const std::vector<Case> cases = {
        {"logChanged",
         [](SearchHarness& h) {
             testing::writeFile(h.path("MixW2.log"), crlf({qso("Q1ABC"), qso("Q1ABC")}));
         },
         " 2 QSO found"},
        // The host rewrote the log in place with as many bytes: only the time tells.
        {"sameSizeRewriteWithANewerTime",
         [](SearchHarness& h) {
             const auto path = h.path("MixW2.log");
             const auto before = std::filesystem::last_write_time(path);
             const auto size = std::filesystem::file_size(path);
             testing::writeFile(path, crlf({qso("Q1ABD", "200503141230", "", "", "7074000"), qso("K1XX")}));
             ASSERT_EQ(std::filesystem::file_size(path), size);
             std::filesystem::last_write_time(path, before + std::chrono::seconds(2));
         },
         "call not in log"},
        {"textChanged", [](SearchHarness& h) { h.ctx.state.inputtext = "K1XX"; }, " 1 QSO found"},
        {"filterChanged", [](SearchHarness& h) { h.setFilters("20m", "All Modes"); }, "NO 20m QSO"},
        {"nothingChanged", [](SearchHarness&) {}, " 1 QSO found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SearchHarness h(log);
        h.ctx.state.inputtext = "Q1ABC";
        std::optional<PollScan> pass = Fill_ListSel(h.ctx);
        c.change(h);
        const int reads = h.files.reads;
        Search_QSOs(h.ctx, std::move(pass));
        EXPECT_EQ(h.ctx.win.userinfo.caption, c.status);
        EXPECT_EQ(h.files.reads, reads + (std::string(c.name) == "nothingChanged" ? 0 : 1));
    }
}

// The list fill keeps only so many lines for the search; with more matches than that the
// search reads the log itself and still counts every QSO.
TEST(Search, TooManyMatchesToKeepAreReadAgain) {
    const std::string padding(240, 'x');
    std::vector<std::string> log(20000, qso("Q1ABC", "200503141230", "", "20050320") + padding);
    SearchHarness h(log);
    h.ctx.win.SelOpen.ticked = true;  // confirmed QSOs are counted without taking a row
    const int reads = h.files.reads;
    h.type("Q1ABC");
    EXPECT_EQ(h.files.reads, reads + 2);
    EXPECT_EQ(h.ctx.win.userinfo.caption, " 20000 QSO found");
    EXPECT_EQ(h.ctx.state.lineno, 20001);
}

}  // namespace
}  // namespace pelmar
