#include <gtest/gtest.h>

#include "SearchSupport.h"
#include "commands/Commands.h"
#include "commands/WorklistCommands.h"
#include "worklist/engine/CardDate.h"

namespace pelmar {
namespace {

using testing::crlf;
using testing::qso;
using testing::readFile;
using testing::writeFile;

// A small log of a QSL session: line 2 is no QSO, line 4 has a CR alone as its end.
const std::vector<std::string> kLog = {
    qso("DL1AA", "202401051200", "", "", "14074000", "FT8"),                 // 1: open
    "U;",                                                                    // 2: no call
    qso("DL1AB", "202401061300", "20240110", "", "7074000", "CW"),           // 3: sent
    qso("G4XYZ", "202402011400", "", "20240205", "14200000", "SSB"),         // 4: received, not answered
    qso("DL1AA", "202403011500", "20240302", "20240310", "3573000", "FT8"),  // 5: confirmed
    qso("K1ABC", "202312241600", "", "", "144300000", "SSB"),                // 6: open, 2m
};

std::string logBytes() {
    std::string text = crlf(kLog);
    // Line 4 ends with a CR alone.
    std::size_t at = 0;
    for (int i = 0; i < 4; ++i) at = text.find("\r\n", at) + 2;
    text.erase(at - 1, 1);
    return text;
}

struct WorklistHarness : testing::Harness {
    WorklistHarness() {
        writeLog(logBytes());
        startUp(ctx);
        followLog(ctx, list, true);
    }
    void type(const std::string& text) {
        ctx.win.inputfield.text = text;
        Poll(ctx);
    }
    std::vector<int> shownLines() const {
        std::vector<int> lines;
        for (std::uint32_t i : list.shown()) lines.push_back(list.table().entry(i).line);
        return lines;
    }
    int rowOf(int line) const {
        const auto lines = shownLines();
        for (std::size_t r = 0; r < lines.size(); ++r) {
            if (lines[r] == line) return static_cast<int>(r);
        }
        return -1;
    }
    Worklist list;
};

TEST(WorklistTable, ReadsEveryQsoWithWhatTheGridShows) {
    WorklistHarness h;
    const QsoTable& t = h.list.table();
    ASSERT_EQ(t.size(), 5u);
    EXPECT_EQ(h.shownLines(), (std::vector<int>{1, 3, 4, 5, 6}));
    const QsoTable::Entry& e = *t.find(4);
    EXPECT_EQ(t.call(e), "G4XYZ");
    EXPECT_EQ(t.when(e), "202402011400");
    EXPECT_EQ(t.khz(e), "14200");
    EXPECT_EQ(t.mode(e), "SSB");
    EXPECT_EQ(e.band, 4);  // 20m
    EXPECT_FALSE(e.sent);
    EXPECT_TRUE(e.received);
    EXPECT_EQ(t.find(6)->band, 10);  // 2m
    EXPECT_EQ(t.find(2), nullptr);
}

// The filters of a QSL session, alone and together.
TEST(WorklistTable, FiltersWhatASessionAsks) {
    struct Case {
        const char* name;
        QsoFilter filter;
        std::vector<int> lines;
    };
    auto with = [](auto set) {
        QsoFilter f;
        set(f);
        return f;
    };
    const std::vector<Case> cases = {
        {"everything", {}, {1, 3, 4, 5, 6}},
        {"notSent", with([](QsoFilter& f) { f.need = QslNeed::NotSent; }), {1, 4, 6}},
        {"receivedNotAnswered", with([](QsoFilter& f) { f.need = QslNeed::ReceivedNotSent; }), {4}},
        {"notReceived", with([](QsoFilter& f) { f.need = QslNeed::NotReceived; }), {1, 3, 6}},
        {"prefix", with([](QsoFilter& f) { f.call = "DL1A"; }), {1, 3, 5}},
        {"exactCall", with([](QsoFilter& f) { f.call = "DL1A", f.exactCall = true; }), {}},
        {"exactCallFound", with([](QsoFilter& f) { f.call = "DL1AA", f.exactCall = true; }), {1, 5}},
        {"dateRange", with([](QsoFilter& f) { f.fromDate = "20240106", f.toDate = "20240201"; }), {3, 4}},
        {"fromDateOnly", with([](QsoFilter& f) { f.fromDate = "20240201"; }), {4, 5}},
        {"band20m", with([](QsoFilter& f) { f.band = 4; }), {1, 4}},
        {"mode", with([](QsoFilter& f) { f.mode = "FT8"; }), {1, 5}},
        {"unknownMode", with([](QsoFilter& f) { f.mode = "RTTY"; }), {}},
        {"calls",
         with([](QsoFilter& f) {
             f.calls = {"K1ABC", "G4XYZ"};
         }),
         {4, 6}},
        {"lines",
         with([](QsoFilter& f) {
             f.lines = {6, 2, 3};
         }),
         {3, 6}},
        {"notSentOnPrefix", with([](QsoFilter& f) { f.need = QslNeed::NotSent, f.call = "DL"; }), {1}},
    };
    WorklistHarness h;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        h.list.setFilter(c.filter);
        EXPECT_EQ(h.shownLines(), c.lines);
    }
}

TEST(WorklistTable, SortsByEveryColumnTiesInLogOrder) {
    struct Case {
        const char* name;
        QsoOrder order;
        std::vector<int> lines;
    };
    const std::vector<Case> cases = {
        {"call", {QsoColumn::Call, false}, {1, 5, 3, 4, 6}},
        {"callDescending", {QsoColumn::Call, true}, {6, 4, 3, 5, 1}},
        {"newestFirst", {QsoColumn::Date, true}, {5, 4, 3, 1, 6}},
        {"oldestFirst", {QsoColumn::Time, false}, {6, 1, 3, 4, 5}},
        {"band", {QsoColumn::Band, false}, {5, 3, 1, 4, 6}},
        {"khz", {QsoColumn::Khz, false}, {5, 3, 1, 4, 6}},
        {"mode", {QsoColumn::Mode, false}, {3, 1, 5, 4, 6}},
        {"sentLast", {QsoColumn::Sent, false}, {1, 4, 6, 3, 5}},
        {"receivedLast", {QsoColumn::Received, false}, {1, 3, 6, 4, 5}},
        {"lineDescending", {QsoColumn::Line, true}, {6, 5, 4, 3, 1}},
    };
    WorklistHarness h;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        h.list.setOrder(c.order);
        EXPECT_EQ(h.shownLines(), c.lines);
    }
    // A filter under an order keeps the order.
    h.list.setOrder({QsoColumn::Call, true});
    QsoFilter notSent;
    notSent.need = QslNeed::NotSent;
    h.list.setFilter(notSent);
    EXPECT_EQ(h.shownLines(), (std::vector<int>{6, 4, 1}));
}

