#include <gtest/gtest.h>

#include "SaveFixture.h"
#include "TestSupport.h"
#include "commands/LogFileList.h"
#include "commands/StartUp.h"
#include "logfiles/LogLoading.h"
#include "search/Poll.h"

namespace pelmar {
namespace {

using testing::crlf;
using testing::FixedClock;
using testing::Harness;
using testing::readFile;
using testing::writeFile;

const std::string kDefaultBackup = "MixW2_Log_20050314_1230.bak";
const std::string kMarker = "Rq4Tn8Wd2Hm6\r\n";

std::vector<std::string> items(const SortedListBox& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.count(); ++i) out.emplace_back(list.item(i));
    return out;
}

TEST(StartUp, LoadsAThreeLineLog) {
    Harness h;
    h.writeLog(crlf({"DL0AA;Q1ABC;200503141230;;;;14074000;;;SSB;", "DL0AA;K1XX;200503141231;;;;7074000;;;CW;",
                     "DL0BB;Q1ABC;200503141232;;;;1840000;;;FT8;"}));
    startUp(h.ctx);

    const SessionState& s = h.ctx.state;
    const MainControls& w = h.ctx.win;
    EXPECT_TRUE(h.messages.shown.empty());
    EXPECT_EQ(s.logname, "MixW2.log");
    EXPECT_EQ(w.DispFilename.caption, "MixW2");
    EXPECT_EQ(w.Label18.caption, "MixW2.log");
    EXPECT_EQ(s.linecount, 3);
    EXPECT_EQ(w.loginfo.caption, " 3 entries");
    EXPECT_EQ(items(w.callslist), (std::vector<std::string>{"K1XX", "Q1ABC", "Q1ABC"}));
    EXPECT_EQ(w.callslist.selectedIndex(), -1);
    EXPECT_EQ(w.inputfield.text, "");
    EXPECT_EQ(s.usercall, "DL0BB");
    EXPECT_EQ(s.backupname, "\\" + kDefaultBackup);
    EXPECT_EQ(readFile(h.path("PelmarBackup") / kDefaultBackup), readFile(h.path("MixW2.log")));
    EXPECT_EQ(readFile(h.path("PelmarBackup") / "sysdat.dat"), kMarker);
    EXPECT_EQ(s.version, "1.70");
    const std::string thirteen(13, ' ');
    EXPECT_EQ(w.caption, "Pelmar  Add-On for MixW " + thirteen + "Version 1.70" + thirteen +
                             "QSL keeper for MixW2 logs" + thirteen + "User: DL0BB");
    EXPECT_EQ(s.modefilter, "All Modes");
    EXPECT_EQ(w.ModDisplay.caption, "All Modes");
    EXPECT_EQ(s.bandfilter, "All Bands");
    EXPECT_EQ(w.BandDisplay.caption, "All Bands");
    for (int r = 0; r < kGridRows; ++r) EXPECT_FALSE(w.QSL[r].visible);
}

// The backup is the log's lines, each ended by CR LF: other line ends are normalised, every
// other byte is copied as it is.
TEST(StartUp, BackupCopiesLinesByteForByte) {
    struct Case {
        const char* name;
        std::string log;
        std::string backup;
        int lines;
        const char* user;
    };
    const std::string high = "\xE4\xF6\xFC\x80\xFF";
    const std::vector<Case> cases = {
        {"lastLineWithoutEnding", "A;Q1A;\r\nB;Q1B;", "A;Q1A;\r\nB;Q1B;\r\n", 2, "B"},
        {"crAloneEndsLine", "A;Q1A;\rB;Q1B;\r\n", "A;Q1A;\r\nB;Q1B;\r\n", 2, "B"},
        {"lfAloneStaysInLine", "A;Q1A;\nB;Q1B;\r\n", "A;Q1A;\nB;Q1B;\r\n", 1, "A"},
        {"nulAndHighBytesKept", std::string("A;Q\0") + high + ";\r\n", std::string("A;Q\0") + high + ";\r\n", 1, "A"},
        {"emptyLinesCounted", "\r\n\r\nU;Q1A;\r\n", "\r\n\r\nU;Q1A;\r\n", 3, "U"},
        {"lastLineWithoutSeparator", "U;Q1A;\r\nnothing\r\n", "U;Q1A;\r\nnothing\r\n", 2, ""},
        {"emptyLog", "", "", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.writeLog(c.log);
        startUp(h.ctx);
        EXPECT_TRUE(h.messages.shown.empty());
        EXPECT_EQ(readFile(h.path("PelmarBackup") / kDefaultBackup), c.backup);
        EXPECT_EQ(h.ctx.state.linecount, c.lines);
        EXPECT_EQ(h.ctx.state.usercall, c.user);
        EXPECT_EQ(readFile(h.path("MixW2.log")), c.log);  // loading never writes the log
    }
}

TEST(StartUp, LineWithoutCallFieldIsCountedButNotListed) {
    Harness h;
    h.writeLog(crlf({"U;Q1ABC;x", "no separator", "U", "U;;"}));
    startUp(h.ctx);
    EXPECT_EQ(h.ctx.state.linecount, 4);
    EXPECT_EQ(h.ctx.win.loginfo.caption, " 4 entries");
    EXPECT_EQ(items(h.ctx.win.callslist), (std::vector<std::string>{"", "Q1ABC"}));
}

TEST(StartUp, KeepsEarlierBackupsAndRewritesTheMarker) {
    Harness h;
    h.writeLog(crlf({"U;Q1ABC;"}));
    std::filesystem::create_directory(h.path("PelmarBackup"));
    writeFile(h.path("PelmarBackup") / "sysdat.dat", "old marker text that is longer");
    writeFile(h.path("PelmarBackup") / "MixW2_Log_20050313_0900.bak", "earlier");
    startUp(h.ctx);
    EXPECT_TRUE(h.messages.shown.empty());
    EXPECT_EQ(readFile(h.path("PelmarBackup") / "sysdat.dat"), kMarker);
    EXPECT_EQ(readFile(h.path("PelmarBackup") / "MixW2_Log_20050313_0900.bak"), "earlier");
    EXPECT_EQ(readFile(h.path("PelmarBackup") / kDefaultBackup), "U;Q1ABC;\r\n");
}

// The name comes from the local date and time, so every regional way of writing them,
// also ones with "/" or a one-digit hour, gives a name that can be created.
TEST(StartUp, BackupNameDoesNotDependOnRegionalTexts) {
    struct Case {
        const char* name;
        LocalDateTime at;
        const char* dateText;
        const char* timeText;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"european", {2005, 3, 14, 12, 30, 45}, "14.03.2005", "12:30:45", "MixW2_Log_20050314_1230.bak"},
        {"yearFirst", {2005, 3, 14, 12, 30, 45}, "2005-03-14", "12:30:45", "MixW2_Log_20050314_1230.bak"},
        {"usWithoutZeros", {2005, 3, 4, 9, 5, 7}, "3/4/2005", "9:05:07 AM", "MixW2_Log_20050304_0905.bak"},
        {"twoDigitYear", {2026, 12, 22, 23, 59, 0}, "22/12/26", "23:59:00", "MixW2_Log_20261222_2359.bak"},
        {"emptyTexts", {2026, 1, 2, 0, 0, 0}, "", "", "MixW2_Log_20260102_0000.bak"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.clock = FixedClock(c.at, c.dateText, c.timeText);
        h.writeLog(crlf({"U;Q1ABC;"}));
        startUp(h.ctx);
        EXPECT_TRUE(h.messages.shown.empty());
        EXPECT_EQ(h.ctx.state.backupname, std::string("\\") + c.expected);
        EXPECT_EQ(readFile(h.path("PelmarBackup") / c.expected), "U;Q1ABC;\r\n");
    }
}

TEST(StartUp, BackupFolderThatIsAFileIsReportedAndLoadingGoesOn) {
    Harness h;
    h.writeLog(crlf({"U;Q1ABC;"}));
    writeFile(h.path("PelmarBackup"), "in the way");
    startUp(h.ctx);
    ASSERT_GE(h.messages.shown.size(), 1u);
    for (const auto& m : h.messages.shown) EXPECT_EQ(m.title, "System Error Information");
    EXPECT_EQ(readFile(h.path("PelmarBackup")), "in the way");
    EXPECT_EQ(h.ctx.state.linecount, 1);
    EXPECT_EQ(h.ctx.state.usercall, "U");
    EXPECT_EQ(readFile(h.path("MixW2.log")), "U;Q1ABC;\r\n");
}

// A log with more lines than the count holds is loaded up to there, and says so: it never
// wraps to a count that makes every search find nothing. The limit is made small here.
TEST(LoadCallsList, LogPastTheMostLinesIsCutThereAndSaysSo) {
    struct Case {
        const char* name;
        int lines;
        bool cut;
    };
    const std::vector<Case> cases = {{"belowTheMost", 2, false}, {"atTheMost", 3, false}, {"pastTheMost", 5, true}};
    constexpr int kMost = 3;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> lines;
        for (int i = 1; i <= c.lines; ++i) lines.push_back("U" + std::to_string(i) + ";Q" + std::to_string(i) + "X;");
        Harness h;
        h.writeLog(crlf(lines));
        h.ctx.state.logname = "MixW2.log";
        Ensure_Backup_Folder(h.ctx);
        Load_Calls_List(h.ctx, kMost);

        const int counted = std::min(c.lines, kMost);
        EXPECT_EQ(h.ctx.state.linecount, counted);
        EXPECT_EQ(h.ctx.win.loginfo.caption, " " + std::to_string(counted) + " entries");
        std::vector<std::string> calls;
        for (int i = 1; i <= counted; ++i) calls.push_back("Q" + std::to_string(i) + "X");
        EXPECT_EQ(items(h.ctx.win.callslist), calls);
        EXPECT_EQ(readFile(h.path("PelmarBackup") / kDefaultBackup), crlf(lines));  // the whole log
        EXPECT_EQ(h.ctx.state.usercall, "U" + std::to_string(c.lines));
        if (c.cut) {
            ASSERT_EQ(h.messages.shown.size(), 1u);
            EXPECT_EQ(h.messages.shown[0].title, "System Error Information");
            EXPECT_NE(h.messages.shown[0].text.find("first 3 lines"), std::string::npos) << h.messages.shown[0].text;
            EXPECT_NE(h.messages.shown[0].text.find(displayPath(h.path("MixW2.log"))), std::string::npos);
        } else {
            EXPECT_TRUE(h.messages.shown.empty());
        }
        // The searches read the lines counted: the first line is found, the last only when counted.
        for (int line : {1, c.lines}) {
            h.ctx.win.inputfield.text = "Q" + std::to_string(line) + "X";
            Poll(h.ctx);
            EXPECT_EQ(h.ctx.state.foundcount, line <= kMost ? 1 : 0) << "line " << line;
        }
    }
}

TEST(OpenSelectedLog, MakesAnotherLogCurrent) {
    Harness h;
    h.writeLog(crlf({"DL0AA;Q1ABC;", "DL0AA;K1XX;"}));
    h.writeLog(crlf({"DL0CC;W1AW;", "DL0CC;Q1ABC;", "DL0CC;W1AW;"}), "contest.log");
    startUp(h.ctx);
    const std::string title = h.ctx.win.caption;
    h.ctx.state.modefilter = "CW";
    h.ctx.win.ModDisplay.caption = "CW";
    h.ctx.state.bandfilter = "20m";
    h.ctx.win.BandDisplay.caption = "20m";

    h.ctx.state.selname = "contest.log";
    Open_Selected_Log(h.ctx);
    const MainControls& w = h.ctx.win;
    EXPECT_TRUE(h.messages.shown.empty());
    EXPECT_EQ(w.Label18.caption, "contest.log");
    EXPECT_EQ(w.DispFilename.caption, "contest");
    EXPECT_EQ(h.ctx.state.logname, "contest.log");
    EXPECT_EQ(items(w.callslist), (std::vector<std::string>{"Q1ABC", "W1AW", "W1AW"}));
    EXPECT_EQ(h.ctx.state.linecount, 3);
    EXPECT_EQ(w.loginfo.caption, " 3 entries");
    EXPECT_EQ(h.ctx.state.backupname, "\\contest_Log_20050314_1230.bak");
    EXPECT_EQ(readFile(h.path("PelmarBackup") / "contest_Log_20050314_1230.bak"), readFile(h.path("contest.log")));
    EXPECT_EQ(h.ctx.state.usercall, "DL0CC");
    EXPECT_EQ(w.caption, title);  // the title keeps the start-up user
    EXPECT_EQ(h.ctx.state.modefilter, "All Modes");
    EXPECT_EQ(w.ModDisplay.caption, "All Modes");
    EXPECT_EQ(h.ctx.state.bandfilter, "All Bands");
    EXPECT_EQ(w.BandDisplay.caption, "All Bands");
}

// A log loaded again within the same minute gets the name of its first backup: the later
// copy replaces the earlier whole, also when it is the shorter one.
TEST(OpenSelectedLog, SecondLoadInTheSameMinuteReplacesTheBackup) {
    struct Case {
        const char* name;
        std::string first;   // the log at start-up
        std::string second;  // the log when it is loaded again
        int lines;           // of the second
    };
    const std::vector<Case> cases = {
        {"logGrew", crlf({"U;Q1ABC;"}), crlf({"U;Q1ABC;", "U;Q2XYZ;"}), 2},
        {"logShrankLeavesNoStaleBytes", crlf({"U;Q1ABC;", "U;Q2XYZ;", "U;Q3XYZ;"}), crlf({"U;K1X;"}), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.writeLog(c.first);
        h.writeLog(crlf({"U;W1AW;"}), "contest.log");
        startUp(h.ctx);
        ASSERT_EQ(readFile(h.path("PelmarBackup") / kDefaultBackup), c.first);
        h.writeLog(c.second);  // the host wrote meanwhile
        for (const char* name : {"contest.log", "MixW2.log"}) {
            h.ctx.state.selname = name;
            Open_Selected_Log(h.ctx);
        }
        EXPECT_TRUE(h.messages.shown.empty());
        EXPECT_EQ(readFile(h.path("PelmarBackup") / kDefaultBackup), c.second);
        EXPECT_EQ(h.ctx.state.linecount, c.lines);
    }
}

// A log that cannot be read, missing or a folder in its place, at start-up or when picked
// from the log-file list after it was listed: one message that names it, and the state of
// an empty log, nothing of the log current before, no backup and nothing created.
TEST(LoadingUnreadableLog, IsReportedAndLeavesTheStateOfAnEmptyLog) {
    enum class Kind { Missing, Folder };
    struct Case {
        const char* name;
        Kind kind;
        bool atStartUp;  // else picked from the log-file list
    };
    const std::vector<Case> cases = {
        {"missingAtStartUp", Kind::Missing, true},
        {"folderAtStartUp", Kind::Folder, true},
        {"missingWhenPicked", Kind::Missing, false},
        {"folderWhenPicked", Kind::Folder, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        const std::string name = c.atStartUp ? "MixW2.log" : "gone.log";
        const std::filesystem::path log = h.path(name);
        auto spoil = [&] {
            std::filesystem::remove(log);
            if (c.kind == Kind::Folder) std::filesystem::create_directory(log);
        };
        if (c.atStartUp) {
            spoil();
            startUp(h.ctx);
        } else {
            h.writeLog(crlf({"DL0AA;Q1ABC;"}));
            h.writeLog(crlf({"DL0CC;W1AW;"}), name);
            startUp(h.ctx);
            ASSERT_TRUE(h.messages.shown.empty());
            SelLogFile_Click(h.ctx);
            SortedListBox& list = h.ctx.win.ListOfLogfiles;
            ASSERT_EQ(items(list), (std::vector<std::string>{"MixW2.log", name}));
            spoil();  // between the listing and the click
            list.setSelectedIndex(1);
            EXPECT_EQ(h.ctx.state.logname, name);
        }
        ASSERT_EQ(h.messages.shown.size(), 1u);
        EXPECT_EQ(h.messages.shown[0].title, "System Error Information");
        EXPECT_NE(h.messages.shown[0].text.find(displayPath(log)), std::string::npos) << h.messages.shown[0].text;
        EXPECT_EQ(h.ctx.state.linecount, 0);
        EXPECT_EQ(h.ctx.win.loginfo.caption, " 0 entries");
        EXPECT_EQ(h.ctx.win.callslist.count(), 0);
        EXPECT_EQ(h.ctx.state.usercall, "");
        EXPECT_EQ(h.ctx.state.modefilter, "All Modes");
        EXPECT_EQ(h.ctx.state.bandfilter, "All Bands");
        EXPECT_EQ(readFile(h.path("PelmarBackup") / "sysdat.dat"), kMarker);
        const std::string base = name.substr(0, name.find('.'));
        EXPECT_FALSE(std::filesystem::exists(h.path("PelmarBackup") / (base + "_Log_20050314_1230.bak")));
        EXPECT_EQ(std::filesystem::exists(log), c.kind == Kind::Folder);
        EXPECT_EQ(std::filesystem::is_directory(log), c.kind == Kind::Folder);
    }
}

// A MixW2 under Wine on a file system that tells the cases apart may write MIXW2.LOG: the
// one file of the folder whose name differs from MixW2.log only in letter case is the log,
// and the title says which file it is. Two such names leave the choice to the operator.
TEST(StartUp, TakesTheOnlyOtherSpellingOfTheDefaultLog) {
    struct Case {
        const char* name;
        std::vector<std::string> files;
        bool folder;          // the other spelling is a folder
        const char* logname;  // what start-up takes
        bool read;
    };
    const std::vector<Case> cases = {
        {"onlyOtherSpelling", {"MIXW2.LOG"}, false, "MIXW2.LOG", true},
        {"usualNameWins", {"MixW2.log", "MIXW2.LOG"}, false, "MixW2.log", true},
        {"twoOtherSpellings", {"MIXW2.LOG", "mixw2.log"}, false, "MixW2.log", false},
        {"folderOfThatName", {}, true, "MixW2.log", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        writeFile(h.path("Case.probe"), "");
        const bool foldsCase = std::filesystem::exists(h.path("CASE.PROBE"));
        if (c.files.size() > 1 && foldsCase) continue;  // both names are one file here
        for (const std::string& f : c.files) h.writeLog(crlf({"DL0AA;Q1ABC;", "DL0BB;" + f + ";"}), f);
        if (c.folder) std::filesystem::create_directory(h.path("MIXW2.LOG"));
        startUp(h.ctx);
        // Where the file system ignores case, the usual name opens the file.
        const std::string logname = foldsCase ? "MixW2.log" : c.logname;
        EXPECT_EQ(h.ctx.state.logname, logname);
        EXPECT_EQ(h.messages.shown.size(), c.read ? 0u : 1u);
        const std::string& title = h.ctx.win.caption;
        const bool other = logname != "MixW2.log";
        EXPECT_EQ(title.ends_with(std::string(13, ' ') + "Log file: " + logname), other) << title;
        if (!c.read) continue;
        EXPECT_EQ(h.ctx.state.linecount, 2);
        EXPECT_EQ(h.ctx.win.Label18.caption, logname);
        const std::string base = logname.substr(0, 5);
        EXPECT_EQ(h.ctx.win.DispFilename.caption, base);
        EXPECT_EQ(readFile(h.path("PelmarBackup") / (base + "_Log_20050314_1230.bak")), readFile(h.path(logname)));
    }
}

// A log that can be read but not written is loaded, and said at once, not at the first save
// after the cards have been ticked. Looking changes nothing of the log.
TEST(LoadingReadOnlyLog, IsLoadedAndSaidAtOnce) {
    struct Case {
        const char* name;
        bool readOnlyFile;  // else the system refuses the writing
    };
    const std::vector<Case> cases = {{"refusedBySystem", false}, {"readOnlyFile", true}};
    const std::string log = crlf({"DL0AA;Q1ABC;200503141230;;;;14074000;;;SSB;", "DL0BB;K1XX;"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::SaveFixture f;
        f.writeLog(log);
        std::string reason = testing::ScriptedFiles::reasonOf(EACCES);
        if (c.readOnlyFile) {
            std::filesystem::permissions(f.log(),
                                         std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                             std::filesystem::perms::others_write,
                                         std::filesystem::perm_options::remove);
            Files plain;
            if (plain.openWrite(f.log(), WriteMode::Keep, &reason)) {
                std::filesystem::permissions(f.log(), std::filesystem::perms::owner_write,
                                             std::filesystem::perm_options::add);
                continue;  // this user writes whatever the permissions say
            }
        } else {
            f.files.failOpenWrite[f.log()] = EACCES;
        }
        const auto modified = std::filesystem::last_write_time(f.log());
        startUp(f.ctx);
        ASSERT_EQ(f.messages.shown.size(), 1u);
        const std::string& text = f.messages.shown[0].text;
        EXPECT_EQ(f.messages.shown[0].title, "System Error Information");
        EXPECT_EQ(text.rfind("Cannot write the log file\n" + displayPath(f.log()) + "\n" + reason, 0), 0u) << text;
        EXPECT_NE(text.find("Save Data cannot stamp them"), std::string::npos) << text;
        EXPECT_EQ(f.ctx.state.linecount, 2);
        EXPECT_EQ(f.ctx.state.usercall, "DL0BB");
        EXPECT_EQ(readFile(f.log()), log);
        EXPECT_EQ(std::filesystem::last_write_time(f.log()), modified);
        std::filesystem::permissions(f.log(), std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    }
}

}  // namespace
}  // namespace pelmar

namespace pelmar {
namespace {

// A log given by name, as a log file on the command line names it, is the log in use.
TEST(StartUp, WithTheLogGivenByName) {
    testing::Harness h;
    h.writeLog(testing::crlf({"DL0PEL;Q1ABC;200503141230;200503141230;;;14074000;599;599;SSB;;;"}), "Contest.LOG");
    startUp(h.ctx, "Contest.LOG");
    EXPECT_EQ(h.ctx.state.logname, "Contest.LOG");
    EXPECT_EQ(h.ctx.win.Label18.caption, "Contest.LOG");
    EXPECT_EQ(h.ctx.win.DispFilename.caption, "Contest");
    EXPECT_EQ(h.ctx.win.callslist.count(), 1);
    EXPECT_TRUE(h.messages.shown.empty());
}

}  // namespace
}  // namespace pelmar
