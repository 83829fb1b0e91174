/*
 * Checks marking QSOs as sent and writing them as ADIF, against a log file in the harness's
 * folder. Each test builds its own fixture, which writes kLines as the log, and hands the command
 * lines paired with their numbers. The outcome is read from the returned report, the messages the
 * harness recorded and, where the log is at stake, its bytes. Undo is planned from the same
 * folder, so it shows whether a save took place.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "commands/Cards.h"
#include "logfiles/Undo.h"

namespace pelmar {
namespace {

using testing::crlf;
using testing::Harness;
using testing::readFile;

// Three QSOs received and not answered (lines 1, 3, 4), one answered already (line 2) and a
// line whose field 5 is its last (line 5), which a save never writes into.
const std::vector<std::string> kLines = {
    "DL0PEL;DK1AA;202401041000;202401041001;;20240110;3700000;59;59;SSB;Olga;;;",
    "DL0PEL;F5XY;202401041200;202401041201;20240106;20240120;7040000;599;599;CW;;;;",
    "DL0PEL;DK1AA;202401050900;202401050901;;20240110;14074000;-07;-07;FT8;;;;",
    "DL0PEL;G4\xC4Z;202401070700;202401070701;;20240201;432100000;59;59;FM;;;;",
    "DL0PEL;K1ZZ;202401080600;202401080601;",
};

struct CardsFixture : Harness {
    CardsFixture() {
        writeLog(crlf(kLines));
        ctx.state.logname = "MixW2.log";
        ctx.state.version = "1.70";
        ctx.state.usercall = "DL0PEL";
    }
    // Line numbers count from 1, so 3 takes kLines[2], and n has to lie in 1 to 5. The text comes
    // from kLines, not from the disk, so a test can rewrite the log and leave the batch out of
    // date.
    CardQsos batch(const std::vector<int>& lines) const {
        CardQsos qsos;
        for (int n : lines) qsos.push_back({n, kLines[static_cast<std::size_t>(n - 1)]});
        return qsos;
    }
    std::string log() const { return readFile(path("MixW2.log")); }
};

TEST(Cards, MarkSentStampsTheUnsentInOneSaveAndUndoTakesItBack) {
    CardsFixture f;
    const std::string before = f.log();
    CardQsos qsos = f.batch({3, 2, 1, 4, 5, 1});
    const CardsReport report = markCardsSent(f.ctx, qsos);
    ASSERT_TRUE(report.done);
    EXPECT_EQ(report.spoken, "3 QSOs marked sent on 14.03.2005.");

    // One question: the count of what changes, and by name what stays as it is.
    ASSERT_EQ(f.messages.shown.size(), 1u);
    EXPECT_TRUE(f.messages.shown[0].question);
    EXPECT_EQ(f.messages.shown[0].text,
              "Mark these 3 QSOs as sent today?\n\n"
              "Marked sent already, and left as they are:\n"
              "F5XY  04.01.2024  40m  (sent 20240106)\n\n"
              "Their lines have no field for the date sent, and stay as they are:\n"
              "K1ZZ  08.01.2024  ");

    std::vector<std::string> after = kLines;
    for (int n : {1, 3, 4})
        after[static_cast<std::size_t>(n - 1)].insert(after[static_cast<std::size_t>(n - 1)].find(";;2024") + 1,
                                                      "20050314");
    EXPECT_EQ(f.log(), crlf(after));
    // The batch now holds the lines as the save left them.
    EXPECT_EQ(qsos[0].second, after[2]);
    EXPECT_EQ(qsos[1].second, after[1]);

    // Undo Last Save takes the one save back, byte for byte.
    const UndoPlan plan = planUndo(f.files, f.folder.path(), "MixW2.log");
    ASSERT_TRUE(plan.found);
    EXPECT_EQ(plan.undone.size(), 3u);
    f.messages.answerYes = true;
    undoLastSave(f.ctx);
    EXPECT_EQ(f.log(), before);
}

TEST(Cards, NothingIsSavedWithoutAYesOrWithNothingToMark) {
    struct Case {
        const char* name;
        std::vector<int> lines;
        bool yes;
        bool question;
        std::string text;
    };
    // Where no question is due the answer is set to yes, so the refusal comes from the batch and
    // not from the answer.
    const std::vector<Case> cases = {
        {"answeredNo", {1, 3}, false, true, "Mark these 2 QSOs as sent today?"},
        {"oneQsoAskedOfByItself", {4}, false, true, "Mark this QSO as sent today?"},
        {"allSentAlready",
         {2},
         true,
         false,
         "These QSOs are all marked sent already; nothing was saved.\n\n"
         "Marked sent already, and left as they are:\nF5XY  04.01.2024  40m  (sent 20240106)"},
        {"emptyBatch", {}, true, false, "There are no QSOs to make cards for."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CardsFixture f;
        const std::string before = f.log();
        f.messages.answerYes = c.yes;
        CardQsos qsos = f.batch(c.lines);
        EXPECT_FALSE(markCardsSent(f.ctx, qsos).done);
        ASSERT_EQ(f.messages.shown.size(), 1u);
        EXPECT_EQ(f.messages.shown[0].question, c.question);
        EXPECT_EQ(f.messages.shown[0].text, c.text);
        EXPECT_EQ(f.log(), before);
        EXPECT_FALSE(planUndo(f.files, f.folder.path(), "MixW2.log").found);
    }
}

TEST(Cards, ALineChangedSinceItWasReadRefusesTheWholeSave) {
    CardsFixture f;
    CardQsos qsos = f.batch({1, 3});
    std::vector<std::string> changed = kLines;
    changed[2] = "DL0PEL;DK1AA;202401050900;202401050901;20240111;20240110;14074000;-07;-07;FT8;;;;";
    f.writeLog(crlf(changed));
    EXPECT_FALSE(markCardsSent(f.ctx, qsos).done);
    ASSERT_EQ(f.messages.shown.size(), 2u);  // the question, then why nothing was saved
    EXPECT_NE(f.messages.shown[1].text.find("line 3"), std::string::npos);
    EXPECT_EQ(f.log(), crlf(changed));
}

TEST(Cards, AdifReportsItsNotesAndFailures) {
    CardsFixture f;
    const fs::path target = f.path("cards.adi");
    const CardsReport r = exportCardsAdif(f.ctx, target, f.batch({1, 4}), nullptr);
    ASSERT_TRUE(r.done);
    EXPECT_EQ(r.spoken, "2 QSOs written to " + displayPath(target));
    ASSERT_EQ(f.messages.shown.size(), 1u);  // the call's "Ä" was left out, and said so
    EXPECT_EQ(f.messages.shown[0].text,
              r.spoken + "\n\nLine 4: \"\u00c4\" was left out of CALL, since ADIF cannot carry it.");

    f.messages.shown.clear();
    EXPECT_FALSE(exportLogAdif(f.ctx, f.path("MixW2.log"), nullptr).done);
    EXPECT_FALSE(exportLogAdif(f.ctx, f.path("no folder") / "log.adi", nullptr).done);
    ASSERT_EQ(f.messages.shown.size(), 2u);
    EXPECT_EQ(f.messages.shown[0].text, "Pelmar does not write over the log file; please choose another name.");
    // rfind from position 0 matches at the very start or not at all, so the beginning alone is
    // compared and the text after it is left open.
    EXPECT_EQ(f.messages.shown[1].text.rfind(
                  "Cannot write the ADIF file\n" + displayPath(f.path("no folder") / "log.adi.partial") + "\n", 0),
              0u);
    EXPECT_FALSE(mayWriteTo(f.ctx, f.path("MixW2.log")));
    EXPECT_TRUE(mayWriteTo(f.ctx, f.path("cards.pdf")));
}

}  // namespace
}  // namespace pelmar
