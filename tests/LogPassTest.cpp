/*
 * Compares a search pass over a log done in one go with the same pass cut into parts. Helpers run
 * passOverLog and record what its handlers receive: calls that begin with the search text, found
 * lines with their numbers, and the closing outcome. The first test crosses many logs, filters and
 * limits and takes the one-go pass as the measure; the second spells out the expected results for
 * a small log, so that an error shared by both ways would still show. The last covers a log that
 * cannot be opened.
 */
#include <gtest/gtest.h>

#include <random>

#include "SearchSupport.h"
#include "search/engine/LogPass.h"

namespace pelmar {
namespace {

using testing::qso;

// Everything a pass hands out, for comparing two passes.
struct Record {
    std::vector<std::string> calls;
    std::vector<std::pair<std::int32_t, std::string>> found;
    PassOutcome outcome;
};

// Found by the test macros through argument lookup, so it must stay in Record's namespace. The
// outcome's error text is not compared.
bool operator==(const Record& a, const Record& b) {
    const PassOutcome& x = a.outcome;
    const PassOutcome& y = b.outcome;
    return a.calls == b.calls && a.found == b.found && x.opened == y.opened && x.failed == y.failed &&
           x.callmatch == y.callmatch && x.linesRead == y.linesRead && x.lastLine == y.lastLine;
}

// Lets a failed EXPECT_EQ print readable records. PrintToString writes control characters as
// escapes, so stray CR or LF bytes in a line can be seen.
std::ostream& operator<<(std::ostream& out, const Record& r) {
    out << r.outcome.linesRead << " lines, last " << ::testing::PrintToString(r.outcome.lastLine) << ", callmatch "
        << r.outcome.callmatch << (r.outcome.opened ? "" : ", not opened") << ", " << r.calls.size() << " calls:";
    for (const auto& c : r.calls) out << " " << c;
    for (const auto& [n, line] : r.found) out << "\n  " << n << " " << ::testing::PrintToString(line);
    return out;
}

Record pass(Files& files, const fs::path& log, const QsoFilters& s, const std::string& text, std::int32_t callmatch,
            std::int32_t limit, const PassPlan& plan) {
    // The handlers capture this local by reference, so they must not be called after pass()
    // returns.
    Record r;
    PassHandlers handlers;
    handlers.onPrefix = [&](std::string_view call) { r.calls.emplace_back(call); };
    handlers.onFound = [&](std::int32_t lineno, std::string_view line) {
        r.found.emplace_back(lineno, std::string(line));
    };
    // file_size throws when the file is missing, so the log must exist even in a test where
    // opening it is made to fail.
    r.outcome = passOverLog(files, log, fs::file_size(log), s, text, callmatch, limit, handlers, plan);
    return r;
}

// The largest possible first value together with a single part; this plan gives the result against
// which the divided passes are measured.
constexpr PassPlan kOneGo{~std::uint64_t{0}, 1};

// The same pass with its calls handed in lists: their items, sorted, and what was seen.
struct Listed {
    std::vector<std::string> items;
    CallsSeen seen;
    std::vector<std::pair<std::int32_t, std::string>> found;
    PassOutcome outcome;
};

Listed passInLists(Files& files, const fs::path& log, const QsoFilters& s, const std::string& text,
                   std::int32_t callmatch, std::int32_t limit, const PassPlan& plan) {
    Listed r;
    PassHandlers handlers;
    handlers.onPrefix = [&](std::string_view call) {  // when the pass goes in one go
        r.items.emplace_back(call);
        // Keeps the same summary that onCallLists delivers ready-made: the number of calls, the
        // first one, and whether all are equal. oneCall is only ever cleared here, so it has to
        // start as true.
        if (++r.seen.count == 1) {
            r.seen.first = call;
        } else if (call != r.seen.first) {
            r.seen.oneCall = false;
        }
    };
    handlers.onCallLists = [&](std::vector<SortedCalls>& lists, const CallsSeen& seen) {
        // Calls must come by one way only, one by one or in lists. If both handlers ran, the calls
        // would be recorded twice.
        EXPECT_TRUE(r.items.empty());
        SortedCalls merged;
        merged.replaceWithMerged(lists);
        for (std::size_t i = 0; i < merged.size(); ++i) r.items.emplace_back(merged[i]);
        r.seen = seen;
    };
    handlers.onFound = [&](std::int32_t lineno, std::string_view line) {
        r.found.emplace_back(lineno, std::string(line));
    };
    r.outcome = passOverLog(files, log, fs::file_size(log), s, text, callmatch, limit, handlers, plan);
    // Calls that came one by one are in log order and merged ones are not, so both are sorted to
    // make them comparable.
    std::sort(r.items.begin(), r.items.end());
    return r;
}

// QSOs of a few calls on two bands and two modes, some lines without a call, line ends of
// every kind, so that parts begin and end everywhere.
std::string mixedLog(unsigned seed, int lines, const std::string& ending) {
    // The same seed gives the same generator sequence, so a failure can be repeated.
    std::mt19937 random(seed);
    const std::vector<std::string> calls = {"Q1ABC", "Q1ABCD", "Q1AB", "K1XX", "QRZ", "2E0AB"};
    std::string text;
    for (int i = 0; i < lines; ++i) {
        const std::string& call = calls[random() % calls.size()];
        // Three of nine values give odd lines; the other six give a complete QSO.
        switch (random() % 9) {
            case 0: text += "U;" + call; break;            // no ";" closes field 2
            case 1: text += ""; break;                     // an empty line
            case 2: text += "a\nb;" + call + ";x"; break;  // an LF inside field 1
            default:
                // 10 + i % 50 stays between 10 and 59, so the minutes always have two digits and
                // the stamp always has twelve.
                text +=
                    qso(call, "2005031412" + std::to_string(10 + i % 50), i % 3 ? "" : "20050320",
                        i % 4 ? "" : "20050321", random() % 2 ? "14074000" : "7074000", random() % 3 ? "SSB" : "CW");
        }
        // About one line in seven ends in a lone CR whatever the ending asked for, so a log can
        // mix both kinds.
        text += random() % 7 == 0 ? std::string("\r") : ending;
    }
    return text;
}

// Cut into parts, the pass hands out what one pass over the whole log does, whatever the
// text, the filters, callmatch before it and the line limit.
TEST(LogPass, PartsGiveWhatOnePassGives) {
    struct Log {
        const char* name;
        std::string text;
    };
    // In fewLongLines the 3000 extra characters outweigh the rest, so an even cut into parts falls
    // inside a line and not near its end.
    const std::vector<Log> logs = {
        {"crLf", mixedLog(1, 120, "\r\n")},
        {"crAlone", mixedLog(2, 120, "\r")},
        {"lastLineWithoutEnding", mixedLog(3, 60, "\r\n") + qso("Q1ABC")},
        {"fewLongLines", qso("Q1ABC") + std::string(3000, 'x') + "\r\n" + qso("K1XX") + "\r\n" + qso("Q1ABC")},
        {"oneLine", qso("Q1ABC") + "\r\n"},
        // Each half holds one call only, but not the same: the list is not of one call. The
        // first half's lines are longer, so that two parts meet between the halves.
        {"oneCallInEachHalf", testing::crlf(std::vector<std::string>(20, qso("Q1ABC") + "xyz")) +
                                  testing::crlf(std::vector<std::string>(20, qso("Q1ABCD")))},
    };
    struct Filters {
        const char* band;
        const char* mode;
    };
    // mixedLog uses only 7 and 14 MHz frequencies, so the 6m filter lets none of its QSOs through.
    const std::vector<Filters> filters = {
        {"All Bands", "All Modes"}, {"20m", "All Modes"}, {"40m", "CW"}, {"6m", "All Modes"}};
    testing::TempFolder folder;
    testing::CountingFiles files;
    const fs::path log = folder.path() / "MixW2.log";
    for (const Log& l : logs) {
        SCOPED_TRACE(l.name);
        testing::writeFile(log, l.text);
        // One more than the number of CRs. The limits then lie inside the log, around its end and
        // beyond it: 120 ended lines give 40, 120, 121 and 126, and the log of one line gives a
        // limit of 0.
        const auto lines = static_cast<std::int32_t>(std::count(l.text.begin(), l.text.end(), '\r') + 1);
        // "Q1ABC" is also the beginning of another call, "Q" fits several calls, and "QRZ;"
        // carries a separator that no call contains.
        for (const char* text : {"Q1ABC", "Q", "2", "QRZ;"}) {
            for (const Filters& f : filters) {
                const QsoFilters s{f.band, f.mode};
                for (std::int32_t callmatch : {0, 1}) {
                    for (std::int32_t limit : {lines / 3, lines - 1, lines, lines + 5}) {
                        SCOPED_TRACE(::testing::Message() << text << " " << f.band << " " << f.mode << " callmatch "
                                                          << callmatch << " limit " << limit);
                        const Record expected = pass(files, log, s, text, callmatch, limit, kOneGo);
                        // The lists lose the log order, so they can only be compared with a sorted
                        // copy; the pass without lists must keep the order itself.
                        std::vector<std::string> sorted = expected.calls;
                        std::sort(sorted.begin(), sorted.end());
                        for (int parts : {2, 3, 7}) {
                            EXPECT_EQ(pass(files, log, s, text, callmatch, limit, PassPlan{1, parts}), expected)
                                << parts << " parts";
                            const Listed listed =
                                passInLists(files, log, s, text, callmatch, limit, PassPlan{1, parts});
                            EXPECT_EQ(listed.items, sorted) << parts << " parts in lists";
                            EXPECT_EQ(listed.seen.count, static_cast<std::int32_t>(expected.calls.size()));
                            // front() on an empty vector is undefined, and without a call there is
                            // no first one to compare.
                            if (!expected.calls.empty()) {
                                EXPECT_EQ(listed.seen.first, expected.calls.front());
                                // oneCall must be true exactly when every call equals the first.
                                // Parts that each hold a single call are not enough, as
                                // oneCallInEachHalf shows.
                                EXPECT_EQ(listed.seen.oneCall, std::count(expected.calls.begin(), expected.calls.end(),
                                                                          expected.calls.front()) ==
                                                                   static_cast<std::ptrdiff_t>(expected.calls.size()));
                            }
                            EXPECT_EQ(listed.found, expected.found);
                            EXPECT_EQ(listed.outcome.linesRead, expected.outcome.linesRead);
                            EXPECT_EQ(listed.outcome.callmatch, expected.outcome.callmatch);
                        }
                    }
                }
            }
        }
    }
}

// What a pass in parts hands out, written out.
TEST(LogPass, PartsFindTheCallsAndLeaveTheLastLine) {
    const std::vector<std::string> lines = {
        qso("Q1ABC", "200503141230", "", "", "7074000"),   // 1
        qso("K1XX"),                                       // 2
        qso("Q1ABCD"),                                     // 3
        qso("Q1ABC", "200503151230", "", "", "14074000"),  // 4
        "U;Q1AB",                                          // 5
        qso("K2XX", "200503161230", "", "", "7074000"),    // 6
    };
    testing::TempFolder folder;
    testing::CountingFiles files;
    const fs::path log = folder.path() / "MixW2.log";
    testing::writeFile(log, testing::crlf(lines));
    struct Case {
        const char* name;
        const char* band;
        std::int32_t limit;
        std::vector<std::string> calls;
        std::vector<std::int32_t> found;
        std::int32_t callmatch;
        std::int32_t linesRead;
        std::string lastLine;
    };
    const std::vector<Case> cases = {
        {"wholeLog", "All Bands", 9, {"Q1ABC", "Q1ABCD", "Q1ABC"}, {1, 4}, 0, 6, lines[5]},
        {"bandFilterLastPassingLineDoesNotMatch", "40m", 9, {"Q1ABC", "Q1ABCD", "Q1ABC"}, {1}, 0, 6, lines[5]},
        {"bandFilterLastPassingLineMatches", "20m", 9, {"Q1ABC", "Q1ABCD", "Q1ABC"}, {4}, 1, 6, lines[5]},
        {"limitInTheMiddle", "All Bands", 4, {"Q1ABC", "Q1ABCD", "Q1ABC"}, {1, 4}, 1, 4, lines[3]},
        {"limitBeforeTheSecondMatch", "All Bands", 3, {"Q1ABC", "Q1ABCD"}, {1}, 0, 3, lines[2]},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QsoFilters s{c.band, "All Modes"};
        // Six parts for six lines bring the parts down to about a line each.
        for (int parts : {1, 2, 6}) {
            const Record r = pass(files, log, s, "Q1ABC", 0, c.limit, PassPlan{1, parts});
            std::vector<std::int32_t> found;
            for (const auto& f : r.found) found.push_back(f.first);
            EXPECT_EQ(r.calls, c.calls) << parts << " parts";
            EXPECT_EQ(found, c.found) << parts << " parts";
            EXPECT_EQ(r.outcome.callmatch, c.callmatch) << parts << " parts";
            EXPECT_EQ(r.outcome.linesRead, c.linesRead) << parts << " parts";
            EXPECT_EQ(r.outcome.lastLine, c.lastLine) << parts << " parts";
        }
    }
}

// A log that cannot be opened is reported with the system's reason, in parts or not.
TEST(LogPass, UnopenableLogSaysWhy) {
    testing::TempFolder folder;
    testing::CountingFiles files;
    const fs::path log = folder.path() / "MixW2.log";
    testing::writeFile(log, mixedLog(4, 50, "\r\n"));
    // The file stays on disk and only opening it for reading fails, so the size can still be
    // taken.
    files.failReading.push_back(log);
    const QsoFilters s;
    for (int parts : {1, 3}) {
        const Record r = pass(files, log, s, "Q1ABC", 0, 100, PassPlan{1, parts});
        EXPECT_FALSE(r.outcome.opened);
        EXPECT_FALSE(r.outcome.error.empty());
        EXPECT_TRUE(r.calls.empty());
    }
}

}  // namespace
}  // namespace pelmar
