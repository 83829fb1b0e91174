#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <functional>

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include "ChildProcess.h"
#include "SaveFixture.h"
#include "commands/StartUp.h"
#include "logfiles/Save.h"
#include "logfiles/engine/Crc32.h"
#include "logfiles/engine/Crc32c.h"
#include "logfiles/engine/RewriteCheck.h"
#include "logfiles/engine/SaveMarker.h"
#include "logfiles/engine/UndoJournal.h"

namespace pelmar {
namespace {

using testing::crlf;
using testing::kStamp;
using testing::readFile;
using testing::RecordingMessageBoxes;
using testing::SaveFixture;
using testing::ScriptedFiles;
using testing::writeFile;
using Op = ScriptedFiles::Op;

const std::string kOld = crlf({"A;Q1;d;a;;;", "B;Q2;d;a;;;", "C;Q3;d;a;;;"});
const std::string kNew = crlf({"A;Q1;d;a;;;", "B;Q2;d;a;" + kStamp + ";;", "C;Q3;d;a;;;"});
const std::size_t kFirstChange = 13;  // where line 2 begins

std::uint32_t crcOf(const std::string& bytes) {
    Crc32 crc;
    crc.update(bytes);
    return crc.value();
}

// A marker as an earlier Pelmar wrote it, whose temp.dat holds the whole new text.
std::string markerFor(const std::string& logname, const std::string& newText) {
    char crc[16];
    std::snprintf(crc, sizeof crc, "%08x", static_cast<unsigned>(crcOf(newText)));
    return "Pelmar save in progress\r\nlog " + logname + "\r\nold-size " + std::to_string(kOld.size()) +
           "\r\nfirst-change " + std::to_string(kFirstChange) + "\r\nnew-size " + std::to_string(newText.size()) +
           "\r\ncrc32 " + crc + "\r\nend\r\n";
}

// What a crash of an earlier Pelmar can leave behind, and what this one makes of it: a save
// is finished when temp.dat is the text the marker records and the log is the old one or one
// the save was writing; anything else is reported and left alone.
TEST(FinishInterruptedSave, FinishesOrReports) {
    struct Case {
        const char* name;
        std::string log;
        std::string temp;
        std::string marker;
        bool finished;
        std::string logAfter;  // when finished
    };
    const std::string marker = markerFor("MixW2.log", kNew);
    const std::string host = "H;Q7;d;a;;;\r\n";
    const std::size_t o = kOld.size();
    std::string damaged = marker;
    damaged.replace(damaged.find("new-size"), 8, "new-sise");
    std::string flipped = kNew;
    flipped[30] = 'X';
    const std::vector<Case> cases = {
        {"logUntouchedIsFinished", kOld, kNew, marker, true, kNew},
        {"logHalfRewrittenIsFinished", kNew.substr(0, kFirstChange + 5) + kOld.substr(kFirstChange + 5), kNew, marker,
         true, kNew},
        {"logPartlyGrownIsFinished", kOld + kNew.substr(o, 3), kNew, marker, true, kNew},
        {"logCompleteOnlyTheMarkerGoes", kNew, kNew, marker, true, kNew},
        {"hostLineAfterCompleteSaveKept", kNew + host, kNew, marker, true, kNew + host},
        {"markerCutShortIsDropped", kOld, kNew, marker.substr(0, 40), true, kOld},
        {"emptyMarkerIsDropped", kOld, kNew, "", true, kOld},
        {"tempChangedIsReported", kOld, flipped, marker, false, {}},
        {"tempCutShortIsReported", kOld, kNew.substr(0, kNew.size() - 3), marker, false, {}},
        {"logChangedBeforeTheSavedLinesIsReported", "X" + kOld.substr(1), kNew, marker, false, {}},
        {"hostLineAfterTheOldLogIsReported", kOld + host, kNew, marker, false, {}},
        {"shortHostLineAfterTheOldLogIsReported", kOld + "H\r\n", kNew, marker, false, {}},
        {"damagedMarkerIsReported", kOld, kNew, damaged, false, {}},
        {"markerNamingAnotherFolderIsReported", kOld, kNew, markerFor("../MixW2.log", kNew), false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SaveFixture f;
        f.writeLog(c.log);
        writeFile(f.temp(), c.temp);
        writeFile(f.marker(), c.marker);
        finishInterruptedSave(f.ctx);
        EXPECT_EQ(readFile(f.temp()), c.temp);
        if (c.finished) {
            EXPECT_TRUE(f.messages.shown.empty()) << f.messages.shown[0].text;
            EXPECT_EQ(readFile(f.log()), c.logAfter);
            EXPECT_FALSE(f.marked());
        } else {
            ASSERT_EQ(f.messages.shown.size(), 1u);
            EXPECT_EQ(f.messages.shown[0].title, "System Error Information");
            EXPECT_NE(f.messages.shown[0].text.find(displayPath(f.marker())), std::string::npos);
            EXPECT_NE(f.messages.shown[0].text.find(displayPath(f.temp())), std::string::npos);
            EXPECT_EQ(readFile(f.log()), c.log);
            EXPECT_EQ(readFile(f.marker()), c.marker);
        }
    }
}

TEST(FinishInterruptedSave, MissingFilesAreReported) {
    for (const char* missing : {"MixW2.log", "temp.dat"}) {
        SCOPED_TRACE(missing);
        SaveFixture f;
        f.writeLog(kOld);
        writeFile(f.temp(), kNew);
        writeFile(f.marker(), markerFor("MixW2.log", kNew));
        std::filesystem::remove(f.path(missing));
        finishInterruptedSave(f.ctx);
        ASSERT_EQ(f.messages.shown.size(), 1u);
        EXPECT_NE(f.messages.shown[0].text.find(displayPath(f.path(missing))), std::string::npos);
        EXPECT_TRUE(f.marked());
    }
}

TEST(FinishInterruptedSave, FinishesTheLogTheMarkerNames) {
    SaveFixture f;
    f.writeLog(kOld);
    writeFile(f.path("contest.log"), kOld);
    writeFile(f.temp(), kNew);
    writeFile(f.marker(), markerFor("contest.log", kNew));
    startUp(f.ctx);
    EXPECT_TRUE(f.messages.shown.empty());
    EXPECT_EQ(readFile(f.path("contest.log")), kNew);
    EXPECT_EQ(readFile(f.log()), kOld);
}

TEST(FinishInterruptedSave, StartUpFinishesBeforeTheLogIsLoaded) {
    SaveFixture f;
    f.writeLog(kOld.substr(0, kFirstChange + 2) + "??" + kOld.substr(kFirstChange + 4));
    writeFile(f.temp(), kNew);
    writeFile(f.marker(), markerFor("MixW2.log", kNew));
    startUp(f.ctx);
    EXPECT_TRUE(f.messages.shown.empty());
    EXPECT_EQ(readFile(f.log()), kNew);
    EXPECT_EQ(readFile(f.path("PelmarBackup") / "MixW2_Log_20050314_1230.bak"), kNew);
    EXPECT_EQ(f.ctx.win.callslist.item(1), "Q2");
}

// temp.dat of a save that could not be finished is the only full copy of its text: a new
// save neither overwrites it nor touches the log.
TEST(FinishInterruptedSave, SaveWaitsForAPendingSave) {
    {
        SCOPED_TRACE("unfinishedSaveBlocksTheNext");
        SaveFixture f;
        f.writeLog(kOld);
        writeFile(f.temp(), "the text of another save");
        writeFile(f.marker(), markerFor("MixW2.log", "the text of another save"));
        f.show(0, 3, true, false);
        Save_QSL_Marks(f.ctx);
        ASSERT_EQ(f.messages.shown.size(), 1u);
        EXPECT_NE(f.messages.shown[0].text.find("Nothing was saved."), std::string::npos);
        EXPECT_EQ(readFile(f.temp()), "the text of another save");
        EXPECT_EQ(readFile(f.log()), kOld);
        EXPECT_TRUE(f.ctx.win.qslsflag[0].ticked);
    }
    {
        SCOPED_TRACE("pendingSaveFinishedFirst");
        SaveFixture f;
        f.writeLog(kOld);
        writeFile(f.temp(), kNew);
        writeFile(f.marker(), markerFor("MixW2.log", kNew));
        f.show(0, 3, false, true);
        Save_QSL_Marks(f.ctx);
        EXPECT_TRUE(f.messages.shown.empty());
        EXPECT_EQ(readFile(f.log()), crlf({"A;Q1;d;a;;;", "B;Q2;d;a;" + kStamp + ";;", "C;Q3;d;a;;" + kStamp + ";"}));
        EXPECT_FALSE(f.marked());
    }
}

std::uint32_t crc32c(std::string_view bytes) {
    Crc32c c;
    c.update(bytes);
    return c.value();
}

// The edits of the save below: line 2 takes the stamp in field 5.
std::string editsOfTheSave() {
    saving::EditScript edits;
    edits.addLine(0, "B;Q2;d;a;;;\r\n", "B;Q2;d;a;" + kStamp + ";;\r\n");
    return edits.bytes();
}

// The record a save keeps, for the three-line log above with its stamp in line 2: this
// Pelmar's (version 4) or an earlier one's (2); and the text that temp.dat then holds.
SaveMarker pendingSave(int version = 4) {
    SaveMarker m;
    m.version = version;
    m.logname = "MixW2.log";
    m.oldSize = kOld.size();
    m.firstChange = kFirstChange;
    m.newSize = kNew.size();
    m.tempCrc = crc32c(std::string_view(kNew).substr(kFirstChange));
    if (version == 2) {
        m.prefixCrc = crc32c(std::string_view(kOld).substr(0, kFirstChange));
        m.oldCrc = crc32c(kOld);
    } else {
        m.oldCrc = crc32c(std::string_view(kOld).substr(kFirstChange));
        m.editBytes = editsOfTheSave().size();
        m.editCrc = crc32c(editsOfTheSave());
    }
    return m;
}
std::string tempOfTheSave(int version = 4) {
    return kNew.substr(kFirstChange) + (version == 2 ? "" : editsOfTheSave());
}
const std::string kTempOfTheSave = tempOfTheSave();

// A save that cannot be finished is reported at the start, and its marker stays; zeros it
// left at the log's end are taken off. It keeps later saves from touching temp.dat only while
// the log may hold bytes it wrote. An earlier Pelmar's marker also guards the bytes before the
// first change; this one's only what the save writes.
TEST(FinishInterruptedSave, UnfinishableSaveBlocksOnlyATornLog) {
    const std::string host = "H;Q7;d;a;;;\r\n";
    const std::string zeros(kNew.size() - kOld.size(), '\0');
    const std::string changedBefore = "X" + kOld.substr(1);
    const std::string changedAfter = kOld.substr(0, 30) + "X" + kOld.substr(31);
    struct Case {
        const char* name;
        int version;
        std::string log;
        bool tempDamaged;
        const char* problem;  // what the start's message says
        std::string left;     // the log after the start
        bool blocks;
    };
    std::vector<Case> cases;
    for (int v : {2, 4}) {
        cases.push_back({"tempDamagedLogUntouched", v, kOld + host, true, "no longer holds the text of that save",
                         kOld + host, false});
        cases.push_back({"tempDamagedReservationMade", v, kOld + zeros + host, true,
                         "no longer holds the text of that save", kOld + zeros + host, true});
        cases.push_back(
            {"tempDamagedZerosAtTheEnd", v, kOld + zeros, true, "no longer holds the text of that save", kOld, false});
        cases.push_back({"logCutBelowTheFirstChange", v, "H;Q9;d;;;\r\n", false, "was changed after the save stopped",
                         "H;Q9;d;;;\r\n", false});
    }
    cases.push_back({"logChangedBeforeTheFirstChange", 2, changedBefore + zeros, false,
                     "was changed after the save stopped", changedBefore, true});
    cases.push_back({"logChangedAfterTheFirstChange", 4, changedAfter + zeros, false,
                     "was changed after the save stopped", changedAfter, false});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", version " + std::to_string(c.version));
        std::string temp = tempOfTheSave(c.version);
        if (c.tempDamaged) temp[3] ^= 0x20;
        SaveFixture f;
        f.writeLog(c.log);
        writeFile(f.temp(), temp);
        const std::string marker = formatMarker(pendingSave(c.version));
        writeFile(f.marker(), marker);
        finishInterruptedSave(f.ctx);
        ASSERT_EQ(f.messages.shown.size(), 1u);
        EXPECT_NE(f.messages.shown[0].text.find(c.problem), std::string::npos) << f.messages.shown[0].text;
        EXPECT_NE(f.messages.shown[0].text.find(displayPath(f.marker())), std::string::npos);
        EXPECT_EQ(readFile(f.log()), c.left);
        EXPECT_EQ(readFile(f.temp()), temp);
        EXPECT_EQ(readFile(f.marker()), marker);

        f.messages.shown.clear();
        f.show(0, 1, true, false);
        const std::string shown = f.ctx.win.qsoline[0];
        Save_QSL_Marks(f.ctx);
        if (c.blocks) {
            ASSERT_EQ(f.messages.shown.size(), 1u);
            EXPECT_NE(f.messages.shown[0].text.find("Nothing was saved."), std::string::npos);
            EXPECT_EQ(readFile(f.log()), c.left);
            EXPECT_EQ(readFile(f.temp()), temp);
            EXPECT_EQ(readFile(f.marker()), marker);
        } else {
            EXPECT_TRUE(f.messages.shown.empty()) << f.messages.shown[0].text;
            EXPECT_FALSE(f.marked());
            EXPECT_NE(readFile(f.log()).find(shown.substr(0, shown.find(';', 5) + 1)), std::string::npos);
            EXPECT_NE(readFile(f.log()), c.left);
        }
    }
}

// temp.dat as this Pelmar writes it: the marker at its head, ended by zeros, and the text
// behind the marker's room.
std::string withHead(const std::string& head, const std::string& text) {
    return head + std::string(kMarkerRoom - head.size(), '\0') + text;
}

// The marker at temp.dat's head. Dropped without a word: a head cut short while it was
// written; one over a text that a power cut kept from the disk, the log untouched; and one
// whose save was done but whose removal a power cut lost while the next save's text was only
// partly on the disk. An earlier Pelmar's temp.dat, which begins with a line of the log,
// holds none. Anything else is reported and left alone, blocking saves only while the log
// may hold bytes of the save.
TEST(FinishInterruptedSave, MarkerAtTheHeadOfTemp) {
    const std::string host = "H;Q7;d;a;;;\r\n";
    const std::string other = "the next save's text, partly written";
    const std::string head = formatMarker(pendingSave());
    // An undo of that stamp: the new text is the old one of the save above.
    SaveMarker undo = pendingSave();
    undo.version = 5;
    undo.oldSize = kNew.size();
    undo.newSize = kOld.size();
    undo.oldCrc = crc32c(std::string_view(kNew).substr(kFirstChange));
    undo.tempCrc = crc32c(std::string_view(kOld).substr(kFirstChange));
    const std::string undoHead = formatMarker(undo);
    struct Case {
        const char* name;
        std::string log;
        std::string temp;
        std::string left;     // the log after the start
        const char* problem;  // what the start's message says; none when it says nothing
        bool blocks;
    };
    std::vector<Case> cases = {
        {"logUntouchedIsFinished", kOld + host, withHead(head, kTempOfTheSave), kNew + host, nullptr, false},
        {"doneSaveWhoseRemovalWasLost", kNew + host, withHead(head, other), kNew + host, nullptr, false},
        {"doneUndoWhoseRemovalWasLost", kOld + host, withHead(undoHead, other), kOld + host, nullptr, false},
        {"undoNotCutIsReported", kOld + std::string(kNew.size() - kOld.size(), '\0') + host, withHead(undoHead, other),
         kOld + std::string(kNew.size() - kOld.size(), '\0') + host, "no longer holds the text of that save", true},
        {"textNotOnTheDiskLogUntouched", kOld + host, withHead(head, other), kOld + host, nullptr, false},
        {"undoTextNotOnTheDiskLogUntouched", kNew + host, withHead(undoHead, other), kNew + host, nullptr, false},
        {"tempDamagedLogChanged", "X" + kNew.substr(1, 20) + "X" + kNew.substr(22), withHead(head, other),
         "X" + kNew.substr(1, 20) + "X" + kNew.substr(22), "no longer holds the text of that save", true},
        {"earlierVersionAtTheHead", kOld, withHead(formatMarker(pendingSave(2)), tempOfTheSave(2)), kOld, "damaged",
         true},
        {"earlierPelmarsTemp", kOld, kTempOfTheSave, kOld, nullptr, false},
    };
    for (std::size_t cut : {std::size_t{0}, std::size_t{5}, std::size_t{30}, head.size() - 7, head.size() - 1}) {
        cases.push_back({"headCutShort", kOld, withHead(head.substr(0, cut), kTempOfTheSave), kOld, nullptr, false});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaveFixture f;
        f.writeLog(c.log);
        writeFile(f.temp(), c.temp);
        finishInterruptedSave(f.ctx);
        EXPECT_EQ(readFile(f.log()), c.left);
        if (!c.problem) {
            EXPECT_TRUE(f.messages.shown.empty()) << f.messages.shown[0].text;
            EXPECT_FALSE(f.marked());
            continue;
        }
        ASSERT_EQ(f.messages.shown.size(), 1u);
        const std::string& text = f.messages.shown[0].text;
        EXPECT_NE(text.find(c.problem), std::string::npos) << text;
        // The file to delete is temp.dat, which holds the marker.
        EXPECT_NE(text.find("Marker file: " + displayPath(f.temp())), std::string::npos) << text;
        EXPECT_EQ(readFile(f.temp()), c.temp);

        f.messages.shown.clear();
        f.show(0, 1, true, false);
        Save_QSL_Marks(f.ctx);
        if (c.blocks) {
            ASSERT_EQ(f.messages.shown.size(), 1u);
            EXPECT_NE(f.messages.shown[0].text.find("Nothing was saved."), std::string::npos);
            EXPECT_EQ(readFile(f.log()), c.left);
            EXPECT_EQ(readFile(f.temp()), c.temp);
        } else {
            EXPECT_TRUE(f.messages.shown.empty()) << f.messages.shown[0].text;
            EXPECT_FALSE(f.marked());
            EXPECT_NE(readFile(f.log()), c.left);
        }
    }
}

// A host line at the old text's end that happens to match the new text there looks like a
// rewrite that had begun; the reservation's zeros behind it tell otherwise, and the line is
// carried down like any other, with no zero left.
TEST(FinishInterruptedSave, HostLineThatLooksLikeTheRewriteIsCarried) {
    const std::string lookalike = kNew.substr(kOld.size());  // the new text's last bytes, "d;a;;;\r\n"
    const std::string zeros(kNew.size() - kOld.size(), '\0');
    const std::string later = "H;Q8;d;a;;;\r\n";
    for (int v : {2, 4}) {
        SCOPED_TRACE("version " + std::to_string(v));
        SaveFixture f;
        f.writeLog(kOld + lookalike + zeros + later);
        writeFile(f.temp(), tempOfTheSave(v));
        writeFile(f.marker(), formatMarker(pendingSave(v)));
        finishInterruptedSave(f.ctx);
        EXPECT_TRUE(f.messages.shown.empty()) << f.messages.shown[0].text;
        EXPECT_EQ(readFile(f.log()), kNew + lookalike + later);
        EXPECT_FALSE(f.marked());
    }
}

// The order of the writes and flushes that a power cut relies on. A save: the text and the
// marker at temp.dat's head written, temp.dat flushed, and the folder that it was created in,
// then the log written, flushed, and only then the marker written over. The finishing at the
// next start: the log written and flushed before the marker goes.
TEST(SaveOrder, WritesAndFlushesInTheOrderACrashNeeds) {
    for (bool finishing : {false, true}) {
        SCOPED_TRACE(finishing ? "finishing" : "save");
        SaveFixture f;
        struct Step {
            Op op;
            std::filesystem::path path;
        };
        std::vector<Step> steps;
        auto record = [&steps](ScriptedFiles& files) {
            files.before = [&steps](Op op, const std::filesystem::path& p) { steps.push_back({op, p}); };
        };
        if (finishing) {
            // Stopped after the zeros, before the rewrite: the finishing writes the whole of it.
            f.writeLog(kOld + std::string(kNew.size() - kOld.size(), '\0'));
            writeFile(f.temp(), kTempOfTheSave);
            writeFile(f.marker(), formatMarker(pendingSave()));
            record(f.files);
            finishInterruptedSave(f.ctx);
        } else {
            f.writeLog(kOld);
            f.show(0, 2, true, false);
            record(f.files);
            Save_QSL_Marks(f.ctx);
        }
        ASSERT_TRUE(f.messages.shown.empty()) << f.messages.shown[0].text;
        ASSERT_EQ(readFile(f.log()), kNew);
        auto first = [&](Op op, const std::filesystem::path& p, std::size_t from = 0) {
            for (std::size_t i = from; i < steps.size(); ++i) {
                if (steps[i].op == op && steps[i].path == p) return i;
            }
            return steps.size();
        };
        auto last = [&](Op op, const std::filesystem::path& p) {
            for (std::size_t i = steps.size(); i-- > 0;) {
                if (steps[i].op == op && steps[i].path == p) return i;
            }
            return steps.size();
        };
        const std::size_t logWritten = last(Op::Write, f.log());
        ASSERT_LT(logWritten, steps.size());
        const std::size_t removed = finishing ? first(Op::Remove, f.marker()) : first(Op::Write, f.temp(), logWritten);
        EXPECT_LT(first(Op::Sync, f.log(), logWritten), removed) << "the log not flushed before the marker goes";
        EXPECT_LT(removed, steps.size());
        if (finishing) continue;
        EXPECT_TRUE(testing::markerAtHead(f.temp()).empty());
        const std::size_t logFirst = first(Op::Write, f.log());
        std::size_t marked = steps.size();  // the last write to temp.dat before the log's first
        for (std::size_t i = 0; i < logFirst; ++i) {
            if (steps[i].op == Op::Write && steps[i].path == f.temp()) marked = i;
        }
        ASSERT_LT(marked, logFirst);
        EXPECT_LT(first(Op::Sync, f.temp(), marked), logFirst) << "temp.dat not flushed before the log is written";
        EXPECT_LT(first(Op::SyncFolder, f.folder.path(), marked), logFirst)
            << "the folder of a new temp.dat not flushed before the log is written";
    }
}

bool isChange(Op op) { return op != Op::OpenRead && op != Op::Status; }

// A log with the line shapes a save must carry over, and three ticked rows on it.
struct CrashScene {
    std::string name;  // the log's file name
    std::string log;
    std::string staleTemp;  // temp.dat as an earlier, longer save left it; none when empty

