#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "SaveFixture.h"
#include "logfiles/LogLoading.h"
#include "logfiles/Save.h"
#include "logfiles/Undo.h"
#include "logfiles/engine/SaveEngine.h"

namespace pelmar {
namespace {

using testing::crlf;
using testing::Harness;
using testing::kStamp;
using testing::lineIndexOf;
using testing::readFile;
using testing::SaveFixture;
using testing::writeFile;

// Counts the bytes read from one file.
class ReadCounting : public Files {
public:
    explicit ReadCounting(fs::path counted) : counted_(std::move(counted)) {}
    std::uint64_t bytesRead = 0;

    std::unique_ptr<InputFile> openRead(const fs::path& path, std::string* reason) override {
        auto real = Files::openRead(path, reason);
        if (!real || path != counted_) return real;
        return std::make_unique<Input>(std::move(real), bytesRead);
    }

private:
    class Input : public InputFile {
    public:
        Input(std::unique_ptr<InputFile> real, std::uint64_t& count) : real_(std::move(real)), count_(count) {}
        long long read(char* buffer, std::size_t size) override {
            const long long n = real_->read(buffer, size);
            if (n > 0) count_ += static_cast<std::uint64_t>(n);
            return n;
        }
        bool seek(std::uint64_t offset) override { return real_->seek(offset); }
        std::string error() const override { return real_->error(); }
        FileStatus status() override { return real_->status(); }

