#include <gtest/gtest.h>

#include <fstream>

#include "SaveFixture.h"
#include "logfiles/engine/SaveEngine.h"
#include "logfiles/engine/SaveMarker.h"
#include "logfiles/engine/ShorteningSave.h"

namespace pelmar {
namespace {

using testing::crlf;
using testing::readFile;
using testing::SaveFixture;
using testing::ScriptedFiles;
using testing::writeAt;
using Op = ScriptedFiles::Op;

const std::string kStamped = crlf({"A;Q1;d;a;20240102;;", "B;Q2;d;a;20240102;20240102;", "C;Q3;d;a;;;"});
const std::vector<LineEdit> kTakeBack = {{1, "A;Q1;d;a;20240102;;", "A;Q1;d;a;;;"},
                                         {2, "B;Q2;d;a;20240102;20240102;", "B;Q2;d;a;;;"}};
const std::string kTakenBack = crlf({"A;Q1;d;a;;;", "B;Q2;d;a;;;", "C;Q3;d;a;;;"});

TEST(ShorterSave, TakesStampsBackAndCutsTheEnd) {
    SaveFixture f;
    f.writeLog(kStamped);
    const SaveResult r = rewriteLines(f.files, f.folder.path(), "MixW2.log", kTakeBack, LineEnds::Kept);
    EXPECT_EQ(r.outcome, SaveOutcome::Saved) << static_cast<int>(r.failure.what);
    EXPECT_EQ(readFile(f.log()), kTakenBack);
    EXPECT_FALSE(f.marked());
}

TEST(ShorterSave, HostAppendsAtEveryMoment) {
    const std::string line = "H;Q7;d;a;;;\r\n";
    SaveFixture dry;
    dry.writeLog(kStamped);
    int ops = 0;
    dry.files.piece = 5;
    dry.files.before = [&](Op, const std::filesystem::path&) { ++ops; };
    rewriteLines(dry.files, dry.folder.path(), "MixW2.log", kTakeBack, LineEnds::Kept);
    for (int k = 0; k < ops + 3; ++k) {
        SCOPED_TRACE(k);
        SaveFixture f;
        f.writeLog(kStamped);
        int n = 0;
        bool appended = false, beforeTheCut = false;
        f.files.piece = 5;
        f.files.before = [&](Op op, const std::filesystem::path& path) {
            if (n++ == k) {
                appended = true;
                beforeTheCut = op == Op::Truncate && path == f.log();
                std::ofstream(f.log(), std::ios::binary | std::ios::app) << line;
            }
        };
        const SaveResult r = rewriteLines(f.files, f.folder.path(), "MixW2.log", kTakeBack, LineEnds::Kept);
        EXPECT_EQ(r.outcome, SaveOutcome::Saved) << static_cast<int>(r.failure.what);
        // A line appended right before the cut goes with the zeros: the one window left open.
        const bool kept = appended && !beforeTheCut;
        EXPECT_EQ(readFile(f.log()), kTakenBack + (kept ? line : ""));
    }
}

// A logging program that appends by seeking to the end and writing there, as Wine's do. One
// that sought the end before the cut writes behind it, past a hole: its line is carried down
// and no zero stays. One that never pauses has the undo taken back after some rounds, every
// line of it kept and no zero left, and the message says so.
TEST(ShorterSave, HostThatSeeksThenWrites) {
    const std::string line = "H;Q7;d;a;;;\r\n";
    struct Case {
        const char* name;
        int linesAfterTheCut;  // written at the end found before the cut; -1: one at every write
        bool undone;
    };
    for (const Case& c :
         {Case{"soughtBeforeTheCut", 1, true}, Case{"twiceBeforeTheCut", 2, true}, Case{"neverPauses", -1, false}}) {
        SCOPED_TRACE(c.name);
        SaveFixture f;
        f.writeLog(kStamped);
        std::string written;
        int left = c.linesAfterTheCut;
        std::uint64_t soughtTo = 0;
        f.files.before = [&](Op op, const std::filesystem::path& p) {
            if (op == Op::Truncate && p == f.log()) soughtTo = std::filesystem::file_size(f.log());
        };
        f.files.after = [&](Op op, const std::filesystem::path& p) {
            if (p != f.log() || left == 0) return;
            if (op == Op::Truncate && left > 0) {
                writeAt(f.log(), soughtTo, line);
                written += line;
                --left;
            } else if (left < 0 && op == Op::Write) {
                writeAt(f.log(), std::filesystem::file_size(f.log()), line);
                written += line;
            }
        };
        const SaveResult r = rewriteLines(f.files, f.folder.path(), "MixW2.log", kTakeBack, LineEnds::Kept);
        const std::string now = readFile(f.log());
        EXPECT_EQ(now.find('\0'), std::string::npos) << ::testing::PrintToString(now);
        EXPECT_FALSE(f.marked());
        if (c.undone) {
            EXPECT_EQ(r.outcome, SaveOutcome::Saved) << static_cast<int>(r.failure.what);
            EXPECT_EQ(now, kTakenBack + written);
        } else {
            EXPECT_EQ(r.outcome, SaveOutcome::LeftAsItWas);
            EXPECT_EQ(r.failure.what, SaveProblem::HostKeptAppending);
            EXPECT_EQ(now, kStamped + written);
        }
    }
}

// The undo that a host which never pauses has taken back, stopped after any number of its
// changes to the disk: the next start, with the host gone quiet, leaves the old or the new
// text followed by every line the host wrote, and no zero.
TEST(ShorterSave, TakingBackStoppedAnywhereIsFinished) {
    // A few rounds of the chase before the taking back, as on a system whose rounds are slow.
    struct Limits {
        Limits() { saving::chaseLimits().rounds = 20; }
        ~Limits() { saving::chaseLimits() = {}; }
    } limits;
    const std::string line = "H;Q7;d;a;;;\r\n";
    auto run = [&](SaveFixture& f, int dropFrom) {
        f.writeLog(kStamped);
        std::filesystem::remove(f.marker());
        std::filesystem::remove(f.temp());
        f.files.dropFrom = dropFrom;
        f.files.realSync = false;
        f.files.after = [&](Op op, const std::filesystem::path& p) {
            if (p == f.log() && op == Op::Write) writeAt(f.log(), std::filesystem::file_size(f.log()), line);
        };
        f.files.before = [&](Op op, const std::filesystem::path& p) {
            // With the disk's changes dropped the host still writes, at every look.
            if (f.files.dropFrom >= 0 && f.files.changes >= f.files.dropFrom && op == Op::Status && p == f.log()) {
                writeAt(f.log(), std::filesystem::file_size(f.log()), line);
            }
        };
        rewriteLines(f.files, f.folder.path(), "MixW2.log", kTakeBack, LineEnds::Kept);
        f.files.before = nullptr;
        f.files.after = nullptr;
    };
    SaveFixture dry;
    run(dry, -1);
    const int changes = dry.files.changes;
    ASSERT_GT(changes, 100);
    // Every change of the taking back, which comes last, and some of the rounds before it.
    for (int k = 0; k < changes; k += k < changes - 60 ? 11 : 1) {
        SCOPED_TRACE("stopped before change " + std::to_string(k));
        SaveFixture f;
        run(f, k);
        const std::string left = readFile(f.log());
        ScriptedFiles quiet;
        const RecoveryResult r = finishPendingSave(quiet, f.folder.path());
        EXPECT_NE(r.outcome, Recovery::Unfinished) << static_cast<int>(r.failure.what);
        const std::string now = readFile(f.log());
        EXPECT_EQ(now.find('\0'), std::string::npos) << ::testing::PrintToString(now);
        EXPECT_FALSE(f.marked());
        const std::string host =
            now.substr(std::min(now.size(), now.starts_with(kStamped) ? kStamped.size() : kTakenBack.size()));
        EXPECT_TRUE(now == kStamped + host || now == kTakenBack + host) << ::testing::PrintToString(now);
        std::string lines;
        while (lines.size() < host.size()) lines += line;
        EXPECT_EQ(host, lines);
    }
}

}  // namespace
}  // namespace pelmar