    explicit CrashScene(bool lastLineEnded = false, std::string logName = "MixW2.log") : name(std::move(logName)) {
        std::vector<std::string> lines;
        for (int i = 1; i <= 36; ++i) {
            lines.push_back("DL0AA;K" + std::to_string(i) + ";200503141230;;;;14074000;;;CW;");
        }
        lines[9] = std::string("DL0AA;K10;2005") + '\0' + "\xE4\xFF;;;;1;";
        lines[12] += "\n";  // an LF inside a line
        log = crlf(lines);
        log.erase(log.find("\r\n", log.find("K20;")) + 1, 1);  // a CR alone
        if (!lastLineEnded) log.resize(log.size() - 2);        // the last line without its ending
    }

    std::filesystem::path logIn(const SaveFixture& f) const { return f.path(name); }

    void setUp(SaveFixture& f) const {
        reset(f);
        tick(f);
    }

    void tick(SaveFixture& f) const {
        f.ctx.state.logname = name;
        f.show(0, 3, true, false);
        f.show(1, 30, false, true);
        f.show(2, 31, true, true);
        f.files.piece = 12;
        f.files.realSync = false;  // a killed process loses nothing the system has taken
    }

    void reset(SaveFixture& f) const {
        writeFile(logIn(f), log);
        std::filesystem::remove_all(f.path("PelmarBackup"));  // the undo journal: each save the first
        std::filesystem::remove(f.temp());
        if (!staleTemp.empty()) writeFile(f.temp(), staleTemp);
        std::filesystem::remove(f.marker());
    }
};

CrashScene withStaleTemp() {
    CrashScene scene;
    for (int i = 0; i < 200; ++i)
        scene.staleTemp += "DL0AA;OLD" + std::to_string(i) + ";200503141230;;;;7000000;;;CW;\r\n";
    return scene;
}

// The scenes of the crash tests; a child process is told which by its number. Names with
// ":" and "\" where the system allows them, and on every system one beyond its code page.
const std::vector<CrashScene>& scenes() {
    static const std::vector<CrashScene> all = {
        CrashScene(),
        CrashScene(true),
#ifndef _WIN32
        CrashScene(false, "Contest:2005\\Field Day.log"),
#endif
        CrashScene(false,
                   "Gr\xC3\xB6\xC3\x9F"
                   "e \xE2\x98\x85 \xD0\x96.log"),
        withStaleTemp(),
    };
    return all;
}

// The next start: a fresh context on the same folder.
std::vector<RecordingMessageBoxes::Shown> restart(SaveFixture& f, std::function<void(ScriptedFiles&)> script = {}) {
    RecordingMessageBoxes messages;
    ScriptedFiles files;
    files.realSync = false;
    files.piece = 12;
    if (script) script(files);
    Context next(f.folder.path(), messages, f.clock, files);
    finishInterruptedSave(next);
    return messages.shown;
}

// What a child process of these tests does, in the parent's folder: a save, or the start
// that finishes one, killed before change n; or a save under a limit of n bytes on the size
// of the files it writes.
struct Work {
    std::string what;  // "save", "finish" or "limit"
    std::size_t n = 0;
    std::filesystem::path folder;
    std::size_t scene = 0;

