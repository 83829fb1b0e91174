// The benchmark's floors must do all of their work, or they flatter what is held against them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Floors.h"
#include "TestSupport.h"

namespace pelmar::bench {
namespace {

using testing::readFile;
using testing::TempFolder;
using testing::writeFile;

// Lines of several lengths ended by `ending`, together longer than `bytes`; with a line far
// longer than the floors' blocks in the middle.
std::string logOf(std::size_t bytes, const std::string& ending) {
    std::string log;
    // The size is tested only before a line is added, so the text ends on a whole line, at or past
    // `bytes`.
    for (int i = 0; log.size() < bytes; ++i) {
        log += "DL0PEL;K" + std::to_string(i % 977) + "ABC;20240101;" +
               std::string(static_cast<std::size_t>(i % 40), 'x') + ending;
        // The loop gets here after about 90,000 bytes; a log asked to be shorter than that has no
        // long line.
        if (i == 2000) log += "DL0PEL;LONG;" + std::string(300000, 'y') + ending;
    }
    return log;
}

struct LogCase {
    const char* name;
    std::string bytes;
};

std::vector<LogCase> logCases() {
    return {
        {"crLf", logOf(700000, "\r\n")},
        {"crAlone", logOf(700000, "\r")},
        {"lastLineWithoutEnding", logOf(700000, "\r\n") + "DL0PEL;LAST;"},
        {"oneLine", "DL0PEL;K1;\r\n"},
        {"empty", ""},
    };
}

TEST(Floors, readAndCountLinesCountsEveryCrInAnyNumberOfStretches) {
    TempFolder folder;
    for (const LogCase& c : logCases()) {
        SCOPED_TRACE(c.name);
        writeFile(folder.path() / "log", c.bytes);
        // Only the CR is counted, so CR LF and a CR alone each make one line end.
        const auto crs = static_cast<std::uint64_t>(std::count(c.bytes.begin(), c.bytes.end(), '\r'));
        // More threads than the text needs must not change the sum: with 8 of them, the 12 bytes
        // of oneLine still give 1 and the empty file 0.
        for (int threads : {1, 3, 8}) EXPECT_EQ(readAndCountLines(folder.path() / "log", threads), crs) << threads;
    }
}

TEST(Floors, copyCutAndSortCopiesEveryByteAndCutsEveryLine) {
    TempFolder folder;
    for (const LogCase& c : logCases()) {
        SCOPED_TRACE(c.name);
        writeFile(folder.path() / "log", c.bytes);
        const auto crs = static_cast<std::uint64_t>(std::count(c.bytes.begin(), c.bytes.end(), '\r'));
        // Text after the last ending is a line too, so lastLineWithoutEnding expects one more than
        // its CRs. The empty() test comes first because back() needs at least one byte.
        const bool open = !c.bytes.empty() && c.bytes.back() != '\r' && c.bytes.back() != '\n';
        EXPECT_EQ(copyCutAndSort(folder.path() / "log", folder.path() / "copy"), crs + (open ? 1 : 0));
        // The copy's path is shared by the cases, so oneLine also shows that nothing stays of the
        // longer copy before it.
        EXPECT_EQ(readFile(folder.path() / "copy"), c.bytes);
    }
}

TEST(Floors, rewriteFromWritesTheNewTextToTheJournalAndInPlace) {
    TempFolder folder;
    const std::string log = logOf(400000, "\r\n");
    struct Case {
        const char* name;
        std::uint64_t from;
        // Bytes by which the text after `from` grows, or shrinks when negative.
        std::int64_t change;
    };
    for (const Case& c : {Case{"longerFromTheStart", 0, 16}, Case{"longerNearTheEnd", log.size() - 100, 16},
                          Case{"shorterInTheMiddle", log.size() / 2, -16}, Case{"sameAtTheEnd", log.size(), 0}}) {
        SCOPED_TRACE(c.name);
        // Each case changes the log in place, so the next one needs it fresh.
        writeFile(folder.path() / "log", log);
        rewriteFrom(folder.path() / "log", folder.path() / "journal", c.from, c.change);
        const std::string journal = readFile(folder.path() / "journal");
        // Signed, as `change` may be negative. longerNearTheEnd gives 100 + 16 = 116 bytes,
        // sameAtTheEnd an empty journal.
        EXPECT_EQ(static_cast<std::int64_t>(journal.size()), static_cast<std::int64_t>(log.size() - c.from) + c.change);
        // Comparing the whole file also catches an old tail: after shorterInTheMiddle the log must
        // be 16 bytes shorter.
        EXPECT_EQ(readFile(folder.path() / "log"), log.substr(0, c.from) + journal);
    }
}

}  // namespace
}  // namespace pelmar::bench
