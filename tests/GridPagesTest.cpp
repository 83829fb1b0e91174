#include <gtest/gtest.h>

#include <set>

#include "SearchSupport.h"
#include "commands/Commands.h"
#include "logfiles/Save.h"
#include "search/Search.h"

namespace pelmar {
namespace {

using testing::crlf;
using testing::qso;
using testing::readFile;
using testing::SearchHarness;

// The log: a QSO of another call, then `count` of Q1ABC, every third on 40m and every
// fourth confirmed, each at its own minute.
std::vector<std::string> station(int count) {
    std::vector<std::string> log = {qso("K1XX")};
    for (int i = 0; i < count; ++i) {
        const std::string minute = (i % 60 < 10 ? "0" : "") + std::to_string(i % 60);
        log.push_back(qso("Q1ABC", "200503" + std::to_string(10 + i / 60) + "12" + minute, "",
                          i % 4 == 0 ? "20050401" : "", i % 3 == 0 ? "7074000" : "14074000"));
    }
    return log;
}

// The line numbers the grid shows now.
std::vector<int> gridLines(const SearchHarness& h) {
    std::vector<int> lines;
    for (int r = 0; r < h.ctx.state.rowcount; ++r) lines.push_back(std::stoi(h.ctx.win.qsoindex[r].caption));
    return lines;
}

// Every QSO of a station is reachable page by page, in log order, with the true counts and
// one notice, whatever the filters.
TEST(GridPages, EveryQsoReachableWithTrueCounts) {
    struct Case {
        const char* name;
        int qsos;
        std::string band;
        bool selOpen;
        int shown;      // QSOs that take a row
        int found;      // the found count
        int confirmed;  // the confirmed count
    };
    // Of n QSOs, ceil(n/4) are confirmed and ceil(n/3) are on 40m.
    const std::vector<Case> cases = {
        {"fourteen", 14, "All Bands", false, 14, 14, 4},
        {"fifteenShowAllFifteen", 15, "All Bands", false, 15, 15, 4},
        {"sixteen", 16, "All Bands", false, 16, 16, 4},
        {"thirty", 30, "All Bands", false, 30, 30, 8},
        {"thirtyThree", 33, "All Bands", false, 33, 33, 9},
        {"bandFilterLeavesTwentyTwo", 33, "20m", false, 22, 22, 6},
        {"confirmedCountedNotShown", 33, "All Bands", true, 24, 33, 9},
        {"fivehundred", 500, "All Bands", false, 500, 500, 125},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SearchHarness h(station(c.qsos));
        h.setFilters(c.band, "All Modes");
        h.ctx.win.SelOpen.ticked = c.selOpen;
        h.type("Q1ABC");

        const MainControls& w = h.ctx.win;
        const int pages = (c.shown + 14) / 15;
        ASSERT_EQ(h.messages.shown.size(), pages > 1 ? 1u : 0u);
        if (pages > 1) {
            EXPECT_TRUE(h.messages.shown[0].text.starts_with("Display Overflow / More then 15 QSO"));
            EXPECT_NE(h.messages.shown[0].text.find("1-15 of " + std::to_string(c.shown)), std::string::npos);
        }
        EXPECT_EQ(w.inputfield.text, "Q1ABC");
        EXPECT_EQ(w.stncall.caption, "Q1ABC");
        EXPECT_EQ(w.userinfo.caption, " " + std::to_string(c.found) + " QSO found");
        EXPECT_EQ(w.DispConf.caption, " " + std::to_string(c.confirmed) + " confirmed");

        std::vector<int> seen;
        for (int p = 0; p < pages; ++p) {
            if (p > 0) showGridPage(h.ctx, p);
            EXPECT_EQ(h.ctx.state.rowcount, std::min(15, c.shown - 15 * p)) << "page " << p;
            if (pages > 1) {
                EXPECT_NE(w.Label17.caption.find("QSO " + std::to_string(15 * p + 1) + "-"), std::string::npos);
            } else {
                EXPECT_EQ(w.Label17.caption, "Log Data");
            }
            for (int line : gridLines(h)) seen.push_back(line);
            // Polls between pages change nothing and read nothing.
            const int reads = h.files.reads;
            Poll(h.ctx);
            EXPECT_EQ(h.files.reads, reads);
        }
        EXPECT_EQ(static_cast<int>(seen.size()), c.shown);
        EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
        EXPECT_EQ(std::set<int>(seen.begin(), seen.end()).size(), seen.size());
        EXPECT_EQ(w.userinfo.caption, " " + std::to_string(c.found) + " QSO found");
        // Past the last page and before the first, the grid stays where it is.
        const std::vector<int> last = gridLines(h);
        showGridPage(h.ctx, pages);
        EXPECT_EQ(gridLines(h), last);
        showGridPage(h.ctx, -1);
        EXPECT_EQ(gridLines(h).front(), seen.front());
    }
}

// Ticks stay with their QSO across pages, and Save Data stamps every one of them.
TEST(GridPages, TicksKeptAcrossPagesAndAllSaved) {
    SearchHarness h(station(33));
    h.type("Q1ABC");
    MainControls& w = h.ctx.win;
    // Line n holds QSO n - 2 of the station (line 1 is K1XX). Tick on three pages, with an
    // unconfirmed QSO on each: rows 1 (QSO 1), 17 of page 1 (QSO 17), 32 of page 2 (QSO 31).
    w.qslflag[1].ticked = true;
    showGridPage(h.ctx, 1);
    w.qslsflag[2].ticked = true;
    w.qslflag[2].ticked = true;
    showGridPage(h.ctx, 2);
    w.qslsflag[1].ticked = true;
    showGridPage(h.ctx, 0);
    EXPECT_TRUE(w.qslflag[1].ticked);
    showGridPage(h.ctx, 1);
    EXPECT_TRUE(w.qslsflag[2].ticked && w.qslflag[2].ticked);
    EXPECT_FALSE(w.qslflag[1].ticked);

    SaveButton_Click(h.ctx);
    ASSERT_TRUE(h.messages.shown.size() == 1u) << h.messages.shown.back().text;
    std::vector<std::string> expected = station(33);
    auto stamp = [&](int line, int field) {
        testing::stampField(expected[static_cast<std::size_t>(line - 1)], field, "20050314");
    };
    stamp(3, 6);
    stamp(19, 5);
    stamp(19, 6);
    stamp(33, 5);
    EXPECT_EQ(readFile(h.path("MixW2.log")), crlf(expected));
    EXPECT_EQ(h.ctx.state.rowcount, 0);
    EXPECT_TRUE(h.ctx.pages.ticks.empty());
    EXPECT_EQ(w.Label17.caption, "Log Data");
}

// A new search, Clear Screen and a filter start again on page 0 with no ticks waiting.
TEST(GridPages, NewSearchForgetsThePages) {
    struct Case {
        const char* name;
        std::function<void(SearchHarness&)> act;
    };
    const std::vector<Case> cases = {
        {"clearScreen", [](SearchHarness& h) { ClearButton_Click(h.ctx); }},
        {"shorterInput", [](SearchHarness& h) { h.type("Q1AB"); }},
        {"bandFilter", [](SearchHarness& h) { Band_Click(h.ctx, 5); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SearchHarness h(station(40));
        h.type("Q1ABC");
        showGridPage(h.ctx, 1);
        h.ctx.win.qslflag[0].ticked = true;
        showGridPage(h.ctx, 2);
        c.act(h);
        Poll(h.ctx);
        EXPECT_EQ(h.ctx.pages.page, 0);
        EXPECT_TRUE(h.ctx.pages.ticks.empty());
    }
}

}  // namespace
}  // namespace pelmar
