#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <random>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "TestSupport.h"
#include "commands/BackupList.h"
#include "commands/LogFileList.h"
#include "commands/StartUp.h"
#include "logfiles/LogLoading.h"
#include "logfiles/ModesFile.h"
#include "logfiles/Save.h"
#include "search/Poll.h"

// Files Pelmar did not write, through start-up, the poll and search, and the save: each
// gives its result or a message, and a save changes nothing but the stamped fields.

namespace pelmar {
namespace {

using testing::crlf;
using testing::Harness;
using testing::readFile;
using testing::RecordingMessageBoxes;
using testing::writeFile;

const std::string kStamp = "20050314";  // the fixed clock's date
const std::string kBackup = "_Log_20050314_1230.bak";

// The log as a save writes it: every line, however it ended, ended by CR LF.
std::string withCrLfEndings(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
            out += text[i];
            continue;
        }
        out += "\r\n";
        if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
    if (!text.empty() && text.back() != '\r' && !text.ends_with("\r\n")) out += "\r\n";
    return out;
}

// A save's CR LF endings are the only CRs of its text.
int lineCount(const std::string& text) {
    int n = 0;
    for (char c : withCrLfEndings(text)) n += c == '\r';
    return n;
}

std::string garbage(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
    return bytes;
}

// What the operator does after a search: ticks every "N" of the grid and saves.
void tickAllAndSave(Harness& h) {
    for (int r = 0; r < h.ctx.state.rowcount; ++r) {
        h.ctx.win.qslsflag[r].ticked = h.ctx.win.QSLS[r].caption == "N";
        h.ctx.win.qslflag[r].ticked = h.ctx.win.QSL[r].caption == "N";
    }
    Poll(h.ctx);
    Save_QSL_Marks(h.ctx);
}

// The texts of the boxes shown, each of them an error box.
std::vector<std::string> texts(const RecordingMessageBoxes& boxes) {
    std::vector<std::string> out;
    for (const auto& m : boxes.shown) {
        EXPECT_EQ(m.title, "System Error Information") << m.text;
        out.push_back(m.text);
    }
    return out;
}

const char* const kNothingToSave = "Wrong selection, nothing to save!";

TEST(OddLogs, StartUpSearchAndSaveChangeOnlyTheStampedFields) {
    struct Case {
        const char* name;
        std::string log;
        std::string typed;
        int lines;
        int rows;           // QSOs the search shows
        std::string saved;  // the log after the save
        std::vector<std::string> messages;
    };
    const std::string nul(1, '\0');
    const std::string highCall = "Q1\xC4\xFF";
    const std::string nulAndHigh = crlf({
        "DL0PEL;" + highCall + ";200503141230;x" + nul +
            "y;;;14074000;5\x80"
            "9;599;SSB\xE9;N" +
            nul + "me;;",
        nul + ";K1XX;" + nul + ";;;;" + nul + ";;;;",
        "\xFF\xFE;" + highCall + ";2005" + nul + ";;20040101;;;;;CW;",
    });
    const std::string nulAndHighSaved = crlf({
        "DL0PEL;" + highCall + ";200503141230;x" + nul + "y;" + kStamp + ";" + kStamp +
            ";14074000;5\x80"
            "9;599;SSB\xE9;N" +
            nul + "me;;",
        nul + ";K1XX;" + nul + ";;;;" + nul + ";;;;",
        "\xFF\xFE;" + highCall + ";2005" + nul + ";;20040101;" + kStamp + ";;;;CW;",
    });
    // One line of ten megabytes, NUL and high bytes in its tail, no line end.
    const std::string head = "DL0PEL;Q1ABC;200503141230;200503141231;";
    std::string bigTail = ";;14074000;599;599;SSB;" + garbage(10 << 20, 1);
    for (char& c : bigTail) {
        if (c == '\r') c = '\n';
    }
    const std::string junk1 = garbage(128 << 10, 2), junk2 = garbage(128 << 10, 3);
    const std::string qsoInJunk = junk1 + "\rU;Q1ABC;200503141230;a;;;x\r\n" + junk2;
    const std::string qsoInJunkSaved =
        withCrLfEndings(junk1 + "\rU;Q1ABC;200503141230;a;" + kStamp + ";" + kStamp + ";x\r\n" + junk2);
    const std::string fewFields =
        crlf({"U", "U;Q1ABC", "U;Q1ABC;", "U;Q1ABC;200503141230;a;", "U;Q1ABC;200503141230;a;;",
              "U;Q1ABC;200503141230;a;;;", "U;Q1ABC;200503141230;a;;;14074000;599;"});
    const std::string fewFieldsSaved =
        crlf({"U", "U;Q1ABC", "U;Q1ABC;", "U;Q1ABC;200503141230;a;", "U;Q1ABC;200503141230;a;" + kStamp + ";",
              "U;Q1ABC;200503141230;a;" + kStamp + ";" + kStamp + ";",
              "U;Q1ABC;200503141230;a;" + kStamp + ";" + kStamp + ";14074000;599;"});
    const std::vector<Case> cases = {
        {"nulAndHighBytesPassThrough", nulAndHigh, "q1\xC4\xFF", 3, 2, nulAndHighSaved, {}},
        {"tenMegabyteSingleLine",
         head + bigTail,
         "Q1ABC",
         1,
         1,
         head + kStamp + ";" + kStamp + bigTail.substr(1) + "\r\n",
         {}},
        {"qsoAmidBinaryGarbage", qsoInJunk, "Q1ABC", -1, 1, qsoInJunkSaved, {}},
        {"binaryGarbageFindsNothing", junk1, "Q1ABC", -1, 0, junk1, {kNothingToSave}},
        {"emptyLog", "", "Q1ABC", 0, 0, "", {kNothingToSave}},
        {"blankLinesOnly", "\r\n\r\n\r\r\n", "Q1ABC", 4, 0, "\r\n\r\n\r\r\n", {kNothingToSave}},
        {"linesWithFewerThanTenFields", fewFields, "Q1ABC", 7, 5, fewFieldsSaved, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.writeLog(c.log);
        startUp(h.ctx);
        EXPECT_TRUE(h.messages.shown.empty());
        EXPECT_EQ(h.ctx.state.linecount, c.lines >= 0 ? c.lines : lineCount(c.log));
        EXPECT_EQ(readFile(h.path("PelmarBackup") / ("MixW2" + kBackup)), withCrLfEndings(c.log));

        h.ctx.win.inputfield.text = c.typed;
        Poll(h.ctx);
        EXPECT_EQ(h.ctx.state.rowcount, c.rows);
        EXPECT_EQ(readFile(h.path("MixW2.log")), c.log);  // searching never writes

        tickAllAndSave(h);
        EXPECT_EQ(readFile(h.path("MixW2.log")), c.saved);
        EXPECT_EQ(texts(h.messages), c.messages);
        EXPECT_FALSE(std::filesystem::exists(h.path("temp.dat.pending")));
    }
}

// A folder in the log's place is reported by the search and the save, and nothing is written.
TEST(OddLogs, LogThatIsAFolderIsReportedBySearchAndSave) {
    Harness h;
    std::filesystem::create_directory(h.path("MixW2.log"));
    startUp(h.ctx);
    ASSERT_EQ(h.messages.shown.size(), 1u);
    h.ctx.win.inputfield.text = "Q1ABC";
    Poll(h.ctx);
    ASSERT_EQ(h.messages.shown.size(), 2u);
    EXPECT_NE(h.messages.shown[1].text.find(displayPath(h.path("MixW2.log"))), std::string::npos);
    EXPECT_EQ(h.ctx.state.rowcount, 0);
    Save_QSL_Marks(h.ctx);
    EXPECT_EQ(texts(h.messages).back(), kNothingToSave);
    EXPECT_TRUE(std::filesystem::is_directory(h.path("MixW2.log")));
    EXPECT_FALSE(std::filesystem::exists(h.path("temp.dat")));

    // The log becomes a folder between the search and the save.
    std::filesystem::remove(h.path("MixW2.log"));
    h.writeLog(crlf({"U;Q1ABC;d;a;;;"}));
    h.ctx.state.selname = "MixW2.log";
    Open_Selected_Log(h.ctx);
    h.messages.shown.clear();
    h.ctx.win.inputfield.text = "Q1ABC";
    Poll(h.ctx);
    ASSERT_EQ(h.ctx.state.rowcount, 1);
    std::filesystem::rename(h.path("MixW2.log"), h.path("moved.txt"));
    std::filesystem::create_directory(h.path("MixW2.log"));
    tickAllAndSave(h);
    ASSERT_EQ(texts(h.messages).size(), 1u);
    EXPECT_NE(h.messages.shown[0].text.find(displayPath(h.path("MixW2.log"))), std::string::npos);
    EXPECT_TRUE(h.ctx.win.qslsflag[0].ticked);  // kept for another try
    EXPECT_EQ(readFile(h.path("moved.txt")), crlf({"U;Q1ABC;d;a;;;"}));
    EXPECT_FALSE(std::filesystem::exists(h.path("temp.dat.pending")));
}

// A log of any name in the folder is listed, loaded, backed up, searched and saved; the
// name is the file system's bytes throughout.
TEST(OddNames, LogNamesAreUsedAsTheirBytes) {
    struct Case {
        const char* name;
        std::string file;
        std::string base;
    };
    std::vector<Case> cases = {
        {"spaces", "my old log.log", "my old log"},
        {"nonAscii", "K\xC3\xB6ln 2024.log", "K\xC3\xB6ln 2024"},
        {"dotsInTheName", "a.b c.log", "a"},
        {"percentAndSemicolon", "50%;off.log", "50%;off"},
        // Cyrillic and Japanese: no single-byte code page holds both.
        {"outsideAnyCodePage", "\xD0\x96\xD1\x83\xD1\x80\xD0\xBD\xD0\xB0\xD0\xBB \xE6\x97\xA5.log",
         "\xD0\x96\xD1\x83\xD1\x80\xD0\xBD\xD0\xB0\xD0\xBB \xE6\x97\xA5"},
    };
    // Windows names are UTF-16 text, held as UTF-8: none is bytes that are no UTF-8, and a
    // backslash always separates folders.
#ifndef _WIN32
    cases.push_back({"notValidUtf8", "caf\xE9\xFF.log", "caf\xE9\xFF"});
    cases.push_back({"backslashIsPartOfTheName", "back\\slash.log", "back\\slash"});
#endif
    const std::string log = crlf({"DL0CC;W1AW;200503141230;a;;;7074000;;;CW;", "DL0CC;K1XX;d;a;;;"});
    const std::string saved =
        crlf({"DL0CC;W1AW;200503141230;a;" + kStamp + ";" + kStamp + ";7074000;;;CW;", "DL0CC;K1XX;d;a;;;"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.writeLog(crlf({"U;Q1ABC;"}));
        h.writeLog(log, c.file);
        startUp(h.ctx);

        SelLogFile_Click(h.ctx);
        SortedListBox& list = h.ctx.win.ListOfLogfiles;
        ASSERT_EQ(list.count(), 2);
        const int at = list.item(0) == c.file ? 0 : 1;
        ASSERT_EQ(list.item(at), c.file);
        list.setSelectedIndex(at);
        EXPECT_EQ(h.ctx.state.logname, c.file);
        EXPECT_EQ(h.ctx.win.DispFilename.caption, c.base);
        EXPECT_EQ(h.ctx.state.linecount, 2);
        const std::string backup = c.base + kBackup;
        EXPECT_EQ(readFile(h.path("PelmarBackup/" + backup)), log);
        const auto listed = loadBackupFiles(h.ctx);
        EXPECT_NE(std::find(listed.begin(), listed.end(), backup), listed.end());

        h.ctx.win.inputfield.text = "W1AW";
        Poll(h.ctx);
        ASSERT_EQ(h.ctx.state.rowcount, 1);
        tickAllAndSave(h);
        EXPECT_EQ(readFile(h.path(c.file)), saved);
        EXPECT_EQ(readFile(h.path("MixW2.log")), crlf({"U;Q1ABC;"}));
        EXPECT_FALSE(std::filesystem::exists(h.path("temp.dat.pending")));
        EXPECT_TRUE(h.messages.shown.empty()) << h.messages.shown[0].text;

        DelBakFiles_Click(h.ctx);
        EXPECT_FALSE(std::filesystem::exists(h.path("PelmarBackup/" + backup)));
    }
}

// Names in the backup folder that are no UTF-8 are listed and deleted like any other.
TEST(OddNames, BackupFolderNamesThatAreNotUtf8) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows names are UTF-16 text: a name of bytes that are no UTF-8 cannot exist there.";
#endif
    Harness h;
    const auto folder = h.path("PelmarBackup");
    std::filesystem::create_directory(folder);
    for (const char* name : {"\xFF\xFE.bak", "x\x80y.BAK", "sysdat.dat", "\xC3(.txt"}) writeFile(folder / name, "x");
    EXPECT_EQ(loadBackupFiles(h.ctx),
              (std::vector<std::string>{"sysdat.dat", "x\x80y.BAK", "\xC3(.txt", "\xFF\xFE.bak"}));
    DelBakFiles_Click(h.ctx);
    EXPECT_EQ(loadBackupFiles(h.ctx), (std::vector<std::string>{"sysdat.dat", "\xC3(.txt"}));
    EXPECT_TRUE(h.messages.shown.empty());
}

// A backup folder in a state Pelmar did not leave it: each part that cannot be written is
// reported, and loading, searching and saving go on.
TEST(OddBackupFolder, ReportedAndTheSessionGoesOn) {
    struct Case {
        const char* name;
        std::function<void(Harness&)> tamper;
        std::size_t startUpMessages;
        const char* named;           // in the first message
        std::size_t reloadMessages;  // when the log is loaded again
        bool journalReported;        // the save is made, its undo journal cannot be written
    };
    const std::vector<Case> cases = {
        {"folderIsAFile", [](Harness& h) { writeFile(h.path("PelmarBackup"), "in the way"); }, 2, "PelmarBackup", 1,
         true},
        {"markerIsAFolder",
         [](Harness& h) { std::filesystem::create_directories(h.path("PelmarBackup") / "sysdat.dat"); }, 1,
         "sysdat.dat", 0, false},
        {"backupNameTakenByAFolder",
         [](Harness& h) { std::filesystem::create_directories(h.path("PelmarBackup") / ("MixW2" + kBackup)); }, 1,
         "MixW2_Log_", 1, false},
    };
    const std::string log = crlf({"U;Q1ABC;200503141230;a;;;14074000;;;SSB;"});
    const std::string saved = crlf({"U;Q1ABC;200503141230;a;" + kStamp + ";" + kStamp + ";14074000;;;SSB;"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.writeLog(log);
        c.tamper(h);
        startUp(h.ctx);
        ASSERT_EQ(texts(h.messages).size(), c.startUpMessages);
        EXPECT_NE(h.messages.shown[0].text.find(c.named), std::string::npos) << h.messages.shown[0].text;
        EXPECT_EQ(h.ctx.state.linecount, 1);
        EXPECT_EQ(h.ctx.state.usercall, "U");

        h.messages.shown.clear();
        h.ctx.state.selname = "MixW2.log";  // the marker is written at start-up only
        Open_Selected_Log(h.ctx);
        EXPECT_EQ(texts(h.messages).size(), c.reloadMessages);
        DelBakFiles_Click(h.ctx);  // silent whatever it finds

        h.messages.shown.clear();
        h.ctx.win.inputfield.text = "Q1ABC";
        Poll(h.ctx);
        ASSERT_EQ(h.ctx.state.rowcount, 1);
        tickAllAndSave(h);
        if (c.journalReported) {
            ASSERT_EQ(h.messages.shown.size(), 1u);
            EXPECT_NE(h.messages.shown[0].text.find("undo journal"), std::string::npos) << h.messages.shown[0].text;
        } else {
            EXPECT_TRUE(h.messages.shown.empty());
        }
        EXPECT_EQ(readFile(h.path("MixW2.log")), saved);
    }
    Harness h;
    writeFile(h.path("PelmarBackup"), "in the way");
    EXPECT_TRUE(loadBackupFiles(h.ctx).empty());
    ASSERT_EQ(texts(h.messages).size(), 1u);
    EXPECT_NE(h.messages.shown[0].text.find(displayPath(h.path("PelmarBackup"))), std::string::npos);
    EXPECT_EQ(readFile(h.path("PelmarBackup")), "in the way");
}

// Something else than a plain file where Pelmar expects one of its files: opening a pipe
// would wait for a writer or reader for ever, /dev/zero never ends, and emptying a file
// Pelmar writes anew must never empty the log through a link. Each is refused and reported,
// and the log keeps its bytes. A hard link to the log gives the log a second name, which
// keeps it from being written at all. A Windows folder holds no pipe and no device, only
// links.
TEST(OddFiles, NoPipeDeviceOrLinkIsReadOrEmptied) {
    enum class Kind { Pipe, LinkToEndlessDevice, LinkToTheLog, HardLinkToTheLog, LogLinksToIt, LinkOut, HardLinkOut };
    struct Case {
        const char* name;
        std::string path;
        Kind kind;
        bool logRead;  // the search finds the QSO
        bool saved;    // the save stamps it
    };
    const std::string backup = "PelmarBackup/MixW2" + kBackup;
    const std::string journal = "PelmarBackup/MixW2.log.undo";
    std::vector<Case> cases = {
#ifndef _WIN32
        {"logIsAPipe", "MixW2.log", Kind::Pipe, false, false},
        {"logLinksToAnEndlessDevice", "MixW2.log", Kind::LinkToEndlessDevice, false, false},
        {"modesFileIsAPipe", "PelmarModes.txt", Kind::Pipe, true, true},
        {"markerIsAPipe", "PelmarBackup/sysdat.dat", Kind::Pipe, true, true},
        {"backupIsAPipe", backup, Kind::Pipe, true, true},
        {"tempIsAPipe", "temp.dat", Kind::Pipe, true, false},
        {"pendingSaveRecordIsAPipe", "temp.dat.pending", Kind::Pipe, true, false},
#endif
        {"markerIsAHardLinkToTheLog", "PelmarBackup/sysdat.dat", Kind::HardLinkToTheLog, true, false},
        {"backupIsALinkToTheLog", backup, Kind::LinkToTheLog, true, true},
        {"backupIsAHardLinkToTheLog", backup, Kind::HardLinkToTheLog, true, false},
        {"tempIsALinkToTheLog", "temp.dat", Kind::LinkToTheLog, true, false},
        {"tempIsAHardLinkToTheLog", "temp.dat", Kind::HardLinkToTheLog, true, false},
        {"logIsALinkToTheMarker", "PelmarBackup/sysdat.dat", Kind::LogLinksToIt, true, true},
        {"logIsALinkToTheBackup", backup, Kind::LogLinksToIt, true, true},
        {"logIsALinkToTemp", "temp.dat", Kind::LogLinksToIt, true, false},
        // The journal is appended to, not emptied: through a link it would still cut the
        // other file to its last line end and write into it.
        {"journalIsALinkToTheLog", journal, Kind::LinkToTheLog, true, true},
        {"journalIsAHardLinkToTheLog", journal, Kind::HardLinkToTheLog, true, false},
        {"journalIsALinkOutOfTheFolder", journal, Kind::LinkOut, true, true},
        {"journalIsAHardLinkOutOfTheFolder", journal, Kind::HardLinkOut, true, true},
    };
    const std::string log = crlf({"U;Q1ABC;200503141230;a;;;14074000;;;SSB;"});
    const std::string saved = crlf({"U;Q1ABC;200503141230;a;" + kStamp + ";" + kStamp + ";14074000;;;SSB;"});
    const std::string elsewhere = "a file of the user's\nwithout a CR LF";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        testing::TempFolder outside;
        const std::filesystem::path other = outside.path() / "notes.txt";
        writeFile(other, elsewhere);
        std::filesystem::create_directory(h.path("PelmarBackup"));
        const std::filesystem::path odd = h.path(c.path);
        bool linked = true;
        if (c.kind == Kind::LogLinksToIt) {
            writeFile(odd, log);
            linked = testing::makeSymlink(odd, h.path("MixW2.log"));
        } else if (c.path != "MixW2.log") {
            h.writeLog(log);
        }
        switch (c.kind) {
#ifndef _WIN32
            case Kind::Pipe: ASSERT_EQ(::mkfifo(odd.c_str(), 0600), 0); break;
            case Kind::LinkToEndlessDevice: std::filesystem::create_symlink("/dev/zero", odd); break;
#else
            case Kind::Pipe:
            case Kind::LinkToEndlessDevice: break;
#endif
            case Kind::LinkToTheLog: linked = testing::makeSymlink(h.path("MixW2.log"), odd); break;
            case Kind::HardLinkToTheLog: std::filesystem::create_hard_link(h.path("MixW2.log"), odd); break;
            case Kind::LogLinksToIt: break;
            case Kind::LinkOut: linked = testing::makeSymlink(other, odd); break;
            case Kind::HardLinkOut: std::filesystem::create_hard_link(other, odd); break;
        }
        if (!linked) {
            std::cout << c.name << ": not run, this system makes no symbolic links for this user\n";
            continue;
        }
        startUp(h.ctx);
        h.ctx.win.inputfield.text = "Q1ABC";
        Poll(h.ctx);
        EXPECT_EQ(h.ctx.state.rowcount, c.logRead ? 1 : 0);
        tickAllAndSave(h);

        const auto shown = texts(h.messages);
        ASSERT_FALSE(shown.empty());
        auto named = [&](const std::filesystem::path& path) {
            return std::any_of(shown.begin(), shown.end(), [&](const std::string& text) {
                return text.find(displayPath(path)) != std::string::npos;
            });
        };
        EXPECT_TRUE(named(odd) || (c.kind == Kind::HardLinkToTheLog && named(h.path("MixW2.log")))) << shown[0];
        if (c.path != "MixW2.log") {
            EXPECT_EQ(readFile(h.path("MixW2.log")), c.saved ? saved : log);
        }
        EXPECT_EQ(readFile(other), elsewhere);
    }
}

}  // namespace
}  // namespace pelmar
