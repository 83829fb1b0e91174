#include <gtest/gtest.h>

#include "SaveFixture.h"
#include "commands/StartUp.h"
#include "logfiles/Save.h"

namespace pelmar {
namespace {

using testing::crlf;
using testing::FixedClock;
using testing::kStamp;
using testing::readFile;
using testing::SaveFixture;
using testing::ScriptedFiles;
using testing::writeFile;
using Op = ScriptedFiles::Op;

struct Tick {
    int row;
    int line;
    bool sent;
    bool rcvd;
};

void expectSavedAndCleared(SaveFixture& f) {
    EXPECT_TRUE(f.messages.shown.empty()) << (f.messages.shown.empty() ? "" : f.messages.shown[0].text);
    EXPECT_EQ(f.ctx.state.rowcount, 0);
    EXPECT_FALSE(f.anyTick());
    EXPECT_EQ(f.ctx.win.inputfield.text, "");
    EXPECT_EQ(f.ctx.win.ListSel.count(), 0);
    EXPECT_EQ(f.ctx.win.qsodate[0].caption, "");
    EXPECT_FALSE(f.marked());
}

// The new text from line n on, 0 naming none.
std::string fromLine(const std::string& text, int n) {
    if (n == 0) return {};
    std::size_t at = 0;
    for (int i = 1; i < n; ++i) at = text.find("\r\n", at) + 2;
    return text.substr(at);
}

// The stamp goes into an empty field 5 or 6 that another ";" follows, of the ticked rows'
// lines only; every other byte of every line is copied, and every line ends in CR LF.
// temp.dat holds the new text from the first line that changed on, and is not written when
// no byte changes.
TEST(SaveQslMarks, StampsTheTickedEmptyFields) {
    struct Case {
        const char* name;
        std::string log;
        std::vector<Tick> ticks;
        std::string expected;
        int tempFrom;                     // the first line that changed; 0: none did
        int rowcount = -1;                // -1: the rows the ticks fill
        const char* row0Shown = nullptr;  // what row 0 showed, when not the line it names
    };
    const std::string line = "U;Q1ABC;200503141230;a;;;14074000;b;c;M;";
    const std::string nulAndHigh = std::string("U;Q") + '\0' + "\xE4\xFF\x80;2005;a;;";
    const std::string high = nulAndHigh + ";1;";
    const std::vector<Case> cases = {
        {"field5EmptyTakesTheStamp",
         crlf({line}),
         {{0, 1, true, false}},
         crlf({"U;Q1ABC;200503141230;a;" + kStamp + ";;14074000;b;c;M;"}),
         1},
        {"field6EmptyTakesTheStamp",
         crlf({line}),
         {{0, 1, false, true}},
         crlf({"U;Q1ABC;200503141230;a;;" + kStamp + ";14074000;b;c;M;"}),
         1},
        {"bothTicksStampBothFields",
         crlf({line}),
         {{0, 1, true, true}},
         crlf({"U;Q1ABC;200503141230;a;" + kStamp + ";" + kStamp + ";14074000;b;c;M;"}),
         1},
        {"filledFieldIsNeverOverwritten",
         crlf({"U;Q1;d;a;20040101;x;f;"}),
         {{0, 1, true, true}},
         crlf({"U;Q1;d;a;20040101;x;f;"}),
         0},
        {"field5LastInLineTakesNothing", crlf({"U;Q1;d;a;"}), {{0, 1, true, true}}, crlf({"U;Q1;d;a;"}), 0},
        {"field6LastInLineTakesNothing",
         crlf({"U;Q1;d;a;;"}),
         {{0, 1, true, true}},
         crlf({"U;Q1;d;a;" + kStamp + ";"}),
         1},
        {"lineWithoutFourthSeparatorUnchanged", crlf({"U;Q1;d"}), {{0, 1, true, true}}, crlf({"U;Q1;d"}), 0},
        {"crAloneEndsLineAndBecomesCrLf",
         "A;Q1;d;a;;;\rB;Q2;d;a;;;\r",
         {{0, 2, true, false}},
         crlf({"A;Q1;d;a;;;", "B;Q2;d;a;" + kStamp + ";;"}),
         1},
        {"lfInsideLineKept",
         "A;Q1;x\ny;a;;;\r\nB;\n;\r\n",
         {{0, 1, true, false}},
         crlf({"A;Q1;x\ny;a;" + kStamp + ";;", "B;\n;"}),
         1},
        {"nulAndHighBytesPassThrough",
         crlf({high, high}),
         {{0, 2, false, true}},
         crlf({high, nulAndHigh + kStamp + ";1;"}),
         2},
        {"lastLineWithoutEndingGetsCrLf",
         "A;Q1;d;a;;;\r\nB;Q2;d;a;;;",
         {{0, 2, false, true}},
         crlf({"A;Q1;d;a;;;", "B;Q2;d;a;;" + kStamp + ";"}),
         2},
        {"blankLinesCountInTheNumbering",
         "\r\n\r\nU;Q1;d;a;;;\r\n",
         {{0, 3, true, false}},
         crlf({"", "", "U;Q1;d;a;" + kStamp + ";;"}),
         3},
        {"hostLinesAfterTheGridKept",
         crlf({line, line, "H;NEW1;x;;;;", "H;NEW2;x;;;;"}),
         {{0, 2, false, true}},
         crlf({line, "U;Q1ABC;200503141230;a;;" + kStamp + ";14074000;b;c;M;", "H;NEW1;x;;;;", "H;NEW2;x;;;;"}),
         2},
        {"rowsStampTheirOwnLines",
         crlf({"A;Q1;d;a;;;", "B;Q1;d;a;;;", "C;Q1;d;a;;;"}),
         {{0, 3, false, true}, {1, 1, true, false}},
         crlf({"A;Q1;d;a;" + kStamp + ";;", "B;Q1;d;a;;;", "C;Q1;d;a;;" + kStamp + ";"}),
         1},
        {"rowBeyondRowcountNeverStamped",
         crlf({"A;Q1;d;a;;;", "B;Q1;d;a;;;"}),
         {{0, 1, true, false}, {1, 2, true, true}},
         crlf({"A;Q1;d;a;" + kStamp + ";;", "B;Q1;d;a;;;"}),
         1,
         1},
        {"noTickStillRewritesTheEndings",
         "A;Q1;d;a;;;\rB;Q2;d;a;;;",
         {{0, 1, false, false}},
         crlf({"A;Q1;d;a;;;", "B;Q2;d;a;;;"}),
         1},
        {"untickedRowIsNotChecked",
         crlf({"A;Q1;d;a;;;", "B;Q1;d;a;;;"}),
         {{0, 2, false, false}, {1, 1, true, false}},
         crlf({"A;Q1;d;a;" + kStamp + ";;", "B;Q1;d;a;;;"}),
         1,
         -1,
         "B;Q1;d;a;20000101;;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SaveFixture f;
        f.writeLog(c.log);
        for (const Tick& t : c.ticks) f.show(t.row, t.line, t.sent, t.rcvd);
        if (c.row0Shown) f.ctx.win.qsoline[0] = c.row0Shown;
        if (c.rowcount >= 0) f.ctx.state.rowcount = c.rowcount;
        f.ctx.win.inputfield.text = "Q1ABC";
        f.ctx.win.ListSel.addItem("Q1ABC");
        Save_QSL_Marks(f.ctx);
        EXPECT_EQ(readFile(f.log()), c.expected);
        EXPECT_EQ(std::filesystem::exists(f.temp()), c.tempFrom > 0);
        EXPECT_EQ(testing::tempBegins(f.temp(), fromLine(c.expected, c.tempFrom)), fromLine(c.expected, c.tempFrom));
        expectSavedAndCleared(f);
    }
}

TEST(SaveQslMarks, NothingToSaveTouchesNoFile) {
    SaveFixture f;
    const std::string log = crlf({"U;Q1ABC;d;a;;;"});
    f.writeLog(log);
    writeFile(f.temp(), "text of an earlier save");
    auto logTime = std::filesystem::last_write_time(f.log());
    auto tempTime = std::filesystem::last_write_time(f.temp());
    f.show(0, 1, true, true);
    f.ctx.state.rowcount = 0;  // the row is not in use
    f.ctx.win.inputfield.text = "Q1ABC";
    f.ctx.win.ListSel.addItem("Q1ABC");
    f.ctx.win.anz.caption = "1 Entry";
    bool clearedBeforeTheMessage = false;
    int selectedWhileShown = -1;
    f.messages.onShow = [&] {
        clearedBeforeTheMessage = f.ctx.win.qsodate[0].caption.empty() && f.ctx.win.anz.caption.empty() &&
                                  !f.anyTick() && f.ctx.win.inputfield.text.empty();
        selectedWhileShown = f.ctx.win.ListSel.count();
    };

    Save_QSL_Marks(f.ctx);
    ASSERT_EQ(f.messages.shown.size(), 1u);
    EXPECT_EQ(f.messages.shown[0].text, "Wrong selection, nothing to save!");
    EXPECT_EQ(f.messages.shown[0].title, "System Error Information");
    EXPECT_TRUE(clearedBeforeTheMessage);
    EXPECT_EQ(selectedWhileShown, 1);  // the "Selected" list is emptied after the message
    EXPECT_EQ(f.ctx.win.ListSel.count(), 0);
    EXPECT_EQ(f.ctx.win.inputfield.text, "");
    EXPECT_EQ(readFile(f.log()), log);
    EXPECT_EQ(readFile(f.temp()), "text of an earlier save");
    EXPECT_EQ(std::filesystem::last_write_time(f.log()), logTime);
    EXPECT_EQ(std::filesystem::last_write_time(f.temp()), tempTime);
    EXPECT_EQ(f.files.changes, 0);
}

// The stamp is the date at the moment of the save, whatever the regional date text looks like.
TEST(SaveQslMarks, StampsTheDateOfTheSave) {
    SaveFixture f;
    f.clock = FixedClock({2005, 3, 14, 23, 59, 0}, "14.03.2005", "23:59:00");
    f.writeLog(crlf({"U;Q1ABC;d;a;;;"}));
    startUp(f.ctx);
    EXPECT_EQ(f.ctx.state.datestamp, "20050314");
    f.clock = FixedClock({2005, 3, 15, 0, 1, 0}, "3/15/05", "12:01 AM");
    f.show(0, 1, true, false);
    Save_QSL_Marks(f.ctx);
    EXPECT_EQ(readFile(f.log()), crlf({"U;Q1ABC;d;a;20050315;;"}));
    EXPECT_EQ(f.ctx.state.datestamp, "20050315");
    EXPECT_EQ(f.ctx.state.dateorder, "EUR");  // detected once, at start-up
}

// A ticked row whose line is no longer the one the grid showed refuses the whole save.
TEST(SaveQslMarks, RefusesWhenATickedLineChanged) {
    struct Case {
        const char* name;
        std::string logNow;
        std::string indexCaption;
    };
    const std::string before = crlf({"A;Q1;d;a;;;", "B;Q2;d;a;;;", "C;Q3;d;a;;;"});
    const std::vector<Case> cases = {
        {"hostInsertedALineAbove", crlf({"N;Q9;d;a;;;", "A;Q1;d;a;;;", "B;Q2;d;a;;;", "C;Q3;d;a;;;"}), "2"},
        {"hostChangedTheLine", crlf({"A;Q1;d;a;;;", "B;Q2;d;a;19990101;;", "C;Q3;d;a;;;"}), "2"},
        {"logNowShorter", crlf({"A;Q1;d;a;;;"}), "2"},
        {"lineNumberMissing", before, ""},
        {"lineNumberNotDigits", before, "2x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SaveFixture f;
        f.writeLog(before);
        f.show(0, 1, true, false);
        f.show(1, 2, true, true);
        f.ctx.win.qsoindex[1].caption = c.indexCaption;
        f.ctx.win.inputfield.text = "Q";
        f.writeLog(c.logNow);
        Save_QSL_Marks(f.ctx);
        ASSERT_EQ(f.messages.shown.size(), 1u);
        EXPECT_EQ(f.messages.shown[0].title, "System Error Information");
        EXPECT_NE(f.messages.shown[0].text.find(displayPath(f.log())), std::string::npos);
        EXPECT_EQ(readFile(f.log()), c.logNow);
        EXPECT_TRUE(f.ctx.win.qslsflag[0].ticked);
        EXPECT_TRUE(f.ctx.win.qslflag[1].ticked);
        EXPECT_EQ(f.ctx.state.rowcount, 2);
        EXPECT_EQ(f.ctx.win.qsodate[1].caption, "14.03.2005");
        EXPECT_EQ(f.ctx.win.inputfield.text, "Q");
        EXPECT_FALSE(f.marked());
    }
}

// Each failure names the file and the system's reason, keeps the ticks for another try,
// and leaves the log exactly as it was.
TEST(SaveQslMarks, FailuresAreReportedAndLeaveTheLogAsItWas) {
    struct Case {
        const char* name;
        std::function<void(SaveFixture&)> inject;
        std::string file;
        int error;
    };
    const std::vector<Case> cases = {
        {"logCannotBeRead", [](SaveFixture& f) { f.files.failOpenRead[f.log()] = EACCES; }, "MixW2.log", EACCES},
        {"tempCannotBeCreated", [](SaveFixture& f) { f.files.failOpenWrite[f.temp()] = EACCES; }, "temp.dat", EACCES},
        {"diskFullWritingTemp",
         [](SaveFixture& f) {
             f.files.failWrite[f.temp()] = {10, ENOSPC};
         },
         "temp.dat", ENOSPC},
        {"tempCannotBeFlushed", [](SaveFixture& f) { f.files.failSync[f.temp()] = EIO; }, "temp.dat", EIO},
        {"markerCannotBeWritten",
         [](SaveFixture& f) {
             // Past the text and its edits: in the zeros that the marker's first part goes over.
             f.files.failWrite[f.temp()] = {100, EROFS};
         },
         "temp.dat", EROFS},
        {"logCannotBeOpenedForWriting", [](SaveFixture& f) { f.files.failOpenWrite[f.log()] = EACCES; }, "MixW2.log",
         EACCES},
        {"diskFullGrowingTheLog",
         [](SaveFixture& f) {
             f.files.failWrite[f.log()] = {12, ENOSPC};
         },
         "MixW2.log", ENOSPC},
    };
    const std::string log = crlf({"A;Q1;d;a;;;", "B;Q2;d;a;;;", "C;Q3;d;a;;;"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SaveFixture f;
        f.writeLog(log);
        f.show(0, 2, true, true);
        f.ctx.win.inputfield.text = "Q2";
        c.inject(f);
        Save_QSL_Marks(f.ctx);
        ASSERT_EQ(f.messages.shown.size(), 1u);
        const auto& m = f.messages.shown[0];
        EXPECT_EQ(m.title, "System Error Information");
        EXPECT_NE(m.text.find(displayPath(f.path(c.file))), std::string::npos) << m.text;
        EXPECT_NE(m.text.find(ScriptedFiles::reasonOf(c.error)), std::string::npos) << m.text;
        EXPECT_EQ(readFile(f.log()), log);
        EXPECT_FALSE(f.marked());
        // Nothing left to fill the disk, and a log that cannot be written costs no temp.dat.
        EXPECT_FALSE(std::filesystem::exists(f.temp()));
        if (c.file == "MixW2.log" && c.error == EACCES) {
            EXPECT_EQ(f.files.opened.count(f.temp()), 0u);
        }
        EXPECT_TRUE(f.ctx.win.qslsflag[0].ticked);
        EXPECT_EQ(f.ctx.state.rowcount, 1);
        EXPECT_EQ(f.ctx.win.inputfield.text, "Q2");
    }
}

// A write that fails once the log has grown cannot restore the old text; the marker stays,
// one more go is made at once, and the next start finishes what is still left.
TEST(SaveQslMarks, FailureAfterTheLogGrewIsFinishedFromTemp) {
    const std::string log = crlf({"A;Q1;d;a;;;", "B;Q2;d;a;;;"});
    const std::string saved = crlf({"A;Q1;d;a;;;", "B;Q2;d;a;" + kStamp + ";;"});
    for (bool once : {true, false}) {
        SCOPED_TRACE(once ? "transientFailureFinishedAtOnce" : "lastingFailureFinishedAtNextStart");
        SaveFixture f;
        f.writeLog(log);
        f.show(0, 2, true, false);
        f.files.failWrite[f.log()] = {kStamp.size() + 2, EIO, once};  // after the growth, in the rewrite
        Save_QSL_Marks(f.ctx);
        if (once) {
            EXPECT_EQ(readFile(f.log()), saved);
            expectSavedAndCleared(f);
            continue;
        }
        ASSERT_EQ(f.messages.shown.size(), 1u);
        EXPECT_NE(f.messages.shown[0].text.find(ScriptedFiles::reasonOf(EIO)), std::string::npos);
        EXPECT_NE(f.messages.shown[0].text.find(displayPath(f.temp())), std::string::npos);
        EXPECT_TRUE(f.marked());
        EXPECT_TRUE(f.ctx.win.qslsflag[0].ticked);

        testing::Harness next;  // the next start, on the same folder
        Context later(f.folder.path(), next.messages, next.clock, next.files);
        finishInterruptedSave(later);
        EXPECT_TRUE(next.messages.shown.empty());
        EXPECT_EQ(readFile(f.log()), saved);
        EXPECT_FALSE(f.marked());
    }
}

// Lines the host writes while a save runs are never lost. Lines it appends are taken along
// without starting over, however often they come; a change to what the save read makes it
// start again from the log's new text, or refuse.
TEST(SaveQslMarks, HostWritingDuringTheSave) {
    const std::string log = crlf({"A;Q1;d;a;;;", "B;Q2;d;a;;;"});
    const std::string saved = crlf({"A;Q1;d;a;;;", "B;Q2;d;a;" + kStamp + ";;"});
    const std::string hostLine = "H;Q7;d;a;;;\r\n";
    enum class When { BeforeTheLastLook, AtEveryWrite };
    struct Case {
        const char* name;
        When when;
        int writesByHost;  // at most this many times
        std::function<std::string(const std::string&)> host;
        std::string expected;
        bool refused;
        int logOpens;  // to read, write and append, each time the save starts
    };
    auto append = [&](const std::string& now) { return now + hostLine; };
    const std::vector<Case> cases = {
        {"appendedLineKept", When::BeforeTheLastLook, 1, append, saved + hostLine, false, 3},
        {"sameSizeRewriteKept", When::BeforeTheLastLook, 1, [](const std::string& now) { return "Z" + now.substr(1); },
         crlf({"Z;Q1;d;a;;;", "B;Q2;d;a;" + kStamp + ";;"}), false, 6},
        {"insertedLineAboveRefuses", When::BeforeTheLastLook, 1, [&](const std::string& now) { return hostLine + now; },
         hostLine + log, true, 6},
        // Before the marker, before the zeros that reserve the growth and before the rewrite.
        {"appendingAtEveryStepKeepsEveryLine", When::AtEveryWrite, 100, append, {}, false, 3},
        {"rewritingEveryTimeGivesUp",
         When::BeforeTheLastLook,
         100,
         [](const std::string& now) { return (now[0] == 'A' ? "Z" : "A") + now.substr(1); },
         {},
         true,
         15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SaveFixture f;
        f.writeLog(log);
        f.show(0, 2, true, false);
        int written = 0;
        f.files.before = [&](Op op, const std::filesystem::path& p) {
            const bool now = c.when == When::BeforeTheLastLook
                                 ? op == Op::Sync && p == f.temp()
                                 : (op == Op::Sync && p == f.temp()) || (op == Op::Write && p == f.log());
            if (!now || written >= c.writesByHost) return;
            ++written;
            auto mtime = std::filesystem::last_write_time(f.log());
            const std::string before = readFile(f.log());
            const std::string after = c.host(before);
            if (after.starts_with(before)) {
                std::ofstream(f.log(), std::ios::binary | std::ios::app) << after.substr(before.size());
            } else {
                writeFile(f.log(), after);
            }
            std::filesystem::last_write_time(f.log(), mtime + std::chrono::seconds(written));
        };
        Save_QSL_Marks(f.ctx);
        std::string expected = c.expected;
        if (c.name == std::string("appendingAtEveryStepKeepsEveryLine")) {
            ASSERT_GE(written, 3);
            expected = saved;
            for (int i = 0; i < written; ++i) expected += hostLine;
        }
        if (c.name == std::string("rewritingEveryTimeGivesUp")) expected = readFile(f.log());
        EXPECT_EQ(readFile(f.log()), expected);
        EXPECT_FALSE(f.marked());
        EXPECT_EQ(f.files.opened[f.log()], c.logOpens);
        if (c.refused) {
            ASSERT_EQ(f.messages.shown.size(), 1u);
            EXPECT_EQ(f.messages.shown[0].title, "System Error Information");
            EXPECT_NE(f.messages.shown[0].text.find(displayPath(f.log())), std::string::npos);
            EXPECT_TRUE(f.ctx.win.qslsflag[0].ticked);
        } else {
            expectSavedAndCleared(f);
        }
    }
}

// A line the host appends while the log is being rewritten lands behind the new text and stays.
TEST(SaveQslMarks, LineAppendedWhileTheLogIsWrittenIsKept) {
    SaveFixture f;
    f.writeLog(crlf({"A;Q1;d;a;;;", "B;Q2;d;a;;;"}));
    f.show(0, 1, true, false);
    int writes = 0;
    f.files.before = [&](Op op, const std::filesystem::path& p) {
        if (op == Op::Write && p == f.log() && ++writes == 2) {  // grown already, rewriting the rest
            std::ofstream(f.log(), std::ios::binary | std::ios::app) << "H;Q7;d;a;;;\r\n";
        }
    };
    Save_QSL_Marks(f.ctx);
    EXPECT_EQ(readFile(f.log()), crlf({"A;Q1;d;a;" + kStamp + ";;", "B;Q2;d;a;;;", "H;Q7;d;a;;;"}));
    expectSavedAndCleared(f);
}

// Another program that does more than append: the log replaced by a new file, cut short,
// written into, or removed, before the save writes it or while it does. The save goes on
// with the log as it now is, or says what happened; it never creates the log, and never says
// nothing when its stamps may be missing.
TEST(SaveQslMarks, AnotherProgramChangingTheLogMeanwhile) {
    const std::string log = crlf({"A;Q1;d;a;;;", "B;Q2;d;a;;;", "C;Q3;d;a;;;"});
    const std::string saved = crlf({"A;Q1;d;a;;;", "B;Q2;d;a;" + kStamp + ";;", "C;Q3;d;a;;;"});
    const std::string hostLine = "H;Q7;d;a;;;\r\n";
    enum class At { LastLook, FirstWrite, LogFlushed };
    enum class Does { ReplaceWithACopy, CutShort, WriteInto, Remove, Append };
    struct Case {
        const char* name;
        At at;
        Does does;
        std::string expected;  // the log afterwards; empty: none at its path
        const char* message;   // a text the message holds; none: saved without one
        bool markerStays;
    };
    const std::vector<Case> cases = {
        {"replacedBeforeTheWriteIsSavedOnTheNewFile", At::LastLook, Does::ReplaceWithACopy, saved + hostLine, nullptr,
         false},
        {"replacedJustBeforeTheFirstWriteIsSavedOnTheNewFile", At::FirstWrite, Does::ReplaceWithACopy, saved + hostLine,
         nullptr, false},
        {"replacedOnceWrittenIsSavedOnTheNewFile", At::LogFlushed, Does::ReplaceWithACopy, saved + hostLine, nullptr,
         false},
        {"appendedJustBeforeTheFirstWriteIsKept", At::FirstWrite, Does::Append, saved + hostLine, nullptr, false},
        {"cutShortWhileWrittenIsReported", At::LogFlushed, Does::CutShort, saved.substr(0, 10), "it was cut short",
         true},
        {"writtenIntoWhileWrittenIsReported", At::LogFlushed, Does::WriteInto, "A;Q1;d;a;;;\r\nX" + saved.substr(14),
         "another program wrote into it", true},
        {"removedBeforeTheWriteIsNotCreated", At::LastLook, Does::Remove, {}, "No such file", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SaveFixture f;
        f.writeLog(log);
        f.show(0, 2, true, false);
        bool done = false;
        std::string expected = c.expected;
        f.files.before = [&](Op op, const std::filesystem::path& p) {
            const bool now = (c.at == At::LastLook && op == Op::Sync && p == f.temp()) ||
                             (c.at == At::FirstWrite && op == Op::Write && p == f.log()) ||
                             (c.at == At::LogFlushed && op == Op::Sync && p == f.log());
            if (!now || done) return;
            done = true;
            const std::filesystem::path copy = f.path("MixW2.new");
            switch (c.does) {
                case Does::ReplaceWithACopy: {
                    writeFile(copy, readFile(f.log()) + hostLine);
                    // Windows lets no file take the name of one that is open: there the save
                    // keeps the host from replacing the log, and ends as any other.
                    std::error_code refused;
                    std::filesystem::rename(copy, f.log(), refused);
                    if (refused) expected = saved;
                    break;
                }
                case Does::CutShort: std::filesystem::resize_file(f.log(), 10); break;
                case Does::WriteInto: {
                    std::fstream edit(f.log(), std::ios::binary | std::ios::in | std::ios::out);
                    edit.seekp(13);
                    edit << "X";
                    break;
                }
                case Does::Remove: std::filesystem::remove(f.log()); break;
                case Does::Append: std::ofstream(f.log(), std::ios::binary | std::ios::app) << hostLine; break;
            }
        };
        Save_QSL_Marks(f.ctx);
        EXPECT_EQ(std::filesystem::exists(f.log()), !expected.empty());
        EXPECT_EQ(readFile(f.log()), expected);
        EXPECT_EQ(f.marked(), c.markerStays);
        if (!c.message) {
            expectSavedAndCleared(f);
            continue;
        }
#ifdef _WIN32
        // A file deleted on Windows while Pelmar holds it open goes only once Pelmar closes
        // it; Wine does not say that the deletion is pending, so the save there cannot tell.
        if (c.does == Does::Remove && f.messages.shown.empty()) continue;
#endif
        EXPECT_EQ(f.messages.shown.size(), 1u);
        if (f.messages.shown.empty()) continue;
        EXPECT_NE(f.messages.shown[0].text.find(c.message), std::string::npos) << f.messages.shown[0].text;
        EXPECT_NE(f.messages.shown[0].text.find(displayPath(f.log())), std::string::npos);
        EXPECT_TRUE(f.ctx.win.qslsflag[0].ticked);
    }
}

// A second window's save holds the folder: this one says so, names that window's process
// and touches no file.
TEST(SaveQslMarks, AnotherWindowSavingIsNamed) {
    SaveFixture f;
    const std::string log = crlf({"A;Q1;d;a;;;"});
    f.writeLog(log);
    f.show(0, 1, true, false);
    f.files.lockedBy = "4242";
    Save_QSL_Marks(f.ctx);
    ASSERT_EQ(f.messages.shown.size(), 1u);
    EXPECT_NE(f.messages.shown[0].text.find("Another Pelmar window"), std::string::npos);
    EXPECT_NE(f.messages.shown[0].text.find("process 4242"), std::string::npos);
    EXPECT_EQ(readFile(f.log()), log);
    EXPECT_EQ(f.files.changes, 0);
    EXPECT_EQ(f.files.opened.count(f.log()), 0u);
    EXPECT_TRUE(f.ctx.win.qslsflag[0].ticked);
}

// Bytes before the first changed line are not written again; a save that changes nothing
// does not write the log at all.
TEST(SaveQslMarks, WritesTheLogOnlyFromTheFirstChangedLine) {
    std::vector<std::string> lines;
    for (int i = 1; i <= 2000; ++i) lines.push_back("U;K" + std::to_string(i) + ";200503141230;a;;;14074000;b;c;CW;");
    lines[7] = "U;K8;200503141230;a;20050101;;14074000;b;c;CW;";
    const std::string log = crlf(lines);
    std::size_t offset = crlf(std::vector<std::string>(lines.begin(), lines.begin() + 1989)).size();
    {
        SaveFixture f;
        f.writeLog(log);
        f.show(0, 1990, false, true);
        Save_QSL_Marks(f.ctx);
        lines[1989] = "U;K1990;200503141230;a;;" + kStamp + ";14074000;b;c;CW;";
        EXPECT_EQ(readFile(f.log()), crlf(lines));
        EXPECT_EQ(testing::tempBegins(f.temp(), crlf(lines).substr(offset)), crlf(lines).substr(offset));
        // The new text from that line on, and once the zeros that reserve its growth.
        EXPECT_EQ(f.files.bytesWritten[f.log()], crlf(lines).size() - offset + kStamp.size());
        expectSavedAndCleared(f);
    }
    {
        SaveFixture f;
        f.writeLog(log);
        auto mtime = std::filesystem::last_write_time(f.log());
        f.show(0, 7, false, false);
        f.show(1, 8, true, false);  // field 5 of that line holds a date already
        Save_QSL_Marks(f.ctx);
        EXPECT_EQ(readFile(f.log()), log);
        EXPECT_FALSE(std::filesystem::exists(f.temp()));
        EXPECT_EQ(f.files.bytesWritten.count(f.log()), 0u);
        EXPECT_EQ(std::filesystem::last_write_time(f.log()), mtime);
        expectSavedAndCleared(f);
    }
}

// A second save in the same session after the first: the marker of the first is gone and
// temp.dat holds the text of the last save.
TEST(SaveQslMarks, SavesTwiceInARow) {
    SaveFixture f;
    f.writeLog(crlf({"A;Q1;d;a;;;", "B;Q2;d;a;;;"}));
    f.show(0, 1, true, false);
    Save_QSL_Marks(f.ctx);
    f.show(0, 2, false, true);
    Save_QSL_Marks(f.ctx);
    const std::string expected = crlf({"A;Q1;d;a;" + kStamp + ";;", "B;Q2;d;a;;" + kStamp + ";"});
    EXPECT_EQ(readFile(f.log()), expected);
    EXPECT_EQ(testing::tempBegins(f.temp(), fromLine(expected, 2)), fromLine(expected, 2));
    expectSavedAndCleared(f);
    Save_QSL_Marks(f.ctx);  // nothing shown any more
    ASSERT_EQ(f.messages.shown.size(), 1u);
    EXPECT_EQ(f.messages.shown[0].text, "Wrong selection, nothing to save!");
}

}  // namespace
}  // namespace pelmar
