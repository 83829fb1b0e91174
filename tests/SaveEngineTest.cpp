/*
 * Runs the save engine directly on a fixture's folder, with no window or message box involved, and
 * checks the result it returns. The first test takes one two-line log and one stamp through a
 * table of faults: each row breaks the disk, the log or the folder's state, then names the
 * outcome, problem, path and system reason expected. The further a save gets before it fails, the
 * more the outcome shifts, from Stopped through LeftAsItWas to Pending. The second test is the
 * undisturbed save, down to the marker being gone.
 */
#include <gtest/gtest.h>

#include "SaveFixture.h"
#include "logfiles/engine/SaveEngine.h"
#include "logfiles/engine/SaveMarker.h"

namespace pelmar {
namespace {

using testing::crlf;
using testing::kStamp;
using testing::readFile;
using testing::SaveFixture;
using testing::ScriptedFiles;
using testing::writeFile;

// The engine says what happened and leaves the telling to its caller: the outcome decides
// whether the operator hears that the log is as it was or that the next start finishes it.
TEST(SaveEngine, ResultNamesTheOutcomeTheFileAndTheReason) {
    struct Case {
        const char* name;
        // Runs after the log is written and just before the save, so a row can replace the log as
        // well as script a disk failure.
        std::function<void(SaveFixture&)> inject;
        SaveOutcome outcome;
        SaveProblem what;
        const char* file;
        int error;  // 0: no system reason
    };
    const std::vector<Case> cases = {
        {"logUnreadableStops", [](SaveFixture& f) { f.files.failOpenRead[f.log()] = EACCES; }, SaveOutcome::Stopped,
         SaveProblem::CannotReadLog, "MixW2.log", EACCES},
        {"tempUnwritableStops",
         [](SaveFixture& f) {
             f.files.failWrite[f.temp()] = {4, ENOSPC};
         },
         SaveOutcome::Stopped, SaveProblem::CannotWriteFile, "temp.dat", ENOSPC},
        {"markerUnflushedLeavesTheLog", [](SaveFixture& f) { f.files.failSync[f.temp()] = EIO; },
         SaveOutcome::LeftAsItWas, SaveProblem::CannotWriteFile, "temp.dat", EIO},
        {"markerUnwritableLeavesTheLog",
         [](SaveFixture& f) {
             // A larger allowance than the 4 above lets the save get further before the same file
             // fails, hence LeftAsItWas instead of Stopped.
             f.files.failWrite[f.temp()] = {100, EROFS};
         },
         SaveOutcome::LeftAsItWas, SaveProblem::CannotWriteFile, "temp.dat", EROFS},
        {"logNotOpenedLeavesTheLog", [](SaveFixture& f) { f.files.failOpenWrite[f.log()] = EACCES; },
         SaveOutcome::LeftAsItWas, SaveProblem::CannotWriteLog, "MixW2.log", EACCES},
        {"growthFailureCutBackLeavesTheLog",
         [](SaveFixture& f) {
             // The stamp grows the log from 26 to 34 bytes; failing after 3 of those 8 leaves a
             // partial extension that has to be cut off again.
             f.files.failWrite[f.log()] = {3, ENOSPC};
         },
         SaveOutcome::LeftAsItWas, SaveProblem::CannotWriteLog, "MixW2.log", ENOSPC},
        {"rewriteFailureIsPending",
         [](SaveFixture& f) {
             // 8 bytes of room plus 2: the growth succeeds and the failure falls inside the new
             // text, when the log can no longer simply be cut back.
             f.files.failWrite[f.log()] = {kStamp.size() + 2, EIO};
         },
         SaveOutcome::Pending, SaveProblem::CannotWriteLog, "MixW2.log", EIO},
        {"lineChangedStops",
         [](SaveFixture& f) {
             f.writeLog(crlf({"A;Q1;d;a;;;", "B;Q9;d;a;;;"}));
         },
         SaveOutcome::Stopped, SaveProblem::LineChanged, "MixW2.log", 0},
        {"unfinishedSaveBlocks",
         [](SaveFixture& f) {
             writeFile(f.temp(), "other");
             SaveMarker m;
             m.logname = "MixW2.log";
             // Both sizes match the five bytes of "other", so the length alone does not show that
             // temp.dat is not the save's.
             m.oldSize = m.newSize = 5;
             writeFile(f.marker(), formatMarker(m));
         },
         SaveOutcome::Blocked, SaveProblem::TempNotTheSave, "temp.dat", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SaveFixture f;
        const std::string log = crlf({"A;Q1;d;a;;;", "B;Q2;d;a;;;"});
        f.writeLog(log);
        const std::vector<LogEdit> edits = {{2, "B;Q2;d;a;;;", true, false}};
        c.inject(f);
        const SaveResult r = saveEdits(f.files, f.folder.path(), "MixW2.log", edits, kStamp);
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.failure.what, c.what);
        EXPECT_EQ(r.failure.path, f.path(c.file));
        EXPECT_EQ(r.failure.reason, c.error ? ScriptedFiles::reasonOf(c.error) : "");
        EXPECT_EQ(r.failure.line, c.what == SaveProblem::LineChanged ? 2 : 0);
        EXPECT_TRUE(f.messages.shown.empty());
    }
}

TEST(SaveEngine, SavesWithoutAWindow) {
    SaveFixture f;
    f.writeLog(crlf({"A;Q1;d;a;;;", "B;Q2;d;a;;;"}));
    // The edits are given out of line order, and the date differs from kStamp, so the stamps must
    // come from the argument.
    const SaveResult r = saveEdits(f.files, f.folder.path(), "MixW2.log",
                                   {{2, "B;Q2;d;a;;;", false, true}, {1, "A;Q1;d;a;;;", true, true}}, "20240102");
    EXPECT_EQ(r.outcome, SaveOutcome::Saved);
    EXPECT_EQ(r.lineAfterLast, 3);
    EXPECT_EQ(readFile(f.log()), crlf({"A;Q1;d;a;20240102;20240102;", "B;Q2;d;a;;20240102;"}));
    EXPECT_FALSE(f.marked());
    EXPECT_EQ(finishPendingSave(f.files, f.folder.path()).outcome, Recovery::NothingPending);
}

}  // namespace
}  // namespace pelmar