TEST(CardDate, OnlyDaysOfTheCalendar) {
    struct Case {
        const char* text;
        const char* stamp;  // null: refused
    };
    const std::vector<Case> cases = {
        {"2024-03-15", "20240315"},   {"20240315", "20240315"},   {"15.03.2024", "20240315"},
        {" 2024-02-29 ", "20240229"}, {"2000-02-29", "20000229"}, {"1900-02-29", nullptr},
        {"2023-02-29", nullptr},      {"2024-04-31", nullptr},    {"2024-13-01", nullptr},
        {"2024-00-10", nullptr},      {"2024-1-5", nullptr},      {"24-03-15", nullptr},
        {"2024/03/15", nullptr},      {"tomorrow", nullptr},      {"", nullptr},
        {"1899-12-31", nullptr},      {"2024-03-1x", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto stamp = cardStamp(c.text);
        if (c.stamp) {
            ASSERT_TRUE(stamp.has_value());
            EXPECT_EQ(*stamp, c.stamp);
        } else {
            EXPECT_FALSE(stamp.has_value());
        }
    }
    EXPECT_EQ(cardDateText("20240315"), "2024-03-15");
}

// What the log becomes after a save of the worklist's ticks: the stamps in the empty fields
// of the ticked lines, every line ended by CR LF, every other byte as it was.
std::string stamped(const std::vector<std::pair<int, int>>& stamps, const std::string& date) {
    std::vector<std::string> lines = kLog;
    for (auto [line, fieldNo] : stamps) {
        testing::stampField(lines[static_cast<std::size_t>(line - 1)], fieldNo, date);
    }
    return crlf(lines);
}

TEST(WorklistSave, StampsTheTicksWithTheCardDate) {
    struct Case {
        const char* name;
        std::string cardDate;
        std::string stamp;
    };
    const std::vector<Case> cases = {
        {"todayByDefault", "", "20050314"},
        {"theCardsDate", "2024-02-20", "20240220"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WorklistHarness h;
        // Received on the open line 1 and on line 6, sent on line 4 (the unanswered card);
        // line 3 already holds its sent date and takes no second one.
        EXPECT_EQ(h.list.toggle({h.rowOf(1), h.rowOf(6)}, QsoColumn::Received), 2);
        EXPECT_EQ(h.list.toggle({h.rowOf(4), h.rowOf(3)}, QsoColumn::Sent), 1);
        ASSERT_TRUE(saveWorklist(h.ctx, h.list, c.cardDate));
        EXPECT_TRUE(h.messages.shown.empty()) << h.messages.shown.front().text;
        EXPECT_EQ(readFile(h.path("MixW2.log")), stamped({{1, 6}, {4, 5}, {6, 6}}, c.stamp));
        // The worklist shows the log as it now is, without ticks.
        EXPECT_TRUE(h.list.ticks().empty());
        EXPECT_TRUE(h.list.table().find(4)->sent);
        EXPECT_TRUE(h.list.table().find(1)->received);
        // And the save can be undone like any other.
        EXPECT_TRUE(h.ctx.win.UndoLastSave.enabled);
    }
}

TEST(WorklistSave, RefusesWhatCannotBeSaved) {
    struct Case {
        const char* name;
        std::string cardDate;
        bool tick;
        std::function<void(WorklistHarness&)> before;
        const char* message;  // the start of the one message
    };
    const std::vector<Case> cases = {
        {"noDate", "2024-02-30", true, nullptr, "The card date \"2024-02-30\" is no date."},
        {"nothingTicked", "", false, nullptr, "Wrong selection, nothing to save!"},
        // Another program wrote a date into field 6 of line 1 at the same length: the QSO is
        // no longer the one that was ticked.
        {"lineChanged", "", true,
         [](WorklistHarness& h) {
             std::string text = readFile(h.path("MixW2.log"));
             const std::string from = "051200;;;";
             text.replace(text.find(from), from.size(), "051200;;X;");
             writeFile(h.path("MixW2.log"), text);
             h.list.forget();  // as if the look came after the change
         },
         "The log file has changed since the worklist read it: line 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WorklistHarness h;
        if (c.tick) h.list.toggle({h.rowOf(1)}, QsoColumn::Received);
        if (c.before) c.before(h);
        const std::string log = readFile(h.path("MixW2.log"));
        EXPECT_FALSE(saveWorklist(h.ctx, h.list, c.cardDate));
        ASSERT_EQ(h.messages.shown.size(), 1u);
        EXPECT_TRUE(h.messages.shown[0].text.starts_with(c.message)) << h.messages.shown[0].text;
        EXPECT_EQ(readFile(h.path("MixW2.log")), log);
    }
}

// The main window's grid and the worklist never disagree after a save from either.
TEST(WorklistSave, BothWindowsShowTheLogAsItNowIs) {
    {
        SCOPED_TRACE("worklistSaves");
        WorklistHarness h;
        h.type("DL1AA");
        MainControls& w = h.ctx.win;
        ASSERT_EQ(h.ctx.state.rowcount, 2);
        w.qslsflag[0].ticked = true;  // the grid's own tick waits for its save
        h.list.toggle({h.rowOf(1)}, QsoColumn::Received);
        ASSERT_TRUE(saveWorklist(h.ctx, h.list, ""));
        EXPECT_EQ(w.QSL[0].caption, "Y");
        EXPECT_EQ(w.QSLS[0].caption, "N");
        EXPECT_TRUE(w.qslsflag[0].ticked);
        EXPECT_EQ(w.inputfield.text, "DL1AA");
        EXPECT_EQ(w.userinfo.caption, " 2 QSO found");
        EXPECT_EQ(w.DispConf.caption, " 2 confirmed");
        // The grid's tick saves on the line as the worklist left it.
        SaveButton_Click(h.ctx);
        EXPECT_TRUE(h.messages.shown.empty()) << h.messages.shown.front().text;
        EXPECT_EQ(readFile(h.path("MixW2.log")), stamped({{1, 5}, {1, 6}}, "20050314"));
    }
    {
        SCOPED_TRACE("mainWindowSaves");
        WorklistHarness h;
        h.list.toggle({h.rowOf(6)}, QsoColumn::Sent);
        h.type("DL1AA");
        h.ctx.win.qslflag[0].ticked = true;
        SaveButton_Click(h.ctx);
        EXPECT_EQ(followLog(h.ctx, h.list, true), Worklist::Follow::Read);
        EXPECT_TRUE(h.list.table().find(1)->received);
        // The worklist's own tick stays on its QSO.
        ASSERT_NE(h.list.tickOf(6), nullptr);
        EXPECT_TRUE(h.list.tickOf(6)->sent);
        ASSERT_TRUE(saveWorklist(h.ctx, h.list, ""));
        EXPECT_EQ(readFile(h.path("MixW2.log")), stamped({{1, 6}, {6, 5}}, "20050314"));
    }
}

TEST(WorklistSave, TickingARangeAndUntickingIt) {
    WorklistHarness h;
    const std::vector<int> all = {0, 1, 2, 3, 4};
    // Lines 1, 4 and 6 have no sent date: a tick of all shown rows ticks those three.
    EXPECT_EQ(h.list.toggle(all, QsoColumn::Sent), 3);
    EXPECT_EQ(h.list.ticks().size(), 3u);
    // Again: all are ticked, so all are unticked.
    EXPECT_EQ(h.list.toggle(all, QsoColumn::Sent), 3);
    EXPECT_TRUE(h.list.ticks().empty());
}

TEST(WorklistLines, TheBytesOfTheRowsAsTheLogHoldsThem) {
    WorklistHarness h;
    std::vector<std::pair<std::int32_t, std::string>> lines;
    ASSERT_TRUE(shownLines(h.ctx, h.list, {h.rowOf(4), h.rowOf(1)}, lines));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], (std::pair<std::int32_t, std::string>{4, kLog[3]}));
    EXPECT_EQ(lines[1], (std::pair<std::int32_t, std::string>{1, kLog[0]}));
}

}  // namespace
}  // namespace pelmar