    private:
        std::unique_ptr<InputFile> real_;
        std::uint64_t& count_;
    };
    fs::path counted_;
};

std::string qso(int i) { return "DL0AA;K" + std::to_string(i) + ";200503141230;;;;14074000;;;CW;"; }

std::string bigLog(int lines) {
    std::vector<std::string> all;
    for (int i = 1; i <= lines; ++i) all.push_back(qso(i));
    return crlf(all);
}

// A recent QSO stamped through the index: the same log and result as a save that reads the
// whole log, with the log's prefix left unread; its undo the same again.
TEST(SaveFromIndex, RecentQsoStampedWithoutReadingThePrefix) {
    const int lines = 20000;
    const std::string log = bigLog(lines);
    const std::int64_t stride = 64;
    const std::vector<LogEdit> edits = {{19990, qso(19990), true, false}, {19995, qso(19995), false, true}};

    SaveFixture whole;
    whole.writeLog(log);
    const SaveResult wholeSaved = saveEdits(whole.files, whole.folder.path(), "MixW2.log", edits, kStamp);
    ASSERT_EQ(wholeSaved.outcome, SaveOutcome::Saved);

    testing::TempFolder folder;
    const fs::path path = folder.path() / "MixW2.log";
    writeFile(path, log);
    ReadCounting files(path);
    const LineIndex index = lineIndexOf(log, stride);
    const SaveResult saved = saveEdits(files, folder.path(), "MixW2.log", edits, kStamp, &index);
    ASSERT_EQ(saved.outcome, SaveOutcome::Saved);
    const std::string after = readFile(path);
    EXPECT_EQ(after, readFile(whole.log()));
    EXPECT_EQ(saved.lineAfterLast, wholeSaved.lineAfterLast);
    ASSERT_EQ(saved.changed.size(), 2u);
    EXPECT_EQ(saved.changed[0].line, 19990);
    EXPECT_EQ(saved.changed[1].after, wholeSaved.changed[1].after);
    ASSERT_TRUE(saved.index);
    EXPECT_EQ(saved.index->starts, lineIndexOf(after, stride).starts);
    // The pass, the read-back and the rest: from the line start before line 19990 on.
    EXPECT_LT(files.bytesRead, log.size() / 4);

    std::vector<LineEdit> back;
    for (const ChangedLine& c : saved.changed) back.push_back({c.line, c.after, c.before});
    files.bytesRead = 0;
    const SaveResult undone = rewriteLines(files, folder.path(), "MixW2.log", back, LineEnds::Kept, &*saved.index);
    ASSERT_EQ(undone.outcome, SaveOutcome::Saved);
    EXPECT_EQ(readFile(path), log);
    ASSERT_TRUE(undone.index);
    EXPECT_EQ(undone.index->starts, index.starts);
    EXPECT_LT(files.bytesRead, log.size() / 4);
}

// The undo's plan of stamps far apart reads the lines around each of them from its entry,
// not the log between them.
TEST(SaveFromIndex, UndoPlanReadsAroundEachStamp) {
    const std::string log = bigLog(20000);
    testing::TempFolder folder;
    const fs::path path = folder.path() / "MixW2.log";
    writeFile(path, log);
    ReadCounting files(path);
    const LineIndex index = lineIndexOf(log, 64);
    const std::vector<LogEdit> edits = {{50, qso(50), true, false}, {19990, qso(19990), false, true}};
    const SaveResult saved = saveEdits(files, folder.path(), "MixW2.log", edits, kStamp, &index);
    ASSERT_EQ(saved.outcome, SaveOutcome::Saved);
    ASSERT_TRUE(saved.index);
    ASSERT_EQ(
        recordSave(files, folder.path(), "MixW2.log", {2005, 3, 14, 9, 5, 0}, stampsOf(saved.changed, kStamp), nullptr),
        JournalWrite::Written);
    files.bytesRead = 0;
    const UndoPlan plan = planUndo(files, folder.path(), "MixW2.log", &*saved.index);
    ASSERT_EQ(plan.edits.size(), 2u);
    EXPECT_EQ(plan.edits[1].line, 19990);
    EXPECT_LT(files.bytesRead, log.size() / 4);
}

// An index that no longer fits the log, because another program changed it after it was
// read, or one of another log: the save ends as one that reads the whole log ends.
TEST(SaveFromIndex, IndexThatNoLongerFitsCostsTimeNotALine) {
    const std::vector<std::string> lines = {"A;Q1;d;a;;;", "B;Q2;d;a;;;", "C;Q3;d;a;;;", "D;Q4;d;a;;;",
                                            "E;Q5;d;a;;;", "F;Q6;d;a;;;", "G;Q7;d;a;;;", "H;Q8;d;a;;;"};
    const std::string log = crlf(lines);
    const auto unchanged = [](const std::string& l) { return l; };
    const auto fresh = [&] { return lineIndexOf(log, 2); };
    const auto entries = [](std::int64_t stride, std::vector<std::uint64_t> starts) {
        return [=] {
            LineIndex index;
            index.stride = stride;
            index.starts = starts;
            return index;
        };
    };
    struct Case {
        const char* name;
        std::function<std::string(const std::string&)> host;  // the log as the host leaves it
        std::function<LineIndex()> index;
        SaveOutcome outcome;
    };
    const std::vector<Case> cases = {
        {"unchanged", unchanged, fresh, SaveOutcome::Saved},
        {"linesAppended", [](const std::string& l) { return l + "I;Q9;d;a;;;\r\n"; }, fresh, SaveOutcome::Saved},
        {"lineBeforeMadeLonger",
         [](const std::string& l) {
             std::string t = l;
             return t.insert(t.find(";d;"), "X");
         },
         fresh, SaveOutcome::Saved},
        {"lineInsertedBefore", [](const std::string& l) { return "Z;Q0;d;a;;;\r\n" + l; }, fresh, SaveOutcome::Stopped},
        {"lineTakenOutBefore", [](const std::string& l) { return l.substr(l.find('\n') + 1); }, fresh,
         SaveOutcome::Stopped},
        {"logCutBeforeTheEntry", [](const std::string& l) { return l.substr(0, 20); }, fresh, SaveOutcome::Stopped},
        {"entryInsideALine", unchanged, entries(2, {0, 5, 17}), SaveOutcome::Saved},
        {"entryAtAnotherLine", unchanged, entries(2, {0, 13, 26}), SaveOutcome::Saved},
        {"entriesBeyondTheEnd", unchanged, entries(1, {0, 1000, 2000, 3000, 4000, 5000, 6000}), SaveOutcome::Saved},
    };
    const std::vector<LogEdit> edits = {{6, lines[5], true, false}, {7, lines[6], false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaveFixture hinted, whole;
        for (SaveFixture* f : {&hinted, &whole}) f->writeLog(c.host(log));
        const LineIndex index = c.index();
        const SaveResult a = saveEdits(hinted.files, hinted.folder.path(), "MixW2.log", edits, kStamp, &index);
        const SaveResult b = saveEdits(whole.files, whole.folder.path(), "MixW2.log", edits, kStamp);
        EXPECT_EQ(a.outcome, c.outcome);
        EXPECT_EQ(a.outcome, b.outcome);
        EXPECT_EQ(a.failure.what, b.failure.what);
        EXPECT_EQ(a.failure.line, b.failure.line);
        EXPECT_EQ(readFile(hinted.log()), readFile(whole.log()));
        EXPECT_EQ(a.lineAfterLast, b.lineAfterLast);
        if (a.index) {
            EXPECT_EQ(a.index->starts, lineIndexOf(readFile(hinted.log()), index.stride).starts);
        }
        EXPECT_EQ(readFile(hinted.temp()), readFile(whole.temp()));
    }
}

// Where the host rewrote the lines before the entry to the same length but one line fewer
// (two lines joined, two bytes added), the bytes from the entry on are those indexed: the
// stamps go to the lines that hold the ticked texts, which a whole read, counting lines anew,
// refuses as changed. The host's lines are kept either way, and the numbers the save reports
// are those the rows showed.
TEST(SaveFromIndex, PrefixRewrittenToTheSameLengthKeepsTheHostsLines) {
    const std::string log = crlf({"A;Q1;d;a;;;", "B;Q2;d;a;;;", "C;Q3;d;a;;;", "D;Q4;d;a;;;", "E;Q5;d;a;;;"});
    const LineIndex index = lineIndexOf(log, 2);
    std::string host = log;
    host.erase(host.find("\r\n"), 2);
    host.insert(host.find("B;Q2"), "..");
    ASSERT_EQ(host.size(), log.size());
    SaveFixture f;
    f.writeLog(host);
    const std::vector<LogEdit> edits = {{4, "D;Q4;d;a;;;", true, false}};
    const SaveResult saved = saveEdits(f.files, f.folder.path(), "MixW2.log", edits, kStamp, &index);
    ASSERT_EQ(saved.outcome, SaveOutcome::Saved);
    std::string expected = host;
    expected.insert(expected.find("D;Q4;d;a;") + 9, kStamp);
    EXPECT_EQ(readFile(f.log()), expected);
    ASSERT_EQ(saved.changed.size(), 1u);
    EXPECT_EQ(saved.changed[0].line, 4);
}

// The undo's plan reads each stamped line from the index's entry before it, and from the log's
// start where they are not there as the save left them: the same plan either way, with the
// stamped lines under one entry or under two.
TEST(SaveFromIndex, UndoPlanHoldsTheSameLinesAsFromTheStart) {
    std::vector<std::string> lines;
    for (int i = 1; i <= 12; ++i) lines.push_back(qso(i));
    struct Case {
        const char* name;
        std::function<std::string(const std::string&)> host;
    };
    const std::vector<Case> cases = {
        {"unchanged", [](const std::string& l) { return l; }},
        {"lineInsertedBefore", [](const std::string& l) { return "Z;Q0;d;a;;;\r\n" + l; }},
        {"lineBeforeMadeLonger",
         [](const std::string& l) {
             std::string t = l;
             return t.insert(t.find(";2005"), "X");
         }},
        {"stampTakenOutByHand",
         [](const std::string& l) {
             std::string t = l;
             return t.erase(t.find(";" + kStamp + ";") + 1, kStamp.size());
         }},
        {"lineBetweenMadeLonger",
         [](const std::string& l) {
             std::string t = l;
             return t.insert(t.find("K10;") + 3, "X");
         }},
        {"lineInsertedBetween",
         [](const std::string& l) {
             std::string t = l;
             return t.insert(t.find("DL0AA;K10;"), "Z;Q0;d;a;;;\r\n");
         }},
    };
    for (const std::int64_t stride : {LineIndex::kStride, std::int64_t{2}})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", stride " + std::to_string(stride));
            SaveFixture f;
            f.writeLog(crlf(lines));
            f.ctx.lineIndex = lineIndexOf(crlf(lines), stride);
            f.show(0, 9, true, false);
            f.show(1, 11, false, true);
            Save_QSL_Marks(f.ctx);
            ASSERT_TRUE(f.messages.shown.empty());
            f.writeLog(c.host(readFile(f.log())));
            const UndoPlan a = planUndo(f.files, f.folder.path(), "MixW2.log", &f.ctx.lineIndex);
            const UndoPlan b = planUndo(f.files, f.folder.path(), "MixW2.log");
            ASSERT_TRUE(a.found);
            ASSERT_EQ(a.edits.size(), b.edits.size());
            for (std::size_t i = 0; i < a.edits.size(); ++i) {
                EXPECT_EQ(a.edits[i].line, b.edits[i].line);
                EXPECT_EQ(a.edits[i].holds, b.edits[i].holds);
            }
            EXPECT_EQ(a.undone.size(), b.undone.size());
            EXPECT_EQ(a.gone.size(), b.gone.size());
            EXPECT_EQ(a.refused.size(), b.refused.size());
            EXPECT_EQ(a.problem, b.problem);
        }
}

// The CR LF that the index promised before its entry is what the save leaves there; lines
// after it get theirs as from a whole read, and the index of the log as saved stops at the
// first line that keeps another ending.
TEST(SaveFromIndex, LineEndsFromTheEntryOnAsAWholeReadLeavesThem) {
    std::string log = crlf({"A;Q1;d;a;;;", "B;Q2;d;a;;;", "C;Q3;d;a;;;", "D;Q4;d;a;;;", "E;Q5;d;a;;;"});
    log.erase(log.find("Q4;d;a;;;") + 9 + 1, 1);  // line 4 ends with a CR alone
    log.resize(log.size() - 2);                   // the last line without its ending
    const LineIndex index = lineIndexOf(log, 2);
    ASSERT_EQ(index.starts.size(), 2u);  // lines 1 and 3: line 4 has no CR LF
    for (LineEnds ends : {LineEnds::CrLf, LineEnds::Kept}) {
        SCOPED_TRACE(ends == LineEnds::CrLf ? "crLf" : "kept");
        SaveFixture hinted, whole;
        for (SaveFixture* f : {&hinted, &whole}) f->writeLog(log);
        const std::vector<LineEdit> edits = {{3, "C;Q3;d;a;;;", "C;Q3;d;a;x;;"}};
        const SaveResult a = rewriteLines(hinted.files, hinted.folder.path(), "MixW2.log", edits, ends, &index);
        const SaveResult b = rewriteLines(whole.files, whole.folder.path(), "MixW2.log", edits, ends);
        ASSERT_EQ(a.outcome, SaveOutcome::Saved);
        ASSERT_EQ(b.outcome, SaveOutcome::Saved);
        EXPECT_EQ(readFile(hinted.log()), readFile(whole.log()));
        ASSERT_TRUE(a.index);
        EXPECT_EQ(a.index->starts, lineIndexOf(readFile(hinted.log()), 2).starts);
    }
}

// The loading indexes the log it reads as a read of it line by line would, across the
// blocks it reads in and whatever ends the lines.
TEST(SaveFromIndex, LoadingIndexesTheLinesItReads) {
    struct Case {
        const char* name;
        std::string log;
        std::int64_t stride;
    };
    std::string big = bigLog(6000);  // more than one block of the loading
    std::string bigCrAlone = big;
    bigCrAlone.erase(bigCrAlone.find("\r\n", 200000) + 1, 1);
    const std::vector<Case> cases = {
        {"empty", "", 2},
        {"crLf", crlf({"A;Q1;;", "B;Q2;;", "C;Q3;;", "D;Q4;;", "E;Q5;;"}), 2},
        {"lfInsideALine", crlf({"A;Q1;;", "B;Q2\n;;", "C;Q3;;", "D;Q4;;"}), 1},
        {"crAlone", "A;Q1;;\r\nB;Q2;;\rC;Q3;;\r\nD;Q4;;\r\n", 1},
        {"lastLineWithoutEnding", "A;Q1;;\r\nB;Q2;;\r\nC;Q3;;", 1},
        {"bigLog", big, 7},
        {"bigLogWithACrAlone", bigCrAlone, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.ctx.state.logname = "MixW2.log";
        h.writeLog(c.log);
        h.ctx.lineIndex.stride = c.stride;
        Load_Calls_List(h.ctx);
        EXPECT_EQ(h.ctx.lineIndex.stride, c.stride);
        EXPECT_EQ(h.ctx.lineIndex.starts, lineIndexOf(c.log, c.stride).starts);
    }
}

}  // namespace
}  // namespace pelmar
