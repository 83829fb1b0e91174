#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "ChildProcess.h"
#include "TestSupport.h"
#include "logfiles/engine/SaveEngine.h"
#include "testing/ReadAllLines.h"

// Saves on real files with other processes at work on the same folder: a second window that
// saves at the same time, and a logging program that appends while Pelmar saves.

namespace pelmar {
namespace {

using testing::readAllLines;
using testing::readFile;
using testing::TempFolder;
using testing::writeFile;

constexpr std::string_view kStamp = "20050314";

bool waitFor(const fs::path& path) {
    for (int i = 0; i < 6000 && !fs::exists(path); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return fs::exists(path);
}

std::string qso(const std::string& call, int n) {
    return "DL0AA;" + call + ";20050314" + std::to_string(1000 + n % 9000) + ";;;;14074000;;;CW;";
}

// Where two texts first differ, as line and column, for a failure that a whole log would
// drown; empty when they are the same.
std::string whereTheyDiffer(const std::string& a, const std::string& b) {
    if (a == b) return {};
    std::size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
    const std::size_t line =
        1 + static_cast<std::size_t>(std::count(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
    const std::size_t start = a.rfind('\n', at == 0 ? 0 : at - 1);
    auto around = [&](const std::string& t) { return t.substr(start == std::string::npos ? 0 : start + 1, 80); };
    return "line " + std::to_string(line) + " (sizes " + std::to_string(a.size()) + ", " + std::to_string(b.size()) +
           "): \"" + around(a) + "\" against \"" + around(b) + "\"";
}

// The line with the stamp in field 5, which follows the empty field 4.
std::string stamped(const std::string& line) {
    const std::size_t at = line.find(";;") + 2;
    return line.substr(0, at) + std::string(kStamp) + line.substr(at);
}

// Stamps field 5 of line n of the log as it reads now; false on any outcome but a save.
// Another window's save in between may have been caught half written, or held the lock
// past the wait: then the same again.
bool stampLine(Files& files, const fs::path& folder, std::int64_t n) {
    for (int attempt = 0; attempt < 50; ++attempt) {
        std::vector<std::string> lines;
        if (!readAllLines(files, folder / "MixW2.log", lines, nullptr) || lines.size() < static_cast<std::size_t>(n)) {
            return false;
        }
        const SaveResult r =
            saveEdits(files, folder, "MixW2.log", {{n, lines[static_cast<std::size_t>(n - 1)], true, false}}, kStamp);
        if (r.outcome == SaveOutcome::Saved) return true;
        const bool again = r.outcome == SaveOutcome::Busy || r.failure.what == SaveProblem::LineChanged;
        if (!again) return false;
    }
    return false;
}

// One of two windows: waits for the word, then stamps its own lines, one save each.
[[noreturn]] void saveLikeAWindow(const std::string& part) {
    const std::size_t a = part.find(' '), b = part.find(' ', a + 1);
    const int window = std::stoi(part.substr(a + 1, b - a - 1));
    const fs::path folder = pathOfName(part.substr(b + 1));
    if (!waitFor(folder / "go")) testing::exitChild(4);
    Files files;
    for (int round = 0; round < 20; ++round) {
        if (!stampLine(files, folder, 2 * round + 1 + window)) testing::exitChild(5);
    }
    testing::exitChild(0);
}

// Two windows on one folder save at the same moment, twenty times each: they take turns,
// and every stamp of both lands, with no other byte changed.
TEST(ConcurrentSave, TwoWindowsSavingTogetherLoseNothing) {
    if (auto part = testing::childPart()) saveLikeAWindow(*part);
    TempFolder folder;
    std::vector<std::string> lines, expected;
    for (int i = 0; i < 400; ++i) lines.push_back(qso("K" + std::to_string(i), i));
    expected = lines;
    for (int i = 0; i < 40; ++i) expected[static_cast<std::size_t>(i)] = stamped(lines[static_cast<std::size_t>(i)]);
    writeFile(folder.path() / "MixW2.log", testing::crlf(lines));

    testing::ChildProcess first("window 0 " + nameOfPath(folder.path()));
    testing::ChildProcess second("window 1 " + nameOfPath(folder.path()));
    writeFile(folder.path() / "go", "");
    EXPECT_EQ(first.wait().exitCode, 0);
    EXPECT_EQ(second.wait().exitCode, 0);
    EXPECT_EQ(whereTheyDiffer(readFile(folder.path() / "MixW2.log"), testing::crlf(expected)), "");
    EXPECT_FALSE(fs::exists(folder.path() / "temp.dat.pending"));
}

// The logging program: appends a numbered line every millisecond, each in one write to the
// log opened for appending, until told to stop; then says how many it wrote.
[[noreturn]] void appendLikeTheLogger(const std::string& part) {
    const fs::path folder = pathOfName(part.substr(part.find(' ') + 1));
    testing::Appender logger(folder / "MixW2.log", 7);  // reading, writing and deleting
    if (!logger.opened()) testing::exitChild(5);
    int n = 0;
    writeFile(folder / "ready", "");
    while (!fs::exists(folder / "stop")) {
        if (!logger.append(qso("HOST" + std::to_string(n), n) + "\r\n")) testing::exitChild(6);
        ++n;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    writeFile(folder / "count", std::to_string(n));
    testing::exitChild(0);
}

// A logging program appending all the time: every save goes through on the first press, and
// every line it wrote stands behind the saved text, whole and in order.
TEST(ConcurrentSave, SavesGoThroughWhileTheLoggerAppends) {
    if (auto part = testing::childPart()) appendLikeTheLogger(*part);
    // Two Wine processes appending at once lose a third of 40,000 records of 16 bytes: Wine
    // reads the end and then writes there, so the save's appended reservation and the
    // logger's line can land on the same bytes. Real Windows and Linux append in one step.
    if (testing::underWine()) GTEST_SKIP() << "Wine's appends are not atomic between processes";
    TempFolder folder;
    std::vector<std::string> lines;
    for (int i = 0; i < 20000; ++i) lines.push_back(qso("K" + std::to_string(i), i));
    writeFile(folder.path() / "MixW2.log", testing::crlf(lines));
    testing::ChildProcess logger("logger " + nameOfPath(folder.path()));
    ASSERT_TRUE(waitFor(folder.path() / "ready"));

    Files files;
    std::vector<std::string> expected = lines;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        const std::size_t n = static_cast<std::size_t>(997 * round + 500);
        const SaveResult r = saveEdits(files, folder.path(), "MixW2.log",
                                       {{static_cast<std::int64_t>(n + 1), lines[n], true, false}}, kStamp);
        EXPECT_EQ(r.outcome, SaveOutcome::Saved) << displayPath(r.failure.path) << " " << r.failure.reason;
        expected[n] = stamped(lines[n]);
    }
    writeFile(folder.path() / "stop", "");
    ASSERT_EQ(logger.wait().exitCode, 0);
    const int count = std::stoi(readFile(folder.path() / "count"));
    EXPECT_GT(count, 20);
    for (int i = 0; i < count; ++i) expected.push_back(qso("HOST" + std::to_string(i), i));
    EXPECT_EQ(whereTheyDiffer(readFile(folder.path() / "MixW2.log"), testing::crlf(expected)), "");
}

}  // namespace
}  // namespace pelmar
