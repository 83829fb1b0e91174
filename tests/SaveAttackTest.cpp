#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>

#include "SaveFixture.h"
#include "logfiles/Save.h"
#include "logfiles/Undo.h"
#include "logfiles/engine/SaveEngine.h"

// The save and the undo where the protocol's assumptions are broken on purpose: a logging
// program that writes bytes its lines never hold, a log swapped between Pelmar's opens of
// it, the order of the writes within the log, and the lock of the folder's saves.

namespace pelmar {
namespace {

using testing::crlf;
using testing::kStamp;
using testing::readFile;
using testing::SaveFixture;
using testing::ScriptedFiles;
using testing::writeAt;
using testing::writeFile;
using Op = ScriptedFiles::Op;

const std::string kOld = crlf({"A;Q1;d;a;;;", "B;Q2;d;a;;;", "C;Q3;d;a;;;"});
const std::string kNew = crlf({"A;Q1;d;a;;;", "B;Q2;d;a;" + kStamp + ";;", "C;Q3;d;a;;;"});
const std::vector<LineEdit> kStampLine2 = {{2, "B;Q2;d;a;;;", "B;Q2;d;a;" + kStamp + ";;"}};
const std::vector<LineEdit> kTakeBack = {{2, "B;Q2;d;a;" + kStamp + ";;", "B;Q2;d;a;;;"}};

void append(const std::filesystem::path& log, const std::string& text) {
    std::ofstream(log, std::ios::binary | std::ios::app) << text;
}

// A logging program that seeks to the log's end before the save reserves its room there and
// writes after the save has found its zeros: its line lands over them. The save looks at its
// zeros again once the log's end has stood still, and carries the line down instead of
// writing its text over it. (A line written in the instant between that look and the
// rewrite is written over; nothing but a host that appends in one step closes that.)
TEST(SaveAttack, SeekingHostWritingOverTheReservationKeepsItsLine) {
    const std::string line = "DL0AA;SEEK477;200503141500;599;;;7074000;;;FT8;\r\n";
    // It writes as the save opens temp.dat to rewrite from it, right after it found its zeros.
    SaveFixture f;
    f.writeLog(kOld);
    std::uint64_t sought = 0;
    bool written = false;
    f.files.before = [&](Op what, const std::filesystem::path& p) {
        if (sought > 0 && !written && what == Op::OpenRead && p == f.temp()) {
            writeAt(f.log(), sought, line);
            written = true;
        }
        if (sought == 0 && what == Op::Write && p == f.log()) sought = std::filesystem::file_size(f.log());
    };
    const SaveResult r = rewriteLines(f.files, f.folder.path(), "MixW2.log", kStampLine2, LineEnds::CrLf);
    f.files.before = nullptr;
    ASSERT_TRUE(written);
    EXPECT_EQ(r.outcome, SaveOutcome::Saved) << static_cast<int>(r.failure.what);
    EXPECT_EQ(readFile(f.log()), kNew + line) << ::testing::PrintToString(readFile(f.log()));
}

// A logging program that writes zero bytes, which the protocol takes for its own, at any
// moment of a save or an undo: the rewrite reports what it cannot account for, and a
// rewrite that says it saved left exactly the new text followed by that line, but for a
// line written in the instant before an undo's cut, which the cut takes with it as it takes
// any line then.
TEST(SaveAttack, HostLineWithZeroBytesIsNeverASilentSuccess) {
    const std::string line = std::string("H;Q9;\0\0\0;x", 10) + "\r\n";
    struct Way {
        const char* name;
        std::string before, after;
        std::vector<LineEdit> edits;
        LineEnds ends;
    };
    for (const Way& w :
         {Way{"save", kOld, kNew, kStampLine2, LineEnds::CrLf}, Way{"undo", kNew, kOld, kTakeBack, LineEnds::Kept}}) {
        SaveFixture dry;
        dry.writeLog(w.before);
        int ops = 0;
        dry.files.before = [&](Op, const std::filesystem::path&) { ++ops; };
        rewriteLines(dry.files, dry.folder.path(), "MixW2.log", w.edits, w.ends);
        int saved = 0;
        for (int k = 0; k < ops; ++k) {
            SCOPED_TRACE(std::string(w.name) + ", the line written before step " + std::to_string(k));
            SaveFixture f;
            f.writeLog(w.before);
            int n = 0;
            bool beforeTheCut = false;
            f.files.before = [&](Op op, const std::filesystem::path& path) {
                if (n++ != k) return;
                append(f.log(), line);
                beforeTheCut = op == Op::Truncate && path == f.log();
            };
            const SaveResult r = rewriteLines(f.files, f.folder.path(), "MixW2.log", w.edits, w.ends);
            f.files.before = nullptr;
            if (r.outcome == SaveOutcome::Saved) {
                EXPECT_EQ(readFile(f.log()), w.after + (beforeTheCut ? "" : line));
                ++saved;
            } else {
                EXPECT_NE(r.failure.what, SaveProblem::None);
                EXPECT_FALSE(saveResultText(f.ctx, r).empty());
            }
        }
        EXPECT_GT(saved, 0) << w.name;
    }
}

// Another file in the log's place, or none, between Pelmar's opens of the log to read, to
// write and to append: the save goes on with the file that stands there, or says that the
// log cannot be written; it never creates the log and never writes into the file it read.
TEST(SaveAttack, LogSwappedBetweenTheOpens) {
    struct Case {
        const char* name;
        int open;       // before the first or the second open of the log for writing
        bool replaced;  // a new file with a line more; otherwise the log is removed
    };
    const std::string line = "H;Q7;d;a;;;\r\n";
    for (const Case& c : {Case{"removedBeforeTheWrite", 1, false}, Case{"removedBeforeTheAppend", 2, false},
                          Case{"replacedBeforeTheWrite", 1, true}, Case{"replacedBeforeTheAppend", 2, true}}) {
        SCOPED_TRACE(c.name);
        SaveFixture f;
        f.writeLog(kOld);
        std::filesystem::path read = f.path("MixW2.read");
        int opens = 0;
        f.files.before = [&](Op op, const std::filesystem::path& p) {
            if (op != Op::OpenWrite || p != f.log() || ++opens != c.open) return;
            std::filesystem::rename(f.log(), read);  // the file read, now under another name
            if (c.replaced) writeFile(f.log(), kOld + line);
        };
        const SaveResult r = rewriteLines(f.files, f.folder.path(), "MixW2.log", kStampLine2, LineEnds::CrLf);
        EXPECT_EQ(readFile(read), kOld);
        if (c.replaced) {
            EXPECT_EQ(r.outcome, SaveOutcome::Saved) << static_cast<int>(r.failure.what);
            EXPECT_EQ(readFile(f.log()), kNew + line);
        } else {
            EXPECT_NE(r.outcome, SaveOutcome::Saved);
            EXPECT_EQ(r.failure.what, SaveProblem::CannotWriteLog);
            EXPECT_FALSE(std::filesystem::exists(f.log()));
        }
        EXPECT_FALSE(f.marked());
    }
}

// Within the log, the order a crash relies on: a growing save appends the room it needs,
// writes the new text beyond the old end, then the part before it; a shortening one writes
// the zeros over the freed bytes before the new text. The log is flushed before the marker
// goes.
TEST(SaveAttack, WritesWithinTheLogInTheirOrder) {
    using Written = ScriptedFiles::Written;
    auto logWrites = [](const SaveFixture& f) {
        std::vector<Written> w;
        for (const Written& x : f.files.writes) {
            if (x.path == f.log()) w.push_back(x);
        }
        return w;
    };
    const std::uint64_t firstChange = 13, s0 = kOld.size(), s1 = kNew.size();
    {
        SCOPED_TRACE("growing");
        SaveFixture f;
        f.writeLog(kOld);
        f.files.piece = 3;
        ASSERT_EQ(rewriteLines(f.files, f.folder.path(), "MixW2.log", kStampLine2, LineEnds::CrLf).outcome,
                  SaveOutcome::Saved);
        const std::vector<Written> w = logWrites(f);
        ASSERT_FALSE(w.empty());
        std::size_t i = 0;
        for (std::uint64_t appended = 0; appended < s1 - s0; appended += w[i++].size) {
            ASSERT_LT(i, w.size());
            EXPECT_EQ(w[i].at, s0 + appended) << "the room, appended first";
        }
        for (std::uint64_t beyond = s0; beyond < s1; beyond += w[i++].size) {
            ASSERT_LT(i, w.size());
            EXPECT_EQ(w[i].at, beyond) << "then the new text beyond the old end";
        }
        for (std::uint64_t at = firstChange; at < s0; at += w[i++].size) {
            ASSERT_LT(i, w.size());
            EXPECT_EQ(w[i].at, at) << "then the part before it";
        }
        EXPECT_EQ(i, w.size());
        EXPECT_EQ(readFile(f.log()), kNew);
    }
    {
        SCOPED_TRACE("shortening");
        SaveFixture f;
        f.writeLog(kNew);
        f.files.piece = 3;
        ASSERT_EQ(rewriteLines(f.files, f.folder.path(), "MixW2.log", kTakeBack, LineEnds::Kept).outcome,
                  SaveOutcome::Saved);
        const std::vector<Written> w = logWrites(f);
        std::size_t i = 0;
        for (std::uint64_t at = s0; at < s1; at += w[i++].size) {
            ASSERT_LT(i, w.size());
            EXPECT_EQ(w[i].at, at) << "the zeros over the freed bytes first";
        }
        for (std::uint64_t at = firstChange; at < s0; at += w[i++].size) {
            ASSERT_LT(i, w.size());
            EXPECT_EQ(w[i].at, at) << "then the new text";
        }
        EXPECT_EQ(i, w.size());
        EXPECT_EQ(readFile(f.log()), kOld);
    }
}

// The lock of the folder's saves is one per folder also within one process: a second window
// of the same program waits for it like another program's. And it is free whenever a message
// box of a save or an undo is open, so that another window can save meanwhile.
TEST(SaveAttack, LockTakenOnceAndFreeWhileABoxIsOpen) {
    {
        SaveFixture f;
        const SaveLock first = lockSaves(f.files, f.folder.path());
        ASSERT_TRUE(first.held);
        const auto start = std::chrono::steady_clock::now();
        const SaveLock second = lockSaves(f.files, f.folder.path());
        EXPECT_FALSE(second.held);
        EXPECT_EQ(second.failure.what, SaveProblem::SaveBusy);
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    }
    struct Case {
        const char* name;
        std::function<void(SaveFixture&)> act;
    };
    const std::vector<Case> cases = {
        {"saveRefused",
         [](SaveFixture& f) {
             f.show(0, 2, true, false);
             f.ctx.win.qsoline[0] = "not the line";
             Save_QSL_Marks(f.ctx);
         }},
        {"saveFailed",
         [](SaveFixture& f) {
             f.show(0, 2, true, false);
             f.files.failOpenWrite[f.temp()] = EACCES;
             Save_QSL_Marks(f.ctx);
         }},
        {"journalNotWritten",
         [](SaveFixture& f) {
             f.show(0, 2, true, false);
             std::filesystem::create_directories(f.path("PelmarBackup"));
             f.files.failOpenWrite[journalPath(f.folder.path(), "MixW2.log")] = EACCES;
             Save_QSL_Marks(f.ctx);
         }},
        {"undoAskedAndFailed",
         [](SaveFixture& f) {
             f.show(0, 2, true, false);
             Save_QSL_Marks(f.ctx);
             f.files.failOpenWrite[f.temp()] = EACCES;
             undoLastSave(f.ctx);
         }},
        {"undoAskedAndDone",
         [](SaveFixture& f) {
             f.show(0, 2, true, false);
             Save_QSL_Marks(f.ctx);
             undoLastSave(f.ctx);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaveFixture f;
        f.writeLog(kOld);
        int boxes = 0;
        f.messages.onShow = [&] {
            ++boxes;
            Files other;  // another window of this process
            EXPECT_TRUE(other.lock(f.path("temp.dat.lock"), std::chrono::milliseconds(0), nullptr).lock)
                << f.messages.shown.back().text;
        };
        c.act(f);
        EXPECT_GT(boxes, 0);
    }
}

}  // namespace
}  // namespace pelmar
