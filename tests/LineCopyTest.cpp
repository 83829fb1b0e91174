/*
 * Checks that copying a log in blocks, by copyLines or by copyLinesInto with a BlockWriter, gives
 * the same bytes, lines and last line as reading and writing one line at a time. A CR ends a line
 * and takes a directly following LF with it, an LF alone is part of the line, and each line is
 * written with CR LF. The inputs and outputs live in memory, so the tests can choose how many
 * bytes a read yields and when reading or writing fails. The same texts are run with many piece
 * and block sizes, since an ending split between two reads is the hard case.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "platform/LineReader.h"
#include "testing/MemoryInput.h"

namespace pelmar {
namespace {

using testing::MemoryInput;

// Collects what is written; fails once `room` bytes are taken.
class MemoryOutput : public OutputFile {
public:
    // The default, the largest std::size_t, means there is no limit in practice.
    explicit MemoryOutput(std::size_t room = std::string::npos) : room_(room) {}
    bool write(const char* data, std::size_t size) override {
        // A write that does not fit is refused whole, and text stays as it was. A smaller one may
        // still succeed afterwards, which the test of failures in the background relies on.
        if (text.size() + size > room_) return false;
        text.append(data, size);
        return true;
    }
    bool seek(std::uint64_t) override { return true; }
    bool truncate(std::uint64_t) override { return true; }
    bool sync() override { return true; }
    bool close() override { return true; }
    std::string error() const override { return "No space left on device"; }
    std::string text;

private:
    std::size_t room_;
};

// Keeps the lines it is given.
class LineList : public LineSink {
public:
    // Copies the bytes, so the list stays valid whatever becomes of the memory behind the view.
    void line(std::string_view text) override { lines.emplace_back(text); }
    std::vector<std::string> lines;
};

// The line-by-line copy that copyLines must agree with.
LineCopy reference(const std::string& text, std::string& written, std::vector<std::string>* lines = nullptr) {
    MemoryInput input(text, 4096);
    MemoryOutput output;
    LineReader reader(input);
    LineWriter writer(output);
    LineCopy copy;
    std::string_view line;
    while (reader.next(line)) {
        if (lines) lines->emplace_back(line);
        writer.writeLine(line);
        copy.anyLine = true;
        // Taken as a copy on each round, because the view is set anew by the next call of next().
        // After the loop it holds the last line.
        copy.lastLine.assign(line);
    }
    // The writer may still hold bytes back, so output.text is complete only after this.
    writer.flush();
    written = output.text;
    return copy;
}

// The standard fixes the sequence of mt19937 for a given seed, and the plain remainder avoids the
// distributions, whose results differ between libraries. A failing text can thus be made again
// from its seed.
std::string generated(unsigned seed) {
    std::mt19937 random(seed);
    // Neighbouring pieces also join into new cases: a "\r" followed by a "\n" becomes one CR LF,
    // and "\r" before "\r\n" ends a line and then a blank one.
    const std::vector<std::string> pieces = {"DL0PEL;Q1ABC;200503141230;", "\r\n", "\r", "\n", "", "x;y;",
                                             std::string(300, 'z')};
    std::string text;
    for (int i = 0; i < 300; ++i) text += pieces[random() % pieces.size()];
    return text;
}

TEST(CopyLines, WritesWhatLineByLineCopyingWrites) {
    struct Case {
        const char* name;
        std::string text;
    };
    // The text with a NUL needs its length of 10 spelled out, or the string would end at the NUL.
    const std::vector<Case> cases = {
        {"emptyFileWritesNothing", ""},
        {"crLfLinesUnchanged", "a;b\r\nc;d\r\n"},
        {"crAloneGainsLf", "a\rb\rc\r"},
        {"lfInsideLineKept", "a\nb\r\nc"},
        {"lastLineWithoutEndingGetsCrLf", "a\r\nb"},
        {"lastLineEndingInLf", "a\r\nb\n"},
        {"lastLineIsAnLf", "a\r\n\n"},
        {"blankLines", "\r\n\r\n\r"},
        {"crCrLf", "a\r\r\nb"},
        {"onlyACr", "\r"},
        {"nulAndHighBytes", std::string("a\0\xFF\x80;\xE9\r\x00\r\n", 10)},
        {"lineLongerThanBlocks", std::string(5000, 'x') + "\r" + std::string(3000, 'y')},
        {"generated", generated(1)},
        {"generatedOther", generated(2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string expectedText;
        std::vector<std::string> expectedLines;
        const LineCopy expected = reference(c.text, expectedText, &expectedLines);
        // Every piece size moves a CR LF pair and a lone CR across a read somewhere.
        for (std::size_t piece : {1, 2, 3, 7, 1000, 1 << 20}) {
            // With blocks of one byte each CR LF is split; with 4096 the line of 5000 bytes spans
            // two blocks or more. Piece and block vary independently, as a read may return less
            // than a block.
            for (std::size_t block :
                 {std::size_t{1}, std::size_t{2}, std::size_t{5}, std::size_t{4096}, LineReader::kBlockSize}) {
                MemoryInput input(c.text, piece);
                MemoryOutput output;
                LineList seen;
                const LineCopy copy = copyLines(input, &output, block, &seen);
                EXPECT_EQ(output.text, expectedText) << "piece " << piece << " block " << block;
                EXPECT_EQ(seen.lines, expectedLines) << "piece " << piece << " block " << block;
                EXPECT_EQ(copy.lastLine, expected.lastLine) << "piece " << piece << " block " << block;
                EXPECT_EQ(copy.anyLine, expected.anyLine);
                EXPECT_FALSE(copy.readFailed);
                EXPECT_FALSE(copy.writeFailed);

                // The same through a writer in the background that takes few bytes at once, so
                // that blocks wait for it and its buffers go round.
                MemoryInput again(c.text, piece);
                // Declared outside the inner braces so that it outlives the writer, which holds on
                // to it until it is destroyed.
                MemoryOutput behind;
                {
                    BlockWriter writer(behind, true, 16);
                    copyLinesInto(again, writer, block);
                    // Has to come before behind.text is read, as until then blocks may still be on
                    // their way. Its result tells whether all of them were written.
                    EXPECT_TRUE(writer.finish());
                }
                EXPECT_EQ(behind.text, expectedText) << "in the background, piece " << piece << " block " << block;
            }
        }
    }
}

// The bytes both copies must write, written out: a fault shared by both fails here.
TEST(CopyLines, WritesTheseBytes) {
    struct Case {
        const char* name;
        std::string text;
        std::string written;
        bool anyLine;
        std::string lastLine;
    };
    // In "a\r\r\nb" the first CR ends "a", the CR LF ends an empty line, and "b" gains an ending.
    // A file of blank lines and an empty file both have an empty lastLine; only anyLine tells them
    // apart.
    const std::vector<Case> cases = {
        {"emptyFileWritesNothing", "", "", false, ""},
        {"crLfLinesUnchanged", "a;b\r\nc;d\r\n", "a;b\r\nc;d\r\n", true, "c;d"},
        {"crAloneGainsLf", "a\rb\rc\r", "a\r\nb\r\nc\r\n", true, "c"},
        {"lfInsideLineKept", "a\nb\r\nc", "a\nb\r\nc\r\n", true, "c"},
        {"lastLineEndingInLf", "a\r\nb\n", "a\r\nb\n\r\n", true, "b\n"},
        {"lastLineIsAnLf", "a\r\n\n", "a\r\n\n\r\n", true, "\n"},
        {"blankLines", "\r\n\r\n\r", "\r\n\r\n\r\n", true, ""},
        {"crCrLf", "a\r\r\nb", "a\r\n\r\nb\r\n", true, "b"},
        {"onlyACr", "\r", "\r\n", true, ""},
        {"nulAndHighBytes", std::string("a\0\xFF\x80;\xE9\r\x00\r\n", 10),
         std::string("a\0\xFF\x80;\xE9\r\n\x00\r\n", 11), true, std::string(1, '\0')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string viaLines;
        const LineCopy lineByLine = reference(c.text, viaLines);
        // Holds the line-by-line copy itself to the written-out bytes, since the test above takes
        // its expectations from it.
        EXPECT_EQ(viaLines, c.written);
        EXPECT_EQ(lineByLine.anyLine, c.anyLine);
        EXPECT_EQ(lineByLine.lastLine, c.lastLine);
        for (std::size_t size : {std::size_t{1}, LineReader::kBlockSize}) {
            MemoryInput input(c.text, size);
            MemoryOutput output;
            const LineCopy copy = copyLines(input, &output, size);
            EXPECT_EQ(output.text, c.written) << "pieces and blocks of " << size;
            EXPECT_EQ(copy.anyLine, c.anyLine);
            EXPECT_EQ(copy.lastLine, c.lastLine);
        }
    }
}

// Without a place to write, or after a write failed, the copy still finds the last line.
TEST(CopyLines, ReadsToTheLastLineWhenWritingFails) {
    const std::string text = generated(3) + "U1;Q1ABC;\r\nlast;line";
    // Endings can only grow in the copy, so the output is at least as long as the text and none of
    // these rooms is enough. They make the writing fail at the first byte, soon after, and midway.
    for (std::size_t room : {std::size_t{0}, std::size_t{10}, text.size() / 2}) {
        SCOPED_TRACE(room);
        MemoryInput input(text, 7);
        MemoryOutput output(room);
        const LineCopy copy = copyLines(input, &output, 64);
        EXPECT_TRUE(copy.writeFailed);
        EXPECT_EQ(copy.lastLine, "last;line");
    }
    MemoryInput input(text, 7);
    const LineCopy copy = copyLines(input, nullptr, 64);
    // Having no output is not a failed write: the caller only wanted the last line.
    EXPECT_FALSE(copy.writeFailed);
    EXPECT_EQ(copy.lastLine, "last;line");
}

// A writer in the background writes nothing after a failed write: a later, smaller block
// that would fit must not leave a hole in the copy.
TEST(CopyLines, InTheBackgroundNothingIsWrittenAfterAFailure) {
    const std::string text = generated(4);
    std::string expected;
    reference(text, expected);
    for (std::size_t room : {std::size_t{0}, std::size_t{100}, expected.size() / 2}) {
        SCOPED_TRACE(room);
        MemoryInput input(text, 7);
        MemoryOutput output(room);
        BlockWriter writer(output, true, 64);
        const LineCopy copy = copyLinesInto(input, writer, 64);
        EXPECT_FALSE(writer.finish());
        EXPECT_FALSE(copy.readFailed);
        // What was written must be an exact beginning of the full copy. A block written after a
        // refused one would put later bytes in the gap and break this.
        EXPECT_EQ(output.text, expected.substr(0, output.text.size()));
        EXPECT_LT(output.text.size(), expected.size());
    }
}

TEST(CopyLines, ReadFailureIsReported) {
    const std::string text = "a\r\nb\r\nc";
    // Reading fails after 4 bytes, that is after "a\r\nb". The "b" has no ending yet and may be
    // cut short, so "a" stays the last line; at a true end of file an unended line does count.
    MemoryInput input(text, 7, 4);
    MemoryOutput output;
    const LineCopy copy = copyLines(input, &output, 64);
    EXPECT_TRUE(copy.readFailed);
    EXPECT_EQ(copy.lastLine, "a");
}

}  // namespace
}  // namespace pelmar