    std::string text() const {
        return what + " " + std::to_string(n) + " " + std::to_string(scene) + " " + nameOfPath(folder);
    }
    static Work of(const std::string& text) {
        std::size_t a = text.find(' '), b = text.find(' ', a + 1), c = text.find(' ', b + 1);
        return {text.substr(0, a), std::stoull(text.substr(a + 1, b - a - 1)), pathOfName(text.substr(c + 1)),
                std::stoull(text.substr(b + 1, c - b - 1))};
    }
};

int saveUnderWriteLimit(SaveFixture& f, std::size_t limit);

// The child's side of the tests below; it never returns.
[[noreturn]] void doWork(const Work& work) {
    const CrashScene& scene = scenes()[work.scene];
    SaveFixture f(work.folder);
    const int n = static_cast<int>(work.n);
    if (work.what == "save") {
        scene.tick(f);
        f.files.before = [&](Op op, const std::filesystem::path&) {
            if (isChange(op) && f.files.changes == n) testing::killThisProcess();
        };
        Save_QSL_Marks(f.ctx);
    } else if (work.what == "finish") {
        restart(f, [n](ScriptedFiles& files) {
            files.before = [&files, n](Op op, const std::filesystem::path&) {
                if (isChange(op) && files.changes == n) testing::killThisProcess();
            };
        });
    } else if (work.what == "limit") {
        scene.tick(f);
        testing::exitChild(saveUnderWriteLimit(f, work.n));
    }
    testing::exitChild(0);
}

// Kills a save, or the start that finishes one, in a child process before change n.
void killedBeforeChange(const char* what, int n, const SaveFixture& f, std::size_t scene = 0) {
    testing::ChildProcess child(Work{what, static_cast<std::size_t>(n), f.folder.path(), scene}.text());
    ASSERT_TRUE(child.wait().killed);
}

// The changes a whole save makes, and a choice of moments to kill it at: before the first
// change of each kind of step, at the kind's last one, and evenly in between.
std::vector<int> killMoments(const CrashScene& scene, std::string* saved) {
    SaveFixture dry;
    scene.setUp(dry);
    struct Step {
        Op op;
        std::filesystem::path path;
    };
    std::vector<Step> steps;
    dry.files.before = [&](Op op, const std::filesystem::path& p) {
        if (isChange(op)) steps.push_back({op, p});
    };
    Save_QSL_Marks(dry.ctx);
    EXPECT_TRUE(dry.messages.shown.empty());
    *saved = readFile(scene.logIn(dry));
    std::vector<int> moments;
    const int n = static_cast<int>(steps.size());
    for (int k = 0; k < n; ++k) {
        const bool edge = k == 0 || steps[k].op != steps[k - 1].op || steps[k].path != steps[k - 1].path ||
                          k + 1 == n || steps[k].op != steps[k + 1].op || steps[k].path != steps[k + 1].path;
        if (edge || k % std::max(1, n / 8) == 0) moments.push_back(k);
    }
    return moments;
}

// Killed after any number of changes to the disk, the save leaves a log that the next start
// finds, or makes, exactly old or exactly new: old up to one moment, new from then on. The
// undo journal, written before the log is, names the save only once the log holds it.
TEST(InterruptedSave, KilledAtAnyMomentLeavesTheOldOrTheNewLog) {
    if (auto part = testing::childPart()) doWork(Work::of(*part));
    const CrashScene& scene = scenes()[0];
    SaveFixture dry;
    scene.setUp(dry);
    Save_QSL_Marks(dry.ctx);
    ASSERT_TRUE(dry.messages.shown.empty());
    const std::string saved = readFile(dry.log());
    ASSERT_NE(saved, scene.log);
    const int moments = dry.files.changes;
    ASSERT_GE(moments, 200);

    SaveFixture f;
    int oldSeen = 0, newSeen = 0, tornSeen = 0, recordedSeen = 0;
    for (int k = 0; k < moments; ++k) {
        SCOPED_TRACE("killed before change " + std::to_string(k));
        scene.reset(f);
        killedBeforeChange("save", k, f);
        std::string left = readFile(f.log());
        if (left != scene.log && left != saved) ++tornSeen;

        auto shown = restart(f);
        EXPECT_TRUE(shown.empty()) << shown[0].text;
        std::string now = readFile(f.log());
        ASSERT_TRUE(now == scene.log || now == saved);
        EXPECT_FALSE(f.marked());
        if (now == scene.log) {
            EXPECT_EQ(newSeen, 0) << "old again after new";
            ++oldSeen;
        } else {
            ++newSeen;
        }
        Journal journal;
        ASSERT_TRUE(readJournal(f.files, journalPath(f.folder.path(), "MixW2.log"), journal, nullptr));
        if (journal.lastOpen()) {
            EXPECT_EQ(now, saved) << "the journal names a save the log does not hold";
            ++recordedSeen;
        }
    }
    EXPECT_GT(oldSeen, 0);
    EXPECT_GT(newSeen, 0);
    EXPECT_GT(tornSeen, 0);  // some kills did cut the log's rewrite
    EXPECT_GT(recordedSeen, 0);
}

// A start that finishes a save can itself be killed at any moment; the start after it
// still makes the log new.
TEST(InterruptedSave, KilledWhileFinishingStillEndsNew) {
    if (auto part = testing::childPart()) doWork(Work::of(*part));
    const CrashScene& scene = scenes()[0];
    SaveFixture dry;
    scene.setUp(dry);
    Save_QSL_Marks(dry.ctx);
    const std::string saved = readFile(dry.log());
    const int moments = dry.files.changes;

    SaveFixture f;

    // Find a kill that leaves the log half rewritten, and keep what it left.
    std::string log, temp;  // temp.dat holds the marker at its head
    for (int k = moments - 1; k >= 0 && log.empty(); k -= 3) {
        scene.reset(f);
        killedBeforeChange("save", k, f);
        std::string left = readFile(f.log());
        if (left != scene.log && left != saved && f.marked()) {
            log = left;
            temp = readFile(f.temp());
        }
    }
    ASSERT_FALSE(log.empty());
    auto restore = [&] {
        f.writeLog(log);
        writeFile(f.temp(), temp);
    };
    restore();
    int finishMoments = 0;
    restart(f, [&](ScriptedFiles& files) {
        files.before = [&](Op, const std::filesystem::path&) { finishMoments = files.changes; };
    });
    ASSERT_EQ(readFile(f.log()), saved);
    ASSERT_GE(finishMoments, 10);

    for (int j = 0; j <= finishMoments; ++j) {
        SCOPED_TRACE("finishing killed before change " + std::to_string(j));
        restore();
        killedBeforeChange("finish", j, f);
        auto shown = restart(f);
        EXPECT_TRUE(shown.empty()) << shown[0].text;
        EXPECT_EQ(readFile(f.log()), saved);
        EXPECT_FALSE(f.marked());
    }
}

// Killed at a moment of each step, with the host at work before Pelmar starts again: it
// appends one line or many, puts a new file with a line more in the log's place, or cuts
// the log and begins it anew. The next start leaves the old or the new text followed by
// every host line, whole and in order, old up to one moment and new from then on; a log the
// host cut is left as the host left it, reported when a save was pending, and blocks no
// later save.
TEST(InterruptedSave, HostAtWorkBeforeTheRestart) {
    if (auto part = testing::childPart()) doWork(Work::of(*part));
    const std::size_t sceneNo = 1;  // the last line ended, so that host lines stand alone
    const CrashScene& scene = scenes()[sceneNo];
    std::string saved;
    const std::vector<int> moments = killMoments(scene, &saved);

    const std::string line = "DL0AA;K99;200503141400;;;;7074000;;;SSB;\r\n";
    struct Action {
        const char* name;
        std::function<std::string(const std::filesystem::path&)> host;  // what it appended
        bool cuts;
    };
    auto append = [](const std::filesystem::path& log, const std::string& text) {
        std::ofstream(log, std::ios::binary | std::ios::app) << text;
    };
    const std::vector<Action> actions = {
        {"none", [](const std::filesystem::path&) { return std::string(); }, false},
        {"oneAppend", [&](const std::filesystem::path& log) { return append(log, line), line; }, false},
        {"manyAppends",
         [&](const std::filesystem::path& log) {
             std::string all;
             for (int i = 0; i < 40; ++i) {
                 const std::string l = "DL0AA;N" + std::to_string(i) + ";200503141400;;;;7074000;;;FT8;\r\n";
                 append(log, l);
                 all += l;
             }
             return all;
         },
         false},
        {"renameOver",
         [&](const std::filesystem::path& log) {
             const std::filesystem::path fresh = log.parent_path() / "MixW2.tmp";
             writeFile(fresh, readFile(log) + line);
             std::filesystem::rename(fresh, log);
             return line;
         },
         false},
        {"cutAndBegunAnew",
         [&](const std::filesystem::path& log) {
             writeFile(log, line);
             return line;
         },
         true},
    };
    SaveFixture f;
    for (const Action& a : actions) {
        int oldSeen = 0, newSeen = 0;
        for (int k : moments) {
            SCOPED_TRACE(std::string(a.name) + ", killed before change " + std::to_string(k));
            scene.reset(f);
            killedBeforeChange("save", k, f, sceneNo);
            SaveMarker m;
            const bool pending = parseMarker(f.markerText(), m) == MarkerState::Complete;
            const std::string host = a.host(scene.logIn(f));
            const std::string left = readFile(scene.logIn(f));

            auto shown = restart(f);
            const std::string now = readFile(scene.logIn(f));
            if (a.cuts) {
                EXPECT_EQ(now, left);
                EXPECT_EQ(shown.size(), pending ? 1u : 0u);
                EXPECT_EQ(f.marked(), pending);
                // The next save, on the log as the host began it, is not kept waiting.
                f.messages.shown.clear();
                f.ctx.state.logname = scene.name;
                f.show(0, 1, true, false);
                Save_QSL_Marks(f.ctx);
                EXPECT_TRUE(f.messages.shown.empty()) << f.messages.shown[0].text;
                EXPECT_EQ(readFile(scene.logIn(f)), "DL0AA;K99;200503141400;;20050314;;7074000;;;SSB;\r\n");
                EXPECT_FALSE(f.marked());
                continue;
            }
            EXPECT_TRUE(shown.empty()) << shown[0].text;
            EXPECT_FALSE(f.marked());
            ASSERT_TRUE(now == scene.log + host || now == saved + host) << now;
            if (now == scene.log + host) {
                EXPECT_EQ(newSeen, 0) << "old again after new";
                ++oldSeen;
            } else {
                ++newSeen;
            }
        }
        if (!a.cuts) {
            EXPECT_GT(oldSeen, 0) << a.name;
            EXPECT_GT(newSeen, 0) << a.name;
        }
    }
}

// The QSO of line 33 as the host edits it: another mode, one byte longer.
std::string editedQso(std::string text) {
    const std::size_t at = text.find("DL0AA;K33;");
    if (at == std::string::npos) return text;
    const std::size_t mode = text.find(";CW;", at);
    return text.replace(mode, 4, ";SSB;");
}

// Killed at a moment of each step, and then the host edits a QSO behind the first changed
// line before Pelmar starts again: in place, rewriting the log from that line on, or by a new
// file renamed over it. The next start keeps the edit: the save is finished around it, or the
// log is left as the host left it and the start says so.
TEST(InterruptedSave, HostEditBehindTheFirstChangeIsKept) {
    if (auto part = testing::childPart()) doWork(Work::of(*part));
    const std::size_t sceneNo = 1;
    const CrashScene& scene = scenes()[sceneNo];
    std::string saved;
    const std::vector<int> moments = killMoments(scene, &saved);
    for (bool renamed : {false, true}) {
        SaveFixture f;
        int finished = 0, reported = 0;
        for (int k : moments) {
            SCOPED_TRACE(std::string(renamed ? "renamed over" : "in place") + ", killed before change " +
                         std::to_string(k));
            scene.reset(f);
            killedBeforeChange("save", k, f, sceneNo);
            const std::filesystem::path log = scene.logIn(f);
            const std::string edited = editedQso(readFile(log));
            if (renamed) {
                writeFile(log.parent_path() / "MixW2.tmp", edited);
                std::filesystem::rename(log.parent_path() / "MixW2.tmp", log);
            } else {
                const std::size_t from = edited.find("DL0AA;K33;");
                std::fstream out(log, std::ios::binary | std::ios::in | std::ios::out);
                out.seekp(static_cast<std::streamoff>(from));
                out.write(edited.data() + from, static_cast<std::streamsize>(edited.size() - from));
            }
            ASSERT_EQ(readFile(log), edited);

            auto shown = restart(f);
            const std::string now = readFile(log);
            if (shown.empty()) {
                EXPECT_TRUE(now == editedQso(scene.log) || now == editedQso(saved)) << now;
                ++finished;
            } else {
                // As the host left it, but for zeros of the save that nothing followed.
                EXPECT_EQ(now, edited.substr(0, edited.find_last_not_of('\0') + 1));
                EXPECT_NE(shown[0].text.find("was changed after the save stopped"), std::string::npos) << shown[0].text;
                ++reported;
            }
        }
        EXPECT_GT(finished, 0);
    }
}

// A log whose name holds ":", "\" or letters beyond the system's code page is finished like
// any other after a kill: the marker holds any name the file system allows.
TEST(InterruptedSave, OddLogNamesAreFinished) {
    if (auto part = testing::childPart()) doWork(Work::of(*part));
    for (std::size_t sceneNo = 0; sceneNo < scenes().size(); ++sceneNo) {
        const CrashScene& scene = scenes()[sceneNo];
        if (scene.name == "MixW2.log") continue;
        std::string saved;
        const std::vector<int> moments = killMoments(scene, &saved);
        SaveFixture f;
        int newSeen = 0;
        for (int k : moments) {
            SCOPED_TRACE(scene.name + ", killed before change " + std::to_string(k));
            scene.reset(f);
            killedBeforeChange("save", k, f, sceneNo);
            auto shown = restart(f);
            EXPECT_TRUE(shown.empty()) << shown[0].text;
            const std::string now = readFile(scene.logIn(f));
            EXPECT_TRUE(now == scene.log || now == saved);
            EXPECT_FALSE(f.marked());
            newSeen += now == saved;
        }
        EXPECT_GT(newSeen, 0);
    }
}

// The temp.dat of an earlier save, longer than this one's, is written over and cut to this
// save's text: the same bytes as a save without one leaves, and killed at any moment the
// save leaves a log that the next start finds, or makes, old or new.
TEST(InterruptedSave, TempOfALongerSaveIsWrittenOver) {
    if (auto part = testing::childPart()) doWork(Work::of(*part));
    const std::size_t sceneNo = scenes().size() - 1;
    const CrashScene& scene = scenes()[sceneNo];
    ASSERT_FALSE(scene.staleTemp.empty());
    std::string saved;
    const std::vector<int> moments = killMoments(scene, &saved);
    SaveFixture plain, over;
    scenes()[0].setUp(plain);
    scene.setUp(over);
    Save_QSL_Marks(plain.ctx);
    Save_QSL_Marks(over.ctx);
    ASSERT_EQ(readFile(over.log()), saved);
    EXPECT_EQ(testing::tempText(over.temp()), testing::tempText(plain.temp()));
    EXPECT_FALSE(over.marked());

    SaveFixture f;
    int newSeen = 0;
    for (int k : moments) {
        SCOPED_TRACE("killed before change " + std::to_string(k));
        scene.reset(f);
        killedBeforeChange("save", k, f, sceneNo);
        auto shown = restart(f);
        EXPECT_TRUE(shown.empty()) << shown[0].text;
        const std::string now = readFile(f.log());
        EXPECT_TRUE(now == scene.log || now == saved);
        EXPECT_FALSE(f.marked());
        newSeen += now == saved;
    }
    EXPECT_GT(newSeen, 0);
}

#ifndef _WIN32
// 0 when the save said nothing, 1 when it said, once, that temp.dat or the log could not be written
// because the file grew too large, 2 for any other message.
int saveUnderWriteLimit(SaveFixture& f, std::size_t limit) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit rl{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
    if (setrlimit(RLIMIT_FSIZE, &rl) != 0) return 9;
    Save_QSL_Marks(f.ctx);
    if (f.messages.shown.empty()) return 0;
    const std::string& text = f.messages.shown[0].text;
    // The file that reached the limit first: temp.dat, or the log as it grows.
    bool named = (text.find(displayPath(f.temp())) != std::string::npos ||
                  text.find(displayPath(f.log())) != std::string::npos) &&
                 text.find(ScriptedFiles::reasonOf(EFBIG)) != std::string::npos;
    return f.messages.shown.size() == 1 && named ? 1 : 2;
}
#else
int saveUnderWriteLimit(SaveFixture&, std::size_t) { return 9; }
#endif

// With a limit on the size of files the process may write, writes fail part-way: a save
// that fails says so and leaves the old log, one that says nothing left the new log.
TEST(InterruptedSave, WriteLimitLeavesTheOldOrTheNewLog) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows sets a process no limit on the size of the files it writes.";
#endif
    if (auto part = testing::childPart()) doWork(Work::of(*part));
    const CrashScene& scene = scenes()[0];
    SaveFixture dry;
    scene.setUp(dry);
    Save_QSL_Marks(dry.ctx);
    const std::string saved = readFile(dry.log());
    // The largest file the save writes: temp.dat, with the marker's room, or the new log.
    const std::size_t size = std::max(saved.size(), readFile(dry.temp()).size());

