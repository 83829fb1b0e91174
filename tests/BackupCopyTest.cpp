#include <gtest/gtest.h>

#include <chrono>
#include <map>

#include "SaveFixture.h"
#include "commands/StartUp.h"
#include "logfiles/LogLoading.h"
#include "platform/LineReader.h"

namespace pelmar {
namespace {

using testing::crlf;
using testing::readFile;
using testing::SaveFixture;
using testing::ScriptedFiles;
using testing::writeFile;
using Op = ScriptedFiles::Op;
namespace fs = std::filesystem;

const std::string kBackup = "MixW2_Log_20050314_1230.bak";
const std::string kPartial = kBackup + ".partial";

// Lines with every kind of ending, and the copy that a backup of them is.
const std::string kLog = "U;Q1ABC;200503141230;;;;14074000;;;SSB;\r\nU;Q2X;a\rU;Q3Y;b\nc\r\nU;" +
                         std::string(300, 'x') + ";\r\r\nU;Q4Z;last";
const std::string kCopy = "U;Q1ABC;200503141230;;;;14074000;;;SSB;\r\nU;Q2X;a\r\nU;Q3Y;b\nc\r\nU;" +
                          std::string(300, 'x') + ";\r\n\r\nU;Q4Z;last\r\n";

// Every file of the backup folder with its bytes.
std::map<std::string, std::string> backupFolder(const SaveFixture& f) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(f.path("PelmarBackup"))) {
        files[e.path().filename().string()] = readFile(e.path());
    }
    return files;
}

// A start on the same folder as a fresh process, on the real disk.
void startAgain(SaveFixture& f) {
    testing::RecordingMessageBoxes messages;
    Files files;
    Context next(f.folder.path(), messages, f.clock, files);
    connectSelectionHandlers(next);
    startUp(next);
    EXPECT_TRUE(messages.shown.empty()) << messages.shown[0].text;
}

