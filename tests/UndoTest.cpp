#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>

#include "ChildProcess.h"
#include "SaveFixture.h"
#include "commands/LogFileList.h"
#include "logfiles/LogLoading.h"
#include "logfiles/Save.h"
#include "logfiles/Undo.h"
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

std::string qso(int n, const std::string& sent = "", const std::string& rcvd = "") {
    return "DL0AA;K" + std::to_string(n) + ";200503141230;;" + sent + ";" + rcvd + ";14074000;599;599;CW;";
}

// The log with every stamp of the fixed clock's day taken out: the stamp fields read
// ";20050314;", the QSO dates "200503141230".
std::string withoutStamps(std::string log) {
    const std::string stamp = ";" + kStamp + ";";
    for (std::size_t at; (at = log.find(stamp)) != std::string::npos;) log.replace(at, stamp.size(), ";;");
    return log;
}

void append(const std::filesystem::path& log, const std::string& text) {
    std::ofstream(log, std::ios::binary | std::ios::app) << text;
}

std::filesystem::path journalOf(const SaveFixture& f) { return journalPath(f.folder.path(), "MixW2.log"); }

// Save then undo leaves the log as saved minus exactly the stamps, every other byte kept:
// line ends the save made CR LF stay so, host lines appended meanwhile stay where they are.
TEST(Undo, TakesBackExactlyTheStamps) {
    struct Tick {
        int line;
        bool sent, rcvd;
    };
    struct Case {
        const char* name;
        std::string log;
        std::vector<Tick> ticks;
        std::string host;  // appended between the save and the undo
        bool allCrLf;      // every line ended in CR LF: the undo gives back the log as it was
    };
    // A host line with a CR alone, and one the host has not ended yet.
    const std::string host = qso(90) + "\r" + qso(91) + "\r\n" + "DL0AA;K92;2005";
    const std::string plain = crlf({qso(1), qso(2), qso(3), qso(4)});
    const std::vector<Case> cases = {
        {"sent", plain, {{2, true, false}}, "", true},
        {"received", plain, {{3, false, true}}, "", true},
        {"both", plain, {{2, true, true}}, "", true},
        {"firstAndLast", plain, {{1, true, false}, {4, false, true}}, "", true},
        {"lastLineWithoutEnd", qso(1) + "\r\n" + qso(2), {{2, true, true}}, "", false},
        {"crAlone", qso(1) + "\r" + qso(2) + "\r\n" + qso(3) + "\r\n", {{1, false, true}, {3, true, false}}, "", false},
        {"lfInsideALine", qso(1) + "\n;x\r\n" + qso(2) + "\r\n", {{2, true, false}}, "", true},
        {"hostAppended", plain, {{1, true, true}, {3, true, false}}, host, true},
        {"hostAppendedMuch", plain, {{4, false, true}}, std::string(3000, 'x') + "\r\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaveFixture f;
        f.writeLog(c.log);
        for (std::size_t r = 0; r < c.ticks.size(); ++r) {
            f.show(static_cast<int>(r), c.ticks[r].line, c.ticks[r].sent, c.ticks[r].rcvd);
        }
        Save_QSL_Marks(f.ctx);
        ASSERT_TRUE(f.messages.shown.empty()) << f.messages.shown[0].text;
        const std::string saved = readFile(f.log());
        ASSERT_NE(saved, c.log);
        EXPECT_TRUE(f.ctx.win.UndoLastSave.enabled);
        append(f.log(), c.host);

        undoLastSave(f.ctx);
        ASSERT_EQ(f.messages.shown.size(), 1u);
        EXPECT_TRUE(f.messages.shown[0].question);
        EXPECT_EQ(readFile(f.log()), withoutStamps(saved) + c.host);
        if (c.allCrLf) {
            EXPECT_EQ(readFile(f.log()), c.log + c.host);
        }
        EXPECT_FALSE(f.marked());
        EXPECT_FALSE(f.ctx.win.UndoLastSave.enabled);
    }
}

// The question names each QSO and its column; a stamp whose line no longer holds what the
// save left is listed with why and left alone, the others are taken out. No changes nothing.
TEST(Undo, ChangedLinesAreLeftAndSaid) {
    struct Case {
        const char* name;
        std::function<std::string(const std::string&)> host;  // the saved log as the host leaves it
        const char* why;
    };
    const std::vector<Case> cases = {
        {"lineEdited", [](std::string log) { return log.replace(log.find("K3;"), 3, "K33;"); },
         "line 3 no longer holds the text the save left"},
        {"stampChangedByHand",
         [](std::string log) { return log.replace(log.find(";" + kStamp + ";14074000"), 9, ";20050101"); },
         "line 3 no longer holds the text the save left"},
        {"lineGone", [](const std::string& log) { return log.substr(0, log.find("DL0AA;K3;")); },
         "the log file has no line 3 any more"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaveFixture f;
        f.writeLog(crlf({qso(1), qso(2), qso(3)}));
        f.show(0, 1, true, false);
        f.show(1, 3, false, true);
        Save_QSL_Marks(f.ctx);
        const std::string changed = c.host(readFile(f.log()));
        f.writeLog(changed);

        f.messages.answerYes = false;
        undoLastSave(f.ctx);
        ASSERT_EQ(f.messages.shown.size(), 1u);
        const std::string& question = f.messages.shown[0].text;
        EXPECT_NE(question.find("Undo the save of 14.03.2005 12:30:45?"), std::string::npos) << question;
        EXPECT_NE(question.find("K1  14.03.2005  20m  QSL sent"), std::string::npos) << question;
        EXPECT_NE(question.find("K3  14.03.2005  20m  QSL received: " + std::string(c.why)), std::string::npos)
            << question;
        EXPECT_EQ(readFile(f.log()), changed);
        EXPECT_TRUE(f.ctx.win.UndoLastSave.enabled);

        f.messages.answerYes = true;
        undoLastSave(f.ctx);
        EXPECT_EQ(f.messages.shown.size(), 2u);
        std::string expected = changed;
        expected.replace(expected.find(qso(1, kStamp)), qso(1, kStamp).size(), qso(1));
        EXPECT_EQ(readFile(f.log()), expected);
        EXPECT_FALSE(f.ctx.win.UndoLastSave.enabled);
    }
}

// A log changed while the question is open is planned again under the lock: nothing is
// undone, and the message box opens with the lock released, so that another window can save.
TEST(Undo, LogChangedWhileAskedIsLeftAlone) {
    SaveFixture f;
    f.writeLog(crlf({qso(1), qso(2)}));
    f.show(0, 2, true, false);
    Save_QSL_Marks(f.ctx);
    std::string edited = readFile(f.log());
    edited.replace(edited.find("K2;"), 3, "K22;");
    bool lockFreeWhileShown = false;
    f.messages.onShow = [&] {
        if (f.messages.shown.back().question) {
            f.writeLog(edited);
            return;
        }
        lockFreeWhileShown =
            f.files.lock(f.path("temp.dat.lock"), std::chrono::milliseconds(0), nullptr).lock != nullptr;
    };
    undoLastSave(f.ctx);
    ASSERT_EQ(f.messages.shown.size(), 2u);
    EXPECT_EQ(f.messages.shown[1].text,
              "The log file or its undo journal changed while the question was open. Nothing was undone.");
    EXPECT_TRUE(lockFreeWhileShown);
    EXPECT_EQ(readFile(f.log()), edited);
    EXPECT_TRUE(f.ctx.win.UndoLastSave.enabled);
}

// Each undo takes back the save before the last one undone, also after a restart and after
// the backups were deleted; with none left the command says so.
TEST(Undo, SavesAreUndoneInTurn) {
    SaveFixture f;
    std::vector<std::string> logs = {crlf({qso(1), qso(2), qso(3)})};
    f.writeLog(logs[0]);
    const std::vector<std::vector<std::array<int, 3>>> saves = {
        {{1, 1, 0}}, {{1, 0, 1}, {2, 1, 0}}, {{3, 1, 1}, {2, 0, 1}}};
    for (const auto& rows : saves) {
        for (std::size_t r = 0; r < rows.size(); ++r) f.show(static_cast<int>(r), rows[r][0], rows[r][1], rows[r][2]);
        Save_QSL_Marks(f.ctx);
        ASSERT_TRUE(f.messages.shown.empty());
        logs.push_back(readFile(f.log()));
    }
    ASSERT_EQ(logs.back(), crlf({qso(1, kStamp, kStamp), qso(2, kStamp, kStamp), qso(3, kStamp, kStamp)}));
    std::filesystem::create_directories(f.path("PelmarBackup"));
    writeFile(f.path("PelmarBackup") / "MixW2_old.bak", "x");
    DelBakFiles_Click(f.ctx);  // the journal is no backup
    EXPECT_FALSE(std::filesystem::exists(f.path("PelmarBackup") / "MixW2_old.bak"));
    ASSERT_TRUE(std::filesystem::exists(journalOf(f)));

    for (std::size_t i = logs.size() - 1; i > 0; --i) {
        SCOPED_TRACE(i);
        // A fresh window each time: the journal alone carries the state.
        RecordingMessageBoxes messages;
        Context next(f.folder.path(), messages, f.clock, f.files);
        next.state.logname = "MixW2.log";
        showUndoState(next);
        EXPECT_TRUE(next.win.UndoLastSave.enabled);
        undoLastSave(next);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(readFile(f.log()), logs[i - 1]);
        EXPECT_EQ(next.win.UndoLastSave.enabled, i > 1);
    }
    f.messages.shown.clear();
    undoLastSave(f.ctx);
    ASSERT_EQ(f.messages.shown.size(), 1u);
    EXPECT_FALSE(f.messages.shown[0].question);
    EXPECT_EQ(f.messages.shown[0].text, "There is no save of this log file to undo.");
    EXPECT_EQ(readFile(f.log()), logs[0]);
}

// What the operator reads when an undo cannot be done as asked: what happened, in the
// undo's own words, what to do, and the system's reason last.
TEST(Undo, MessagesSayWhatHappenedAndWhatToDo) {
    using Texts = std::vector<std::string>;
    struct Case {
        const char* name;
        std::function<void(SaveFixture&)> before;       // after the save, before the undo
        std::function<Texts(const SaveFixture&)> says;  // in the last message, in this order
        bool logUndone;
    };
    const std::vector<Case> cases = {
        {"anotherWindowSaves", [](SaveFixture& f) { f.files.lockedBy = "4242"; },
         [](const SaveFixture&) {
             return Texts{"process 4242", "Nothing was undone; please try Undo Last Save again in a moment."};
         },
         false},
        {"logCannotBeWritten", [](SaveFixture& f) { f.files.failOpenWrite[f.log()] = EACCES; },
         [](const SaveFixture& f) {
             return Texts{"Cannot write the log file", displayPath(f.log()), "Nothing was undone",
                          "try Undo Last Save again", ScriptedFiles::reasonOf(EACCES)};
         },
         false},
        {"journalIsAFolder",
         [](SaveFixture& f) {
             std::filesystem::remove(journalOf(f));
             std::filesystem::create_directory(journalOf(f));
         },
         [](const SaveFixture& f) {
             return Texts{"Cannot read the undo journal", displayPath(journalOf(f)), "It is a folder, not a file",
                          "Move the folder away"};
         },
         false},
        {"undoneNotFlushed", [](SaveFixture& f) { f.files.failSync[journalOf(f)] = EIO; },
         [](const SaveFixture& f) {
             return Texts{"Cannot write the undo journal", displayPath(journalOf(f)), "were taken out",
                          "could not be flushed", ScriptedFiles::reasonOf(EIO)};
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaveFixture f;
        const std::string log = crlf({qso(1), qso(2)});
        f.writeLog(log);
        f.show(0, 2, true, false);
        Save_QSL_Marks(f.ctx);
        ASSERT_TRUE(f.messages.shown.empty());
        c.before(f);
        showUndoState(f.ctx);
        EXPECT_TRUE(f.ctx.win.UndoLastSave.enabled);  // also when the journal cannot be read: it says why
        undoLastSave(f.ctx);
        ASSERT_FALSE(f.messages.shown.empty());
        const std::string& text = f.messages.shown.back().text;
        EXPECT_EQ(text.find("saved"), std::string::npos) << text;
        std::size_t at = 0;
        for (const std::string& part : c.says(f)) {
            const std::size_t found = text.find(part, at);
            EXPECT_NE(found, std::string::npos) << "\"" << part << "\" not in order in:\n" << text;
            if (found != std::string::npos) at = found + part.size();
        }
        EXPECT_EQ(readFile(f.log()) == log, c.logUndone);
    }
}

// A journal whose flush failed holds the record all the same: the save says that it may be
// lost only if the computer stops, and the undo works.
TEST(Undo, SaveWhoseRecordWasNotFlushedIsUndone) {
    SaveFixture f;
    const std::string log = crlf({qso(1), qso(2)});
    f.writeLog(log);
    f.show(0, 2, true, false);
    f.files.failSync[journalOf(f)] = EIO;
    Save_QSL_Marks(f.ctx);
    ASSERT_EQ(f.messages.shown.size(), 1u);
    const std::string& text = f.messages.shown[0].text;
    EXPECT_NE(text.find("noted in the undo journal, but the journal could not be flushed"), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with("\n" + ScriptedFiles::reasonOf(EIO))) << text;
    f.files.failSync.clear();
    f.messages.shown.clear();
    undoLastSave(f.ctx);
    EXPECT_EQ(readFile(f.log()), log);
}

// The record of a save goes into the journal while the save waits for the log's end to stand
// still, before it writes the log over. A save that then fails takes it back, and one that
// starts again on a new log in the old one's place records the save it made there, once.
TEST(Undo, JournalNamesOnlySavesMade) {
    const std::string log = crlf({qso(1), qso(2), qso(3)});
    // Runs `act` once, right after the log's first flush.
    const auto afterLogFlush = [](SaveFixture& f, std::function<void()> act) {
        auto flushed = std::make_shared<bool>(false);
        f.files.before = [&f, flushed, act](Op op, const std::filesystem::path& p) {
            if (op == Op::Sync && p == f.log()) {
                *flushed = true;
            } else if (*flushed && act) {
                act();
                *flushed = false;
                f.files.before = nullptr;
            }
        };
    };
    struct Way {
        const char* name;
        std::function<void(SaveFixture&)> arrange;
        bool saved;
    };
    const std::vector<Way> ways = {
        {"the log cannot be flushed", [](SaveFixture& f) { f.files.failSync[f.log()] = EIO; }, false},
        {"the bytes written are changed before they are read back",
         [&](SaveFixture& f) {
             afterLogFlush(f, [&f] { testing::writeAt(f.log(), std::filesystem::file_size(f.log()) - 5, "X"); });
         },
         false},
        {"a new log in the log's place after its rewrite",
         [&](SaveFixture& f) {
             // The log renamed away and a new one written: Windows renames nothing over a file
             // held open.
             afterLogFlush(f, [&f, log] {
                 std::filesystem::rename(f.log(), f.path("old.log"));
                 writeFile(f.log(), log + qso(4) + "\r\n");
             });
         },
         true},
    };
    // A save made and undone before: what a failed save leaves of the journal.
    const std::string earlier =
        formatSave({1, {2005, 3, 14, 9, 5, 0}, "MixW2.log", {{1, 5, kStamp, qso(1, kStamp)}}, false}) + formatUndone(1);
    for (const Way& w : ways) {
        SCOPED_TRACE(w.name);
        SaveFixture f;
        f.writeLog(log);
        std::filesystem::create_directories(journalOf(f).parent_path());
        writeFile(journalOf(f), earlier);
        f.show(0, 2, true, false);
        w.arrange(f);
        const bool saved = Save_QSL_Marks(f.ctx).saved;
        f.files.before = nullptr;
        f.files.failSync.clear();
        EXPECT_EQ(saved, w.saved) << (f.messages.shown.empty() ? "" : f.messages.shown[0].text);
        EXPECT_GT(f.files.bytesWritten[journalOf(f)], 0u);  // recorded before the log was written over
        if (!w.saved) {
            EXPECT_EQ(readFile(journalOf(f)), earlier);
            continue;
        }
        Journal journal;
        ASSERT_TRUE(readJournal(f.files, journalOf(f), journal, nullptr));
        ASSERT_EQ(journal.saves.size(), 2u);
        ASSERT_EQ(journal.saves[1].stamps.size(), 1u);
        EXPECT_EQ(journal.saves[1].stamps[0].line, 2);
        f.messages.shown.clear();
        undoLastSave(f.ctx);
        EXPECT_EQ(readFile(f.log()), log + qso(4) + "\r\n");
    }
}

// An undo notes itself in the watch after its cut: once however many rounds a host's line
// behind the cut takes, and not at all when bytes there make it stop.
TEST(Undo, JournalNotesOnlyUndosMade) {
    const std::string log = crlf({qso(1), qso(2), qso(3)});
    const std::string line = qso(9) + "\r\n";
    struct Way {
        const char* name;
        std::uint64_t at;  // where, counted from the undone text's end, bytes appear after the cut
        std::string bytes;
        bool undone;
    };
    // A host that sought the end before the cut writes at the old end, 8 bytes further on.
    for (const Way& w : {Way{"a host line behind the cut", 8, line, true},
                         Way{"a byte behind the cut that no host writes there", 5, "Z", false}}) {
        SCOPED_TRACE(w.name);
        SaveFixture f;
        f.writeLog(log);
        f.show(0, 2, true, false);
        ASSERT_TRUE(Save_QSL_Marks(f.ctx).saved);
        bool written = false;
        f.files.before = [&](Op op, const std::filesystem::path& p) {
            if (op == Op::Sync && p == journalOf(f) && !written) {
                testing::writeAt(f.log(), log.size() + w.at, w.bytes);
                written = true;
            }
        };
        undoLastSave(f.ctx);
        f.files.before = nullptr;
        ASSERT_TRUE(written);
        const std::string journal = readFile(journalOf(f));
        std::size_t notes = 0;
        for (std::size_t at = 0; (at = journal.find("undone 1\r\n", at)) != std::string::npos; ++at) ++notes;
        EXPECT_EQ(notes, w.undone ? 1u : 0u) << journal << (f.messages.shown.size() < 2 ? "" : f.messages.shown[1].text)
                                             << ::testing::PrintToString(readFile(f.log()));
        if (w.undone) {
            EXPECT_EQ(readFile(f.log()), log + line);
        } else {
            EXPECT_FALSE(f.messages.shown.empty());
        }
    }
}

// A log put back from a copy older than the save no longer holds its stamps: the question
// says so instead of offering to take them out.
TEST(Undo, StampsGoneAlreadyAreSaidSo) {
    SaveFixture f;
    const std::string log = crlf({qso(1), qso(2)});
    f.writeLog(log);
    f.show(0, 2, true, false);
    Save_QSL_Marks(f.ctx);
    f.writeLog(log);
    undoLastSave(f.ctx);
    ASSERT_EQ(f.messages.shown.size(), 1u);
    const std::string& question = f.messages.shown[0].text;
    EXPECT_EQ(question.find("are taken out"), std::string::npos) << question;
    EXPECT_NE(question.find("no longer in the log file"), std::string::npos) << question;
    EXPECT_NE(question.find("K2"), std::string::npos) << question;
    EXPECT_EQ(readFile(f.log()), log);
    EXPECT_FALSE(f.ctx.win.UndoLastSave.enabled);
}

// Each log has its own journal: another log shows its own undo state.
TEST(Undo, EachLogHasItsOwnJournal) {
    SaveFixture f;
    f.writeLog(crlf({qso(1)}));
    writeFile(f.path("contest.log"), crlf({qso(2)}));
    f.show(0, 1, true, false);
    Save_QSL_Marks(f.ctx);
    EXPECT_TRUE(f.ctx.win.UndoLastSave.enabled);
    f.ctx.state.selname = "contest.log";
    Open_Selected_Log(f.ctx);
    EXPECT_FALSE(f.ctx.win.UndoLastSave.enabled);
    f.ctx.state.selname = "MixW2.log";
    Open_Selected_Log(f.ctx);
    EXPECT_TRUE(f.ctx.win.UndoLastSave.enabled);
}

// A journal cut at any byte reads as its whole records; the next save writes its record
// behind them, over what the crash left of a line.
TEST(UndoJournal, CutAtEveryByteReadsTheWholeRecords) {
    const JournalSave first{1, {2005, 3, 14, 9, 5, 0}, "MixW2.log", {{3, 5, kStamp, qso(3, kStamp)}}, false};
    const JournalSave second{2,
                             {2005, 3, 14, 23, 59, 59},
                             "Gr\xC3\xB6\xC3\x9F"
                             "e % Log.log",
                             {{1, 6, kStamp, "a b;%;\x01\xFF;" + kStamp + ";"}, {7, 5, kStamp, qso(7, kStamp)}},
                             false};
    const std::string text = formatSave(first) + formatSave(second) + formatUndone(2);
    const std::size_t firstEnd = formatSave(first).size(), secondEnd = firstEnd + formatSave(second).size();

    const Journal whole = parseJournal(text);
    ASSERT_EQ(whole.saves.size(), 2u);
    EXPECT_EQ(whole.saves[1].logname, second.logname);
    EXPECT_EQ(whole.saves[1].stamps[0].after, second.stamps[0].after);
    EXPECT_EQ(whole.saves[1].when.second, 59);
    EXPECT_EQ(whole.lastOpen()->number, 1u);

    for (std::size_t n = 0; n <= text.size(); ++n) {
        SCOPED_TRACE(n);
        const Journal j = parseJournal(std::string_view(text).substr(0, n));
        const std::size_t saves = n >= secondEnd ? 2 : n >= firstEnd ? 1 : 0;
        ASSERT_EQ(j.saves.size(), saves);
        if (saves) {
            EXPECT_EQ(j.saves[0].stamps[0].after, first.stamps[0].after);
        }
        EXPECT_EQ(j.saves.size() == 2 && j.saves[1].undone, n == text.size());

        SaveFixture f;
        std::filesystem::create_directories(journalOf(f).parent_path());
        writeFile(journalOf(f), text.substr(0, n));
        std::string reason;
        ASSERT_EQ(recordSave(f.files, f.folder.path(), "MixW2.log", {}, {{9, 6, kStamp, qso(9, "", kStamp)}}, &reason),
                  JournalWrite::Written)
            << reason;
        Journal after;
        ASSERT_TRUE(readJournal(f.files, journalOf(f), after, &reason));
        ASSERT_EQ(after.saves.size(), saves + 1);
        EXPECT_EQ(after.saves.back().stamps[0].line, 9);
        EXPECT_GT(after.saves.back().number, saves);
    }
}

// A record whose lines do not add up is no record: a changed byte, a stamp line lost.
TEST(UndoJournal, DamagedRecordsAreNoSaves) {
    const JournalSave save{4,
                           {2005, 3, 14, 9, 5, 0},
                           "MixW2.log",
                           {{3, 5, kStamp, qso(3, kStamp)}, {5, 6, kStamp, qso(5, "", kStamp)}},
                           false};
    const std::string text = formatSave(save);
    const std::string stampLine = text.substr(text.find("stamp 4 5"), text.find("saved") - text.find("stamp 4 5"));
    for (const std::string& damaged : {std::string(text).replace(text.find("K3"), 2, "K4"),
                                       std::string(text).erase(text.find(stampLine), stampLine.size()),
                                       std::string(text).replace(text.find("stamp 4 3 5"), 11, "stamp 4 3 7"),
                                       std::string(text).replace(0, 6, "save 5")}) {
        SCOPED_TRACE(damaged);
        EXPECT_TRUE(parseJournal(damaged).saves.empty());
    }
}

// A journal of `saves` records of one stamp each on line 2 of the log, the ones chosen taken
// back, as years of saves leave it.
std::string manySaves(std::uint64_t saves, const std::function<bool(std::uint64_t)>& undone) {
    std::string text;
    for (std::uint64_t n = 1; n <= saves; ++n) {
        text += formatSave({n, {2005, 3, 14, 9, 5, 0}, "MixW2.log", {{2, 5, kStamp, qso(2, kStamp)}}, false});
        if (undone(n)) text += formatUndone(n);
    }
    return text;
}

// A journal grown past a few MB is written anew with its last saves when the next save is
// recorded: Undo reaches them as before, their numbers and their "undone" kept, and a stop at
// any moment of the compaction leaves the old journal or the new one, never a part.
TEST(UndoJournal, CompactedToItsLastSaves) {
    constexpr std::uint64_t kSaves = 30000;
    const std::string big = manySaves(kSaves, [](std::uint64_t n) { return n % 3 == 0; });
    ASSERT_GT(big.size(), std::size_t{4} << 20);
    const JournalStamp next{2, 6, kStamp, qso(2, "", kStamp)};
    {
        SaveFixture f;
        std::filesystem::create_directories(journalOf(f).parent_path());
        writeFile(journalOf(f), big);
        std::string reason;
        ASSERT_EQ(recordSave(f.files, f.folder.path(), "MixW2.log", {}, {next}, &reason), JournalWrite::Written)
            << reason;
        Journal after;
        ASSERT_TRUE(readJournal(f.files, journalOf(f), after, &reason));
        ASSERT_EQ(after.saves.size(), kKeptSaves + 1);
        EXPECT_EQ(after.saves.front().number, kSaves - kKeptSaves + 1);
        EXPECT_EQ(after.saves.back().number, kSaves + 1);
        for (const JournalSave& save : after.saves)
            EXPECT_EQ(save.undone, save.number % 3 == 0 && save.number <= kSaves);
        EXPECT_LT(std::filesystem::file_size(journalOf(f)), big.size() / 10);
        EXPECT_FALSE(std::filesystem::exists(journalOf(f).string() + ".new"));
    }
    for (int k = 0; k < 12; ++k) {
        SCOPED_TRACE("stopped before change " + std::to_string(k));
        SaveFixture f;
        std::filesystem::create_directories(journalOf(f).parent_path());
        writeFile(journalOf(f), big);
        f.files.dropFrom = k;
        std::string reason;
        recordSave(f.files, f.folder.path(), "MixW2.log", {}, {next}, &reason);
        Journal after;
        ASSERT_TRUE(readJournal(f.files, journalOf(f), after, &reason));
        EXPECT_TRUE(after.saves.size() == kSaves || after.saves.size() == kKeptSaves + 1) << after.saves.size();
        EXPECT_EQ(after.saves.back().number, after.saves.size() == kSaves ? kSaves : kSaves + 1);
    }
}

// The end of a journal is read first; Undo finds a save not taken back further up when every
// save of the end was taken back, and the next save its number.
TEST(UndoJournal, LastOpenSaveFoundBehindManyTakenBack) {
    SaveFixture f;
    std::filesystem::create_directories(journalOf(f).parent_path());
    writeFile(journalOf(f), manySaves(3000, [](std::uint64_t n) { return n != 7; }));
    Journal end;
    std::string reason;
    ASSERT_TRUE(readJournalEnd(f.files, journalOf(f), end, &reason));
    ASSERT_NE(end.lastOpen(), nullptr);
    EXPECT_EQ(end.lastOpen()->number, 7u);
    EXPECT_EQ(end.lastNumber, 3000u);
    ASSERT_TRUE(readJournalEnd(f.files, journalOf(f), end, &reason, false));
    EXPECT_EQ(end.lastNumber, 3000u);
    EXPECT_LT(end.saves.size(), 3000u);  // the end alone
}

bool isChange(Op op) { return op != Op::OpenRead && op != Op::Status; }

// A saved log for the kill test: three stamped rows among 36 lines, one with a CR alone, and
// a host line appended after the save.
struct UndoScene {
    std::string saved, journal, undone;

    explicit UndoScene(SaveFixture& f) {
        std::vector<std::string> lines;
        for (int i = 1; i <= 36; ++i) lines.push_back(qso(i));
        std::string log = crlf(lines);
        log.erase(log.find("\r\n", log.find("K20;")) + 1, 1);
        f.writeLog(log);
        f.show(0, 3, true, false);
        f.show(1, 30, false, true);
        f.show(2, 31, true, true);
        Save_QSL_Marks(f.ctx);
        EXPECT_TRUE(f.messages.shown.empty());
        saved = readFile(f.log()) + qso(99) + "\r\n";
        journal = readFile(journalOf(f));
        undone = withoutStamps(saved);
    }

    void reset(SaveFixture& f) const {
        f.writeLog(saved);
        writeFile(journalOf(f), journal);
        std::filesystem::remove(f.temp());
        std::filesystem::remove(f.marker());
    }
};

void scripted(ScriptedFiles& files) {
    files.piece = 12;
    files.realSync = false;  // a killed process loses nothing the system has taken
}

// In the child process of a kill test: the undo in the folder the part names, killed
// before the change of the disk the part counts.
[[noreturn]] void undoKilledInChild(const std::string& part) {
    const int n = std::stoi(part.substr(0, part.find(' ')));
    SaveFixture f(pathOfName(part.substr(part.find(' ') + 1)));
    scripted(f.files);
    f.files.before = [&](Op op, const std::filesystem::path&) {
        if (isChange(op) && f.files.changes == n) testing::killThisProcess();
    };
    undoLastSave(f.ctx);
    testing::exitChild(0);
}

// Killed before any change to the disk, an undo leaves a log that the next start finds, or
// makes, exactly saved or exactly undone; the command then finishes the undo and closes it.
TEST(Undo, KilledAtAnyMomentEndsSavedOrUndone) {
    if (auto part = testing::childPart()) undoKilledInChild(*part);
    SaveFixture f;
    const UndoScene scene(f);
    scene.reset(f);
    scripted(f.files);
    const int before = f.files.changes;
    undoLastSave(f.ctx);
    ASSERT_EQ(readFile(f.log()), scene.undone);
    const int moments = f.files.changes - before;
    ASSERT_GE(moments, 100);

    // Each kill twice: the next start alone, and with the host appending a line before it,
    // which must end up behind the saved or the undone text.
    const std::string line = qso(100) + "\r\n";
    for (const std::string& host : {std::string(), line}) {
        SCOPED_TRACE(host.empty() ? "no host" : "host appends before the restart");
        int savedSeen = 0, undoneSeen = 0;
        for (int k = 0; k <= moments; ++k) {
            SCOPED_TRACE("killed before change " + std::to_string(k));
            scene.reset(f);
            testing::ChildProcess child(std::to_string(k) + " " + nameOfPath(f.folder.path()));
            ASSERT_EQ(child.wait().killed, k < moments);
            append(f.log(), host);

            RecordingMessageBoxes messages;
            ScriptedFiles files;
            Context next(f.folder.path(), messages, f.clock, files);
            next.state.logname = "MixW2.log";
            finishInterruptedSave(next);
            EXPECT_TRUE(messages.shown.empty()) << messages.shown[0].text;
            const std::string now = readFile(f.log());
            ASSERT_TRUE(now == scene.saved + host || now == scene.undone + host);
            EXPECT_FALSE(f.marked());
            if (now == scene.saved + host) {
                EXPECT_EQ(undoneSeen, 0) << "saved again after undone";
                ++savedSeen;
            } else {
                ++undoneSeen;
            }
            showUndoState(next);
            if (next.win.UndoLastSave.enabled) undoLastSave(next);
            EXPECT_EQ(readFile(f.log()), scene.undone + host);
            EXPECT_FALSE(next.win.UndoLastSave.enabled);
        }
        EXPECT_GT(savedSeen, 0);
        EXPECT_GT(undoneSeen, 0);
    }
}

// The QSO of line 33 as the host edits it: another mode, one byte longer.
std::string editedQso(std::string text) {
    const std::size_t at = text.find("DL0AA;K33;");
    if (at == std::string::npos) return text;
    return text.replace(text.find(";CW;", at), 4, ";SSB;");
}

// Killed at any moment, then the host edits a QSO behind the first changed line, in place or
// by a new file renamed over the log, before the next start: the edit is kept, the undo
// finished around it or the log left as the host left it, with a message that says so and
// names any zeros of the undo that stand in it.
TEST(Undo, HostEditBehindTheFirstChangeIsKept) {
    if (auto part = testing::childPart()) undoKilledInChild(*part);
    SaveFixture f;
    const UndoScene scene(f);
    scene.reset(f);
    scripted(f.files);
    const int before = f.files.changes;
    undoLastSave(f.ctx);
    const int moments = f.files.changes - before;
    for (bool renamed : {false, true}) {
        int finished = 0;
        for (int k = 0; k < moments; k += 3) {
            SCOPED_TRACE(std::string(renamed ? "renamed over" : "in place") + ", killed before change " +
                         std::to_string(k));
            scene.reset(f);
            testing::ChildProcess child(std::to_string(k) + " " + nameOfPath(f.folder.path()));
            ASSERT_TRUE(child.wait().killed);
            const std::string edited = editedQso(readFile(f.log()));
            if (renamed) {
                writeFile(f.path("MixW2.tmp"), edited);
                std::filesystem::rename(f.path("MixW2.tmp"), f.log());
            } else {
                const std::size_t from = edited.find("DL0AA;K33;");
                std::fstream out(f.log(), std::ios::binary | std::ios::in | std::ios::out);
                out.seekp(static_cast<std::streamoff>(from));
                out.write(edited.data() + from, static_cast<std::streamsize>(edited.size() - from));
            }

            RecordingMessageBoxes messages;
            ScriptedFiles files;
            Context next(f.folder.path(), messages, f.clock, files);
            next.state.logname = "MixW2.log";
            finishInterruptedSave(next);
            const std::string now = readFile(f.log());
            if (messages.shown.empty()) {
                EXPECT_TRUE(now == editedQso(scene.saved) || now == editedQso(scene.undone)) << now;
                ++finished;
                continue;
            }
            // As the host left it, but for zeros of the save that nothing followed.
            EXPECT_EQ(now, edited.substr(0, edited.find_last_not_of('\0') + 1));
            const std::string& text = messages.shown[0].text;
            EXPECT_NE(text.find("was changed after the save stopped"), std::string::npos) << text;
            const std::size_t zero = now.find('\0');
            if (zero != std::string::npos) {
                EXPECT_NE(text.find("zero bytes"), std::string::npos) << text;
                EXPECT_NE(text.find(std::to_string(zero)), std::string::npos) << text;
            }
        }
        EXPECT_GT(finished, 0);
    }
}

}  // namespace
}  // namespace pelmar
