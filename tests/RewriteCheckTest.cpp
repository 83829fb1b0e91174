#include <gtest/gtest.h>

#include "TestSupport.h"
#include "logfiles/engine/RewriteCheck.h"

// What tells a rewrite cut short from another program's change: the old text made again
// from the new text and its edits, and the log's pages held against both.

namespace pelmar {
namespace {

using saving::ByteSource;
using saving::EditScript;

// A file's bytes, read in pieces of at most `piece`, as the engine reads its files.
class BytesFile : public InputFile {
public:
    explicit BytesFile(std::string bytes, std::size_t piece = 7) : bytes_(std::move(bytes)), piece_(piece) {}
    long long read(char* buffer, std::size_t size) override {
        const std::size_t n = std::min({size, piece_, bytes_.size() - std::min(at_, bytes_.size())});
        std::copy_n(bytes_.data() + at_, n, buffer);
        at_ += n;
        return static_cast<long long>(n);
    }
    bool seek(std::uint64_t offset) override {
        at_ = static_cast<std::size_t>(offset);
        return true;
    }
    std::string error() const override { return {}; }

private:
    std::string bytes_;
    std::size_t piece_;
    std::size_t at_ = 0;
};

std::string drain(const ByteSource& source, std::size_t n) {
    std::string out(n, '?');
    EXPECT_TRUE(source(out.data(), n));
    return out;
}

// Every kind of change a rewrite makes to a line comes undone exactly, alone and together.
TEST(RewriteCheck, EditsMakeTheOldTextAgain) {
    struct Line {
        std::string old, now;
    };
    struct Case {
        const char* name;
        std::vector<Line> lines;
    };
    const std::vector<Case> cases = {
        {"stampInField5", {{"A;Q1;d;a;;;\r\n", "A;Q1;d;a;20050314;;\r\n"}}},
        {"stampsInBoth", {{"A;Q1;d;a;;;x\r\n", "A;Q1;d;a;20050314;20050314;x\r\n"}}},
        {"stampTakenBack", {{"A;Q1;d;a;20050314;;\r\n", "A;Q1;d;a;;;\r\n"}}},
        {"crAloneEndedByCrLf", {{"A;Q1;d\r", "A;Q1;d\r\n"}}},
        {"lastLineWithoutEnd", {{"A;Q1;d", "A;Q1;d\r\n"}}},
        {"stampSameAsItsNeighbours", {{"A;11;;;11;", "A;11;;11;;11;"}}},
        {"unchangedBetween", {{"a;;;\r\n", "a;;1;\r\n"}, {"same\r\n", "same\r\n"}, {"b;;\r", "b;;\r\n"}}},
        {"nothing", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string old, now;
        EditScript edits;
        for (const Line& l : c.lines) {
            if (l.old != l.now) edits.addLine(now.size(), l.old, l.now);
            old += l.old;
            now += l.now;
        }
        for (std::size_t piece : {1, 3, 64}) {
            BytesFile temp(now, piece);
            EXPECT_EQ(drain(saving::oldText(temp, edits.bytes()), old.size()), old);
        }
    }
}

// The old text "o…", the new text "N…", over three pages and a bit; the rewrite writes the
// range from `split` first, then the range before it.
TEST(RewriteCheck, EachPageIsOldNewOrCutShort) {
    constexpr std::size_t kPage = 4096, kSize = 3 * kPage + 100, kSplit = 2 * kPage + 50;
    const std::string old(kSize, 'o'), now(kSize, 'N');
    auto with = [&](std::string log, std::size_t from, std::size_t to, const std::string& text) {
        return log.replace(from, to - from, text, from, to - from);
    };
    struct Case {
        const char* name;
        std::string log;
        bool foreign;
        std::size_t where = 0;  // when foreign
    };
    std::string host = old;
    host[kPage + 7] = 'H';
    std::string hostInNew = now;
    hostInNew[kSize - 3] = 'H';
    const std::vector<Case> cases = {
        {"untouched", old, false},
        {"rewritten", now, false},
        {"firstRangeCutShort", with(old, kSplit, kSplit + 30, now), false},
        {"secondRangeCutShort", with(with(old, kSplit, kSize, now), 0, kPage + 9, now), false},
        // A power cut: the pages the system had written back, each whole.
        {"pagesOfBothRanges", with(with(old, kSplit, kSize, now), kPage, 2 * kPage, now), false},
        // Foreign where a piece's bytes are each old or new, but not as a write leaves them:
        // the place is the piece's start.
        {"cutShortTwice", with(with(old, kSplit, kSplit + 30, now), 0, 9, now), true, kSplit},
        {"oldThenNewInOnePiece", with(old, 100, 200, now), true, 0},
        {"hostByteInTheOldText", host, true, kPage + 7},
        {"hostByteInTheNewText", hostInNew, true, kSize - 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BytesFile log(c.log, 1000), was(old, 1000), will(now, 1000);
        const saving::PageComparison pages =
            saving::comparePages(log, 0, kSize, kSplit, saving::bytesOf(was, 0), saving::bytesOf(will, 0));
        ASSERT_TRUE(pages.read);
        EXPECT_EQ(pages.foreign, c.foreign);
        if (c.foreign) {
            EXPECT_EQ(pages.where, c.where);
        } else {
            EXPECT_EQ(pages.anyNew, c.log != old);
        }
    }
}

}  // namespace
}  // namespace pelmar