// Killed at any moment of a start-up, the backup names hold what they held before or the
// whole new copy, never a part of it; the next start makes the copy.
TEST(BackupCopy, KilledAtAnyMomentNoBackupNameHoldsAPartCopy) {
    struct Case {
        const char* name;
        bool earlier;  // a backup of the same minute is there already
    };
    const std::vector<Case> cases = {{"firstBackupOfTheMinute", false}, {"replacingOneOfTheSameMinute", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto setUp = [&](SaveFixture& f) {
            f.writeLog(kLog);
            fs::create_directory(f.path("PelmarBackup"));
            if (c.earlier) writeFile(f.path("PelmarBackup") / kBackup, "earlier copy\r\n");
            f.files.piece = 16;
        };
        SaveFixture dry;
        setUp(dry);
        startUp(dry.ctx);
        ASSERT_TRUE(dry.messages.shown.empty());
        ASSERT_EQ(readFile(dry.path("PelmarBackup") / kBackup), kCopy);
        const int moments = dry.files.changes;
        ASSERT_GE(moments, 20);

        int partSeen = 0;
        for (int k = 0; k <= moments; ++k) {
            SCOPED_TRACE("killed before change " + std::to_string(k));
            SaveFixture f;
            setUp(f);
            f.files.dropFrom = k;
            startUp(f.ctx);
            for (const auto& [name, bytes] : backupFolder(f)) {
                if (name == "sysdat.dat") continue;
                if (name == kPartial) {
                    ++partSeen;
                } else {
                    ASSERT_EQ(name, kBackup);
                    EXPECT_TRUE(bytes == kCopy || (c.earlier && bytes == "earlier copy\r\n")) << bytes;
                }
            }
            startAgain(f);
            auto after = backupFolder(f);
            after.erase("sysdat.dat");
            EXPECT_EQ(after, (std::map<std::string, std::string>{{kBackup, kCopy}}));
        }
        EXPECT_GT(partSeen, 0);  // some kills fell inside the copy
    }
}

// A backup that cannot be written, or a log that cannot be read to its end, leaves no part of
// a copy behind (a full disk stays no fuller) and the backup of the same minute as it was.
TEST(BackupCopy, FailureLeavesNoPartCopyAndTheEarlierBackup) {
    struct Case {
        const char* name;
        std::function<void(SaveFixture&)> spoil;
        bool logRead;  // else the load reports the log and leaves the state of an empty log
        int error;
    };
    const std::vector<Case> cases = {
        {"diskFullAtOnce",
         [](SaveFixture& f) {
             f.files.failWrite[f.path("PelmarBackup") / kPartial] = {0, ENOSPC};
         },
         true, ENOSPC},
        {"diskFullHalfWay",
         [](SaveFixture& f) {
             f.files.failWrite[f.path("PelmarBackup") / kPartial] = {kCopy.size() / 2, ENOSPC};
         },
         true, ENOSPC},
        {"copyCannotBeCreated",
         [](SaveFixture& f) { f.files.failOpenWrite[f.path("PelmarBackup") / kPartial] = EACCES; }, true, EACCES},
        {"copyCannotBeNamed", [](SaveFixture& f) { f.files.failRename[f.path("PelmarBackup") / kBackup] = EACCES; },
         true, EACCES},
        {"logUnreadableHalfWay", [](SaveFixture& f) { f.files.failReadAfter[f.log()] = kLog.size() / 2; }, false, EIO},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SaveFixture f;
        f.writeLog(kLog);
        fs::create_directory(f.path("PelmarBackup"));
        writeFile(f.path("PelmarBackup") / kBackup, "earlier copy\r\n");
        f.files.piece = 100;
        c.spoil(f);
        startUp(f.ctx);

        auto left = backupFolder(f);
        left.erase("sysdat.dat");
        EXPECT_EQ(left, (std::map<std::string, std::string>{{kBackup, "earlier copy\r\n"}}));
        ASSERT_EQ(f.messages.shown.size(), 1u);
        const auto& shown = f.messages.shown[0];
        EXPECT_EQ(shown.title, "System Error Information");
        const fs::path named = c.logRead ? f.path("PelmarBackup") / kBackup : f.log();
        EXPECT_NE(shown.text.find(displayPath(named)), std::string::npos) << shown.text;
        EXPECT_NE(shown.text.find(ScriptedFiles::reasonOf(c.error)), std::string::npos) << shown.text;
        EXPECT_EQ(f.ctx.state.linecount, c.logRead ? 6 : 0);
        EXPECT_EQ(f.ctx.win.callslist.count(), c.logRead ? 5 : 0);  // the empty line has no call
        EXPECT_EQ(f.ctx.state.usercall, c.logRead ? "U" : "");
        EXPECT_EQ(readFile(f.log()), kLog);
    }
}

// Whatever ends the lines, the copy goes to the disk in a few large writes, not in one or two
// for each line.
TEST(BackupCopy, WrittenInBlocksWhateverEndsTheLines) {
    struct Case {
        const char* name;
        std::vector<const char*> endings;  // taken in turn, line after line
        const char* last;                  // the ending of the last line
    };
    const std::vector<Case> cases = {
        {"crLf", {"\r\n"}, "\r\n"},
        {"crAlone", {"\r"}, "\r"},
        {"mixed", {"\r", "\r\n", "\r", "\r", "\n\r\n"}, "\r"},
        {"lastLineWithoutEnding", {"\r"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        constexpr int kLines = 60000;  // about 2.5 MB
        std::string log, copy;
        for (int i = 0; i < kLines; ++i) {
            const std::string line = "DL0AA;Q" + std::to_string(i) + ";200503141230;;;;14074000;";
            const std::string ending = i + 1 == kLines ? c.last : c.endings[i % c.endings.size()];
            log += line + ending;
            copy += line + (ending == "\n\r\n" ? "\n\r\n" : "\r\n");
        }
        SaveFixture f;
        f.writeLog(log);
        int writes = 0;
        f.files.before = [&](Op op, const fs::path& path) {
            if (op == Op::Write && path.parent_path() == f.path("PelmarBackup") && path.filename() != "sysdat.dat") {
                ++writes;
            }
        };
        startUp(f.ctx);
        EXPECT_TRUE(f.messages.shown.empty());
        EXPECT_EQ(f.ctx.state.linecount, kLines);
        EXPECT_EQ(readFile(f.path("PelmarBackup") / kBackup), copy);
        EXPECT_LE(writes, static_cast<int>(log.size() / LineReader::kBlockSize) + 3);
    }
}

// While the marker of a save that could not be finished stands, the log may be half written:
// its backup takes a name that no file has, so that it never replaces a good copy.
TEST(BackupCopy, WhileASaveIsPendingNoBackupIsReplaced) {
    struct Case {
        const char* name;
        std::vector<std::string> there;  // backups of this minute already there
        std::string taken;               // the name the new backup takes
    };
    const std::vector<Case> cases = {
        {"noneThereTakesTheUsualName", {}, kBackup},
        {"earlierOneKept", {kBackup}, "MixW2_Log_20050314_1230_2.bak"},
        {"numbersGoOn", {kBackup, "MixW2_Log_20050314_1230_2.bak"}, "MixW2_Log_20050314_1230_3.bak"},
    };
    const std::string log = crlf({"U;Q1ABC;"});
    for (bool atStartUp : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (atStartUp ? " at start-up" : " when opened again"));
            SaveFixture f;
            f.writeLog(log);
            fs::create_directory(f.path("PelmarBackup"));
            std::map<std::string, std::string> expected;
            for (const auto& name : c.there) {
                writeFile(f.path("PelmarBackup") / name, "earlier " + name);
                expected[name] = "earlier " + name;
            }
            expected[c.taken] = log;
            // A marker the start cannot read: the save it records stays pending.
            writeFile(f.marker(), "marker");
            f.files.failOpenRead[f.marker()] = EACCES;
            if (atStartUp) {
                startUp(f.ctx);
                ASSERT_EQ(f.messages.shown.size(), 1u);  // the save that could not be finished
            } else {
                fs::remove(f.marker());
                startUp(f.ctx);
                ASSERT_TRUE(f.messages.shown.empty());
                fs::remove(f.path("PelmarBackup") / kBackup);
                for (const auto& name : c.there) writeFile(f.path("PelmarBackup") / name, "earlier " + name);
                writeFile(f.marker(), "marker");  // a save cut short since
                f.ctx.state.selname = "MixW2.log";
                Open_Selected_Log(f.ctx);
                EXPECT_TRUE(f.messages.shown.empty());
            }
            auto left = backupFolder(f);
            left.erase("sysdat.dat");
            EXPECT_EQ(left, expected);
            EXPECT_EQ(f.ctx.state.backupname, "\\" + c.taken);
        }
    }
}

// A partial copy that no start has written to for a while was left by a start that was
// killed: the next start removes it, and nothing else.
TEST(BackupCopy, StartRemovesPartCopiesThatAKilledStartLeft) {
    SaveFixture f;
    f.writeLog(crlf({"U;Q1ABC;"}));
    const fs::path backups = f.path("PelmarBackup");
    fs::create_directory(backups);
    const auto hourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
    struct Left {
        const char* name;
        bool old;
        bool stays;
    };
    const std::vector<Left> files = {
        {"MixW2_Log_20050313_0900.bak.partial", true, false},    // left by a killed start
        {"contest_Log_20050313_0901.bak.partial", true, false},  // of another log
        {"MixW2_Log_20050314_1229.bak.partial", false, true},    // perhaps another window's, being written
        {"MixW2_Log_20050313_0900.bak", true, true},             // a backup
        {"notes.partial", true, true},                           // not a backup's
    };
    for (const auto& l : files) {
        writeFile(backups / l.name, "part");
        if (l.old) fs::last_write_time(backups / l.name, hourAgo);
    }
    startUp(f.ctx);
    EXPECT_TRUE(f.messages.shown.empty());
    for (const auto& l : files) EXPECT_EQ(fs::exists(backups / l.name), l.stays) << l.name;
    EXPECT_EQ(readFile(backups / kBackup), crlf({"U;Q1ABC;"}));
}

// A start killed moments ago left a longer copy under this minute's partial name: the new
// copy empties it first, so no bytes of the old one trail the backup.
TEST(BackupCopy, LongerPartCopyOfTheSameMinuteLeavesNoStaleBytes) {
    SaveFixture f;
    f.writeLog(crlf({"U;K1X;"}));
    fs::create_directory(f.path("PelmarBackup"));
    writeFile(f.path("PelmarBackup") / kPartial, crlf({"U;Q1ABC;", "U;Q2XYZ;", "U;Q3XYZ;"}));
    startUp(f.ctx);
    EXPECT_TRUE(f.messages.shown.empty());
    EXPECT_EQ(readFile(f.path("PelmarBackup") / kBackup), crlf({"U;K1X;"}));
    EXPECT_FALSE(fs::exists(f.path("PelmarBackup") / kPartial));
}

}  // namespace
}  // namespace pelmar
