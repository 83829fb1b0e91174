/*
 * Checks how LineReader cuts a byte stream into lines and how LineWriter writes them out, with
 * small in-memory files at the other end. A CR ends a line, an LF right after it belongs to that
 * ending, and an LF anywhere else is part of the text. The table tests repeat each text with
 * several read and block sizes, because the lines and their offsets must not depend on where the
 * data is cut.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/LineReader.h"
#include "testing/MemoryInput.h"

namespace pelmar {
namespace {

using testing::MemoryInput;

std::vector<std::string> linesOf(const std::string& text, std::size_t piece, std::size_t block) {
    MemoryInput input(text, piece);
    LineReader reader(input, block);
    // Each view is copied into a string at once, so the result does not rely on how long a view
    // from next() stays valid.
    std::vector<std::string> lines;
    std::string_view line;
    while (reader.next(line)) lines.emplace_back(line);
    // The count takes in the line endings as well, so three one-letter lines parted by two CRs
    // must give 5.
    EXPECT_EQ(reader.consumed(), text.size());
    return lines;
}

struct LineCase {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
};

TEST(LineReader, LineRules) {
    // The case with a NUL passes the length 6 explicitly, as a std::string made from a plain
    // literal would end at the first NUL.
    const std::vector<LineCase> cases = {
        {"emptyFileHasNoLines", "", {}},
        {"crLfEndsLine", "a;b\r\nc;d\r\n", {"a;b", "c;d"}},
        {"crAloneEndsLine", "a\rb\rc", {"a", "b", "c"}},
        {"lfInsideLineKept", "a\nb\r\nc", {"a\nb", "c"}},
        {"lastLineWithoutEnding", "a\r\nb", {"a", "b"}},
        {"blankLinesCount", "\r\n\r\n\r", {"", "", ""}},
        {"crCrLfIsTwoLines", "a\r\r\nb", {"a", "", "b"}},
        {"lfAloneIsALine", "\n", {"\n"}},
        {"nulAndHighBytesPass", std::string("a\0\xFF\x80;\xE9", 6) + "\r\n", {std::string("a\0\xFF\x80;\xE9", 6)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every piece size moves the CR / LF pair across a read boundary somewhere.
        for (std::size_t piece : {1u, 2u, 3u, 7u, 4096u}) {
            for (std::size_t block : {2u, 3u, 1024u}) {
                EXPECT_EQ(linesOf(c.text, piece, block), c.lines) << "piece " << piece << " block " << block;
            }
        }
    }
}

// Where each line begins, also when the LF of a CR LF arrives only with the next block.
TEST(LineReader, LineStartIsExactAcrossBlockEdges) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::size_t> starts;
    };
    // Offsets count from 0 and include the endings. In lfInsideLine the LF at 1 starts no line, CR
    // and LF stand at 3 and 4, and so the second line starts at 5.
    const std::vector<Case> cases = {
        {"crLfLines", "ab\r\ncd\r\ne", {0, 4, 8}},
        {"crAloneLines", "ab\rcd\re", {0, 3, 6}},
        {"blankLines", "\r\n\r\n\rx", {0, 2, 4, 5}},
        {"lfInsideLine", "a\nb\r\nc\r\n", {0, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (std::size_t piece : {1u, 2u, 3u, 4096u}) {
            for (std::size_t block : {2u, 3u, 1024u}) {
                MemoryInput input(c.text, piece);
                LineReader reader(input, block);
                std::vector<std::size_t> starts;
                std::string_view line;
                while (reader.next(line)) starts.push_back(reader.lineStart());
                EXPECT_EQ(starts, c.starts) << "piece " << piece << " block " << block;
            }
        }
    }
}

TEST(LineReader, LineLongerThanBlockGrowsBuffer) {
    std::string longLine(100000, 'x');
    auto lines = linesOf(longLine + "\r\nshort", 4096, 16);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], longLine);
    EXPECT_EQ(lines[1], "short");
}

class FailingInput : public InputFile {
public:
    long long read(char* buffer, std::size_t size) override {
        // The first read succeeds and each later one fails, so the error comes after one complete
        // line and the beginning of another.
        if (served_) return -1;
        served_ = true;
        const char text[] = "a\r\nb";
        // sizeof counts the literal's closing NUL; without the minus one a fifth byte would reach
        // the reader.
        std::size_t n = std::min(size, sizeof text - 1);
        std::memcpy(buffer, text, n);
        return static_cast<long long>(n);
    }
    std::string error() const override { return "Input/output error"; }

private:
    bool served_ = false;
};

TEST(LineReader, ReadFailureStopsAndIsReported) {
    FailingInput input;
    LineReader reader(input);
    std::string_view line;
    ASSERT_TRUE(reader.next(line));
    EXPECT_EQ(line, "a");
    EXPECT_FALSE(reader.next(line));  // "b" is not known to be complete
    EXPECT_TRUE(reader.failed());
    EXPECT_EQ(reader.error(), "Input/output error");
}

class Collector : public OutputFile {
public:
    bool write(const char* data, std::size_t size) override {
        text.append(data, size);
        return true;
    }
    bool seek(std::uint64_t) override { return true; }
    bool truncate(std::uint64_t) override { return true; }
    bool sync() override { return true; }
    bool close() override { return true; }
    std::string error() const override { return {}; }
    std::string text;
};

TEST(LineWriter, EveryLineGetsCrLf) {
    Collector out;
    // With a buffer of 4, "abc" and its ending already need 5 bytes, and the last line alone is
    // far longer than the buffer.
    LineWriter writer(out, 4);
    for (const char* l : {"", "abc", "a much longer line than the buffer"}) ASSERT_TRUE(writer.writeLine(l));
    ASSERT_TRUE(writer.flush());
    EXPECT_EQ(out.text, "\r\nabc\r\na much longer line than the buffer\r\n");
}

}  // namespace
}  // namespace pelmar
