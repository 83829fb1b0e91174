#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>

#include "platform/LineReader.h"
#include "search/engine/CallMatcher.h"
#include "search/engine/CallScanner.h"
#include "testing/MemoryInput.h"
#include "testing/ScanKernelName.h"

namespace pelmar {
namespace {

using testing::MemoryInput;
using testing::scanKernelName;

struct Found {
    std::int32_t number;
    std::string line;
    std::string call;
    bool exact;
    bool operator==(const Found&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Found& f) {
    return out << f.number << (f.exact ? " exact " : " prefix ") << ::testing::PrintToString(f.call) << " in "
               << ::testing::PrintToString(f.line);
}

struct Outcome {
    std::vector<Found> found;
    std::int32_t linesRead = 0;
    std::string lastLine;
    bool failed = false;
    bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& o) {
    out << o.linesRead << " lines, last " << ::testing::PrintToString(o.lastLine) << (o.failed ? ", failed" : "");
    for (const Found& f : o.found) out << "\n  " << f;
    return out;
}

// The plain scan the scanner must agree with: every line read and cut by the field rule.
// `steps` says, per line returned, whether the next one is asked for by nextLine ('l') or
// by nextMatch ('m'); the steps repeat. A match carries its line only when it is exact.
// With `sink`, a match that is not exact goes to the scanner's prefix sink, which knows no
// line number (0 here), and takes no step.
Outcome reference(const std::string& text, const std::string& call, std::int32_t limit, const std::string& steps,
                  std::size_t failAt = std::string::npos, bool sink = false) {
    MemoryInput input(text, 4096, failAt);
    LineReader reader(input);
    const CallMatcher matcher(call);
    Outcome out;
    std::string_view line;
    std::size_t step = 0;
    while (out.linesRead < limit && reader.next(line)) {
        ++out.linesRead;
        out.lastLine.assign(line);
        auto prefix = matcher.prefixOf(line);
        const bool byLine = steps[step % steps.size()] == 'l';
        if (!byLine && !prefix) continue;
        const bool exact = prefix.has_value() && matcher.equals(line);
        if (sink && !byLine && !exact) {
            out.found.push_back({0, "", std::string(*prefix), false});
            continue;
        }
        out.found.push_back({out.linesRead, byLine || exact ? std::string(line) : std::string(),
                             std::string(prefix.value_or("")), exact});
        ++step;
    }
    out.failed = reader.failed();
    return out;
}

Outcome scan(const std::string& text, const std::string& call, std::int32_t limit, const std::string& steps,
             std::size_t piece, std::size_t block, CallScanner::Kernel kernel, std::size_t failAt = std::string::npos,
             bool sink = false) {
    MemoryInput input(text, piece, failAt);
    CallScanner scanner(input, call, limit, block, kernel);
    const CallMatcher matcher(call);
    Outcome out;
    const std::function<void(std::string_view)> prefixes = [&out](std::string_view c) {
        out.found.push_back({0, "", std::string(c), false});
    };
    if (sink) scanner.handPrefixesTo(&prefixes);
    for (std::size_t step = 0;; ++step) {
        if (steps[step % steps.size()] == 'l') {
            std::string_view line;
            if (!scanner.nextLine(line)) break;
            auto prefix = matcher.prefixOf(line);
            out.found.push_back({scanner.linesRead(), std::string(line), std::string(prefix.value_or("")),
                                 prefix.has_value() && matcher.equals(line)});
        } else {
            CallScanner::Match m;
            if (!scanner.nextMatch(m)) break;
            out.found.push_back({m.number, std::string(m.line), std::string(m.call), m.exact});
        }
    }
    out.linesRead = scanner.linesRead();
    out.lastLine = scanner.lastLine();
    out.failed = scanner.failed();
    if (out.failed) {
        EXPECT_EQ(scanner.error(), "Input/output error");
    }
    return out;
}

// Lines of the kind MixW2 writes, with the call and its near misses in every field, so
// that hits fall at every place of the scanner's 64-byte steps and block edges.
std::string generatedLog(unsigned seed, int lines, const std::string& ending) {
    std::mt19937 random(seed);
    const std::vector<std::string> calls = {"Q1ABC", "Q1AB", "Q1ABCD", "K1XX", "Q1ABC/P", "q1abc", "Q1", "XQ1ABC", ""};
    auto pick = [&](const std::vector<std::string>& v) { return v[random() % v.size()]; };
    std::string text;
    for (int i = 0; i < lines; ++i) {
        std::string line = random() % 7 == 0 ? pick(calls) : std::string("DL0PEL");
        const int fields = static_cast<int>(random() % 14);
        for (int f = 0; f < fields; ++f) {
            line += ';';
            switch (random() % 5) {
                case 0: line += pick(calls); break;
                case 1: line += std::string(random() % 90, static_cast<char>('0' + random() % 10)); break;
                case 2: line += "\n"; break;
                default: line += "200503141230"; break;
            }
        }
        text += line;
        text += random() % 11 == 0 ? std::string("\r") : ending;
    }
    return text;
}

// Field 1 of every length up to a few steps of 64 bytes, so that the first ";" of a line,
// and the call after it, fall at every place of a step.
std::string fieldOneOfEveryLength(const std::string& call) {
    std::string text;
    for (int k = 0; k < 140; ++k) text += std::string(k, 'x') + ";" + (k % 3 ? call : "K" + call) + ";Q1;2005;\r\n";
    return text;
}

// Many lines with the text in later fields: the false hits make the scan change its way.
std::string falseHitsThenMatches() {
    std::string text;
    for (int i = 0; i < 300; ++i) {
        text += i % 10 == 9 ? "U;Q1ABC;x;\r\n" : i % 10 == 4 ? "U;Q1ABCD;Q1ABC;\r\n" : "U;K1XX;Q1ABC;Q1ABC;\r\n";
    }
    return text;
}

// Calls that equal a short text, are longer or only hold it, after field 1 of every length,
// so that each kind and the ";" that closes it fall at every place of a step; every
// seventh line ends right after its call.
std::string shortCallsOfEveryKind() {
    const std::vector<std::string> calls = {"O", "OE1AB", "KO", "OE", "O1"};
    std::string text;
    for (std::size_t k = 0; k < 420; ++k) {
        text += std::string(k % 70, 'x') + ";" + calls[k % calls.size()] + (k % 7 == 0 ? "\r\n" : ";Q1;O;\r\n");
    }
    return text;
}

// Most lines begin with the same field 1; some begin with one that differs from it in one
// byte or its length, or end with a CR alone, and the call stands at every place of the
// first bytes of a line.
std::string fieldOneNearlyTheUsualOne(const std::string& call) {
    const std::vector<std::string> odd = {"DL0PE", "DL0PELX", "DL0PEL\n", "XL0PEL", "DL0PEl", "", "DL0PEL;DL0PEL"};
    const std::vector<std::string> calls = {call, call + "X", call.substr(0, 1), "K" + call};
    std::string text;
    for (std::size_t i = 0; i < 300; ++i) {
        const std::string field1 = i % 3 == 0   ? odd[i / 3 % odd.size()]
                                   : i % 5 == 1 ? std::string(i % 13, 'D')
                                                : "DL0PEL";
        text += field1 + ";" + calls[i % calls.size()] + (i % 4 ? ";x;" : "") + (i % 9 == 0 ? "\r" : "\r\n");
    }
    return text;
}

struct ScanCase {
    const char* name;
    std::string text;
    std::string call;
    std::int32_t limit;
};

std::vector<ScanCase> scanCases() {
    const std::string u = "DL0PEL;";
    return {
        {"exactAndPrefixInFieldTwo", u + "Q1ABC;x;\r\n" + u + "Q1ABCD;x;\r\n" + u + "Q1AB;x;\r\n", "Q1ABC", 9},
        {"callInALaterFieldIsNoMatch", u + "K1XX;Q1ABC;\r\n" + u + "K1XX;x;;Q1ABC;\r\n" + u + "Q1ABC;\r\n", "Q1ABC", 9},
        {"fieldOneEmpty", ";Q1ABC;x\r\n;;Q1ABC;\r\n", "Q1ABC", 9},
        {"callInFieldOneIsNoMatch", "Q1ABC;K1XX;\r\nQ1ABC;Q1ABC;\r\n", "Q1ABC", 9},
        {"noSeparatorClosesFieldTwo", u + "Q1ABC\r\n" + u + "Q1ABCD\r\n" + u + "Q1ABC;\r\n", "Q1ABC", 9},
        {"lineWithoutSeparator", "Q1ABC\r\n\r\n;Q1ABC;\r\n", "Q1ABC", 9},
        {"lfInsideFieldOne", "a\n;Q1ABC;\r\nb\r\n\n;Q1ABC;\r\n", "Q1ABC", 9},
        {"lfInsideTheCall", u + "Q1\nABC;\r\n" + u + "Q1ABC;\r\n", "Q1\nABC", 9},
        {"crAloneEndsLines", u + "Q1ABC;\r" + u + "K1XX;\r" + u + "Q1ABC;\r", "Q1ABC", 9},
        {"crCrLfIsTwoLines", u + "Q1ABC;\r\r\n" + u + "Q1ABC;\r\n", "Q1ABC", 9},
        {"lastLineWithoutEnding", u + "K1XX;\r\n" + u + "Q1ABC;x", "Q1ABC", 9},
        {"lastLineWithoutEndingNoMatch", u + "Q1ABC;\r\n" + u + "K1XX;", "Q1ABC", 9},
        {"lastLineEndsInLf", u + "Q1ABC;\r\n" + u + "K1XX;\n", "Q1ABC", 9},
        {"lastLineIsAnLf", u + "Q1ABC;\r\n\n", "Q1ABC", 9},
        {"emptyFile", "", "Q1ABC", 9},
        {"onlyLineEndings", "\r\n\r\r\n", "Q1ABC", 9},
        {"thousandsOfEmptyLines", std::string(9000, '\r') + "U;Q1ABC;\r\n", "Q1ABC", 100000},
        {"stopsAtTheLimit", u + "Q1ABC;\r\n" + u + "Q1ABC;\r\n" + u + "Q1ABC;\r\n" + u + "Q1ABC;\r\n", "Q1ABC", 2},
        {"limitOnALineWithoutMatch", u + "Q1ABC;\r\n" + u + "K1XX;\r\n" + u + "Q1ABC;\r\n", "Q1ABC", 2},
        {"limitOnALineWithoutCall", u + "K1XX;\r\n" + u + "Q1ABC\r\n" + u + "Q1ABC;\r\n", "Q1ABC", 2},
        {"limitOnALineWithTheCallLater", u + "K1XX;\r\n" + u + "K2XX;Q1ABC;\r\n" + u + "Q1ABC;\r\n", "Q1ABC", 2},
        {"limitOnTheLastLineWithoutEnding", u + "K1XX;\r\n" + u + "Q1ABC;", "Q1ABC", 2},
        {"limitZeroReadsNothing", u + "Q1ABC;\r\n", "Q1ABC", 0},
        {"logShorterThanTheLimit", u + "Q1ABC;\r\n" + u + "K1XX;\r\n", "Q1ABC", 1000},
        {"separatorInTheTextMatchesNothing", "U;A;B;\r\nU;A;\r\n", "A;B", 9},
        {"crInTheTextMatchesNothing", "U;A\r;B;\r\nU;A;\r\n", "A\r", 9},
        {"emptyTextIsAPrefixOfEveryCall", "U;A;\r\nU;;\r\nU\r\n", "", 9},
        {"nulAndHighBytes", std::string("\0;Q\xE9\0;\r\n", 8) + std::string("\xFF;Q\xE9\0\xFF;\r\n", 9),
         std::string("Q\xE9\0", 3), 9},
        {"manySeparatorsBeforeTheCall", std::string(200, ';') + "Q1ABC;\r\n;" + std::string(100, 'x') + "Q1ABC;\r\n",
         "Q1ABC", 9},
        {"lineLongerThanEveryBlock", u + "Q1ABC;" + std::string(70000, 'x') + ";Q1ABC;\r\n" + u + "Q1ABC;", "Q1ABC", 9},
        {"generatedCrLf", generatedLog(1, 400, "\r\n"), "Q1ABC", 1000},
        {"generatedCrAlone", generatedLog(2, 400, "\r"), "Q1ABC", 1000},
        {"generatedShortCall", generatedLog(3, 400, "\r\n"), "Q", 1000},
        {"generatedStopsMidway", generatedLog(4, 400, "\r\n"), "Q1ABC", 250},
        {"generatedImpossibleText", generatedLog(5, 400, "\r\n"), "Q1;", 1000},
        {"generatedEmptyText", generatedLog(7, 400, "\r\n"), "", 1000},
        {"oneLetterEqualAndLongerCalls", shortCallsOfEveryKind(), "O", 1000},
        {"oneLetterStopsInsideAStep", shortCallsOfEveryKind(), "O", 307},
        {"twoLettersEqualAndLongerCalls", shortCallsOfEveryKind(), "OE", 1000},
        {"oneLetterInLaterFields", "U;K1XX;Q;QRZ;\r\nU;Q;x\r\nQ;QA;Q\r\n;QB;\r\nQ\r\n;Q", "Q", 9},
        {"digitsBeginTheDates", u + "K1XX;200503141230;2;\r\n" + u + "2E0ABC;200503141230;\r\n;20;2\r\n", "2", 9},
        {"twoDigitsBeginTheDates", u + "K1XX;200503141230;20;\r\n" + u + "20;2\r\n;2;20;\r\n", "20", 9},
        {"firstSeparatorAtEveryPlaceOneLetter", fieldOneOfEveryLength("Q1ABC"), "Q", 1000},
        {"firstSeparatorAtEveryPlaceCall", fieldOneOfEveryLength("Q1ABC"), "Q1ABC", 1000},
        {"firstSeparatorAtEveryPlaceStopsMidway", fieldOneOfEveryLength("Q1ABC"), "Q", 77},
        {"manyFalseHitsChangeTheWay", falseHitsThenMatches(), "Q1ABC", 1000},
        {"generatedDigit", generatedLog(8, 400, "\r\n"), "2", 1000},
        {"fieldOneNearlyTheUsualOneCall", fieldOneNearlyTheUsualOne("Q1ABC"), "Q1ABC", 1000},
        {"fieldOneNearlyTheUsualOneLetter", fieldOneNearlyTheUsualOne("Q1ABC"), "Q", 1000},
        {"fieldOneNearlyTheUsualOneLongCall", fieldOneNearlyTheUsualOne("2E0ABC/QRP/P"), "2E0ABC/QRP/P", 1000},
        {"generatedOneLetterCrAlone", generatedLog(9, 400, "\r"), "K", 1000},
    };
}

TEST(CallScanner, AgreesWithAPlainScanAcrossBlockEdges) {
    for (const auto& c : scanCases()) {
        SCOPED_TRACE(c.name);
        const Outcome expected = reference(c.text, c.call, c.limit, "m");
        for (CallScanner::Kernel kernel : scanKernels()) {
            SCOPED_TRACE(scanKernelName(kernel));
            // Every piece size puts a hit, a CR LF pair and a 64-byte step across a read somewhere.
            for (std::size_t piece : {1, 2, 3, 7, 64, 1000, 1 << 20}) {
                for (std::size_t block :
                     {std::size_t{1}, std::size_t{5}, std::size_t{100}, std::size_t{4096}, CallScanner::kBlockSize}) {
                    if (piece == 1 && block > 100) continue;  // as slow as it is pointless
                    EXPECT_EQ(scan(c.text, c.call, c.limit, "m", piece, block, kernel), expected)
                        << "piece " << piece << " block " << block;
                }
            }
        }
    }
}

// The search steps line by line after a match until a line passes its filters, then skips
// again: any mix of the two steps passes the same lines, also when the calls that only
// begin with the text go to a sink and only exact matches come back.
// Asked for exact matches only, the scan finds the plain scan's exact matches and nothing
// else, and passes the same lines.
TEST(CallScanner, OnlyExactMatchesFindsTheExactOnes) {
    for (const auto& c : scanCases()) {
        SCOPED_TRACE(c.name);
        Outcome expected = reference(c.text, c.call, c.limit, "m");
        std::erase_if(expected.found, [](const Found& f) { return !f.exact; });
        for (CallScanner::Kernel kernel : scanKernels()) {
            SCOPED_TRACE(scanKernelName(kernel));
            for (std::size_t size : {std::size_t{7}, std::size_t{100}, CallScanner::kBlockSize}) {
                MemoryInput input(c.text, size);
                CallScanner scanner(input, c.call, c.limit, size, kernel);
                scanner.onlyExact();
                Outcome out;
                for (CallScanner::Match m; scanner.nextMatch(m);) {
                    out.found.push_back({m.number, std::string(m.line), std::string(m.call), m.exact});
                }
                out.linesRead = scanner.linesRead();
                out.lastLine = scanner.lastLine();
                out.failed = scanner.failed();
                EXPECT_EQ(out, expected) << "pieces and blocks of " << size;
            }
        }
    }
}

TEST(CallScanner, LineStepsAndMatchStepsMix) {
    for (const auto& c : scanCases()) {
        SCOPED_TRACE(c.name);
        for (const bool sink : {false, true}) {
            for (const std::string steps : {"m", "l", "ml", "mll", "lm"}) {
                if (steps == "m" && !sink) continue;  // the test above
                const Outcome expected = reference(c.text, c.call, c.limit, steps, std::string::npos, sink);
                for (CallScanner::Kernel kernel : scanKernels()) {
                    for (std::size_t piece : {3, 1 << 20}) {
                        for (std::size_t block : {std::size_t{5}, CallScanner::kBlockSize}) {
                            EXPECT_EQ(
                                scan(c.text, c.call, c.limit, steps, piece, block, kernel, std::string::npos, sink),
                                expected)
                                << "steps " << steps << (sink ? " sink" : "") << " kernel " << scanKernelName(kernel)
                                << " piece " << piece << " block " << block;
                        }
                    }
                }
            }
        }
    }
}

// What the scan finds, written out: a call that begins field 2, in no other field.
TEST(CallScanner, FindsTheCallsThatBeginWithTheText) {
    const std::string log =
        "DL0PEL;OE1AB;200503141230;OE1;\r\n"  // 1
        "DL0PEL;K1XX;OE1AB;O;\r\n"            // 2: the text in later fields only
        ";O;20050314\r\n"                     // 3: field 1 empty
        "X;OE;2\r"                            // 4: a CR alone ends it
        "DL0PEL;2E0ABC;2;\r\n"                // 5
        "DL0PEL;O\r\n"                        // 6: no ";" closes field 2
        "DL0PEL;20;2005\r\n";                 // 7
    struct Case {
        const char* name;
        std::string text;
        std::vector<Found> found;
    };
    const std::vector<Case> cases = {
        {"oneLetter", "O", {{1, "", "OE1AB", false}, {3, ";O;20050314", "O", true}, {4, "", "OE", false}}},
        {"digit", "2", {{5, "", "2E0ABC", false}, {7, "", "20", false}}},
        {"twoDigits", "20", {{7, "DL0PEL;20;2005", "20", true}}},
        {"digitsOfADate", "2005", {}},
        {"wholeCall", "OE1AB", {{1, "DL0PEL;OE1AB;200503141230;OE1;", "OE1AB", true}}},
        {"prefixOfTwoCalls", "OE", {{1, "", "OE1AB", false}, {4, "X;OE;2", "OE", true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (CallScanner::Kernel kernel : scanKernels()) {
            for (std::size_t block : {std::size_t{5}, CallScanner::kBlockSize}) {
                const Outcome out = scan(log, c.text, 100, "m", 1 << 20, block, kernel);
                EXPECT_EQ(out.found, c.found) << scanKernelName(kernel) << " block " << block;
                EXPECT_EQ(out.linesRead, 7);
                EXPECT_EQ(out.lastLine, "DL0PEL;20;2005");
            }
        }
    }
}

// A read failure ends the scan with the lines known to be complete, as LineReader does.
TEST(CallScanner, ReadFailureKeepsTheLinesBeforeIt) {
    const std::string text = generatedLog(6, 60, "\r\n");
    for (const char* call : {"Q1ABC", "Q"}) {
        for (std::size_t failAt :
             {std::size_t{0}, std::size_t{1}, text.size() / 3, text.size() / 2 + 1, text.size() - 1}) {
            SCOPED_TRACE(failAt);
            const Outcome expected = reference(text, call, 1000, "m", failAt);
            ASSERT_TRUE(expected.failed);
            for (CallScanner::Kernel kernel : scanKernels()) {
                for (std::size_t piece : {1, 7, 4096}) {
                    EXPECT_EQ(scan(text, call, 1000, "m", piece, 16, kernel, failAt), expected)
                        << call << " " << scanKernelName(kernel) << " piece " << piece;
                }
            }
        }
    }
}

// What both scans must find, written out: a fault shared by both fails here. A match that
// is not exact carries no line.
TEST(CallScanner, FindsTheseLines) {
    const std::string u = "DL0PEL;";
    struct Case {
        ScanCase scan;
        Outcome expected;
    };
    const std::vector<Case> cases = {
        {{"exactAndPrefixInFieldTwo", u + "Q1ABC;x;\r\n" + u + "Q1ABCD;x;\r\n" + u + "Q1AB;x;\r\n", "Q1ABC", 9},
         {{{1, "DL0PEL;Q1ABC;x;", "Q1ABC", true}, {2, "", "Q1ABCD", false}}, 3, "DL0PEL;Q1AB;x;"}},
        {{"callInALaterFieldIsNoMatch", u + "K1XX;Q1ABC;\r\n" + u + "K1XX;x;;Q1ABC;\r\n" + u + "Q1ABC;\r\n", "Q1ABC",
          9},
         {{{3, "DL0PEL;Q1ABC;", "Q1ABC", true}}, 3, "DL0PEL;Q1ABC;"}},
        {{"noSeparatorClosesFieldTwo", u + "Q1ABC\r\n" + u + "Q1ABCD\r\n" + u + "Q1ABC;\r\n", "Q1ABC", 9},
         {{{3, "DL0PEL;Q1ABC;", "Q1ABC", true}}, 3, "DL0PEL;Q1ABC;"}},
        {{"crAloneEndsLines", u + "Q1ABC;\r" + u + "K1XX;\r" + u + "Q1ABC;\r", "Q1ABC", 9},
         {{{1, "DL0PEL;Q1ABC;", "Q1ABC", true}, {3, "DL0PEL;Q1ABC;", "Q1ABC", true}}, 3, "DL0PEL;Q1ABC;"}},
        {{"lfInsideTheCall", u + "Q1\nABC;\r\n" + u + "Q1ABC;\r\n", "Q1\nABC", 9},
         {{{1, "DL0PEL;Q1\nABC;", "Q1\nABC", true}}, 2, "DL0PEL;Q1ABC;"}},
        {{"stopsAtTheLimit", u + "Q1ABC;1\r\n" + u + "Q1ABC;2\r\n" + u + "Q1ABC;3\r\n", "Q1ABC", 2},
         {{{1, "DL0PEL;Q1ABC;1", "Q1ABC", true}, {2, "DL0PEL;Q1ABC;2", "Q1ABC", true}}, 2, "DL0PEL;Q1ABC;2"}},
        {{"lastLineWithoutEnding", u + "K1XX;\r\n" + u + "Q1ABC;x", "Q1ABC", 9},
         {{{2, "DL0PEL;Q1ABC;x", "Q1ABC", true}}, 2, "DL0PEL;Q1ABC;x"}},
        {{"emptyTextIsAPrefixOfEveryCall", "U;A;\r\nU;;\r\nU\r\n", "", 9},
         {{{1, "", "A", false}, {2, "U;;", "", true}}, 3, "U"}},
        {{"emptyFile", "", "Q1ABC", 9}, {{}, 0, ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scan.name);
        EXPECT_EQ(reference(c.scan.text, c.scan.call, c.scan.limit, "m"), c.expected);
        for (CallScanner::Kernel kernel : scanKernels()) {
            for (std::size_t size : {std::size_t{1}, CallScanner::kBlockSize}) {
                EXPECT_EQ(scan(c.scan.text, c.scan.call, c.scan.limit, "m", size, size, kernel), c.expected)
                    << scanKernelName(kernel) << ", pieces and blocks of " << size;
            }
        }
    }
}

}  // namespace
}  // namespace pelmar