    SaveFixture f;
    std::vector<std::size_t> limits = {
        0, 1, 15, 16, 17, saved.size() - 1, saved.size(), saved.size() + 1, size - 1, size, size + 1, size + 4096};
    for (std::size_t i = 1; i < 24; ++i) limits.push_back(size * i / 24);
    for (std::size_t limit : limits) {
        SCOPED_TRACE("file size limit " + std::to_string(limit));
        scene.reset(f);
        testing::ChildProcess child(Work{"limit", limit, f.folder.path(), 0}.text());
        const testing::ChildEnd end = child.wait();
        ASSERT_FALSE(end.killed);
        if (limit < size) {
            EXPECT_EQ(end.exitCode, 1);
            EXPECT_EQ(readFile(f.log()), scene.log);
        } else {
            EXPECT_EQ(end.exitCode, 0);
            EXPECT_EQ(readFile(f.log()), saved);
        }
        EXPECT_FALSE(f.marked());
        std::string left = readFile(f.log());
        EXPECT_TRUE(restart(f).empty());
        EXPECT_EQ(readFile(f.log()), left);
    }
}

// Long runs of unchanged lines between the edits, which the read pass sums once for the old
// text and the new: a growing and a shortening rewrite stopped at any of its changes after
// the marker are finished by the next start from those sums.
TEST(InterruptedSave, LongUnchangedRunsFinishedFromTheirSums) {
    const std::vector<std::int64_t> edited = {3, 3000, 5990};
    auto lineOf = [](std::int64_t i, bool stamped) {
        return "DL0AA;K" + std::to_string(i) + ";200503141230;" + (stamped ? "20050314" : "") + ";;;14074000;;;CW;";
    };
    auto logWith = [&](bool stamped) {
        std::string text;
        for (std::int64_t i = 1; i <= 6000; ++i) {
            const bool edit = std::find(edited.begin(), edited.end(), i) != edited.end();
            text += lineOf(i, stamped && edit) + "\r\n";
        }
        return text;
    };
    for (bool shortens : {false, true}) {
        SCOPED_TRACE(shortens ? "shortening" : "growing");
        const std::string before = logWith(shortens), after = logWith(!shortens);
        std::vector<LineEdit> edits;
        for (std::int64_t i : edited) edits.push_back({i, lineOf(i, shortens), lineOf(i, !shortens)});
        auto run = [&](SaveFixture& f, int dropFrom) {
            writeFile(f.log(), before);
            std::filesystem::remove(f.marker());
            std::filesystem::remove(f.temp());
            f.files.dropFrom = dropFrom;
            f.files.realSync = false;
            f.files.piece = 8192;
            rewriteLines(f.files, f.folder.path(), "MixW2.log", edits, LineEnds::Kept);
        };
        SaveFixture dry;
        std::vector<int> moments;  // from the first change to the log after the marker is flushed
        bool marked = false;
        dry.files.before = [&](Op op, const std::filesystem::path& p) {
            if (!isChange(op)) return;
            if (op == Op::Sync && p == dry.temp()) marked = true;
            if (marked && (p == dry.log() || !moments.empty())) moments.push_back(dry.files.changes);
        };
        run(dry, -1);
        dry.files.before = nullptr;
        ASSERT_EQ(readFile(dry.log()), after);
        ASSERT_GT(moments.size(), 30u);  // the rewrite in pieces among them
        for (int k : moments) {
            SCOPED_TRACE("stopped before change " + std::to_string(k));
            SaveFixture f;
            run(f, k);
            ScriptedFiles quiet;
            const RecoveryResult r = finishPendingSave(quiet, f.folder.path());
            EXPECT_NE(r.outcome, Recovery::Unfinished) << static_cast<int>(r.failure.what);
            EXPECT_EQ(readFile(f.log()), after);
            EXPECT_FALSE(f.marked());
        }
    }
}

}  // namespace
}  // namespace pelmar
