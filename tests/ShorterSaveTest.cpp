#include <gtest/gtest.h>

#include <fstream>
#include <optional>

#include "SaveFixture.h"
#include "logfiles/engine/SaveEngine.h"
#include "logfiles/engine/SaveMarker.h"

namespace pelmar {
namespace {

using testing::crlf;
using testing::readFile;
using testing::SaveFixture;
using Op = testing::ScriptedFiles::Op;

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
    EXPECT_FALSE(std::filesystem::exists(f.marker()));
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
        std::optional<Op> at;
        f.files.piece = 5;
        f.files.before = [&](Op op, const std::filesystem::path&) {
            if (n++ == k) {
                at = op;
                std::ofstream(f.log(), std::ios::binary | std::ios::app) << line;
            }
        };
        const SaveResult r = rewriteLines(f.files, f.folder.path(), "MixW2.log", kTakeBack, LineEnds::Kept);
        EXPECT_EQ(r.outcome, SaveOutcome::Saved) << static_cast<int>(r.failure.what);
        // A line appended right before the cut goes with the zeros: the one window left open.
        const bool kept = at && *at != Op::Truncate;
        EXPECT_EQ(readFile(f.log()), kTakenBack + (kept ? line : ""));
    }
}

}  // namespace
}  // namespace pelmar
