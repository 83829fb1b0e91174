/*
 * Checks the two checksums and the marker text that records a save in progress. The checksum tests
 * feed the same bytes whole, in two pieces and joined from finished sums, and expect one value
 * throughout. The marker tests build a SaveMarker, turn it into text with formatMarker, and give
 * that text to parseMarker whole, cut short or damaged. The three answers carry the meaning:
 * Complete for a usable record, Incomplete for a first part that stops early, Malformed for text
 * that an interrupted write cannot explain. Versions 2 and 4 stand for growing saves, 3 and 5 for
 * shortening ones, and 1 for the earliest form.
 */
#include <gtest/gtest.h>

#include "logfiles/engine/Crc32.h"
#include "logfiles/engine/Crc32c.h"
#include "logfiles/engine/SaveMarker.h"
#include "testing/MarkerRecords.h"

namespace pelmar {

namespace {

using testing::formatRecords;

TEST(Crc32, KnownValueInAnyPieces) {
    const std::string text = "123456789";
    Crc32 whole;
    whole.update(text);
    EXPECT_EQ(whole.value(), 0xCBF43926u);
    std::string longer;
    // The cast keeps the low eight bits. As 7 is odd, the first 256 steps give each byte value
    // once, and the last 44 repeat the beginning.
    for (int i = 0; i < 300; ++i) longer += static_cast<char>(i * 7);
    Crc32 once;
    once.update(longer);
    // Cut 0 makes the first piece empty, which must leave the sum as it was. The last cut is 299,
    // leaving one byte for the second piece.
    for (std::size_t cut = 0; cut <= longer.size(); cut += 13) {
        Crc32 parts;
        parts.update(std::string_view(longer).substr(0, cut));
        parts.update(std::string_view(longer).substr(cut));
        EXPECT_EQ(parts.value(), once.value()) << cut;
    }
    EXPECT_EQ(Crc32().value(), 0u);
}

// The three-stream path runs over stretches of 12 KiB; the values were computed bit by bit
// by another program.
// Every kernel this processor runs, the one chosen and the table that runs anywhere.
TEST(Crc32c, KnownValuesInAnyPieces) {
    std::string longer;
    // Without i / 256 the text would repeat every 256 bytes, and blocks taken in the wrong order
    // could give the right sum. With it, byte 0 is 0 and byte 256 is 1, and no 256-byte block
    // equals another within these 40000 bytes.
    for (int i = 0; i < 40000; ++i) longer += static_cast<char>((i * 7 + i / 256) % 256);
    for (Crc32c::Kernel kernel : Crc32c::kernels()) {
        SCOPED_TRACE(kernel == Crc32c::Kernel::Table ? "table" : "instruction");
        Crc32c nine(kernel);
        nine.update("123456789");
        EXPECT_EQ(nine.value(), 0xE3069283u);
        EXPECT_EQ(Crc32c(kernel).value(), 0u);
        // The cuts sit on and beside the edges: 7 and 8 around a word of eight bytes, 12287 to
        // 12289 around one stretch of 12 KiB. 0 and 40000 leave one piece empty.
        for (std::size_t cut : {0, 1, 7, 8, 12287, 12288, 12289, 20000, 39999, 40000}) {
            SCOPED_TRACE(cut);
            Crc32c parts(kernel);
            parts.update(std::string_view(longer).substr(0, cut));
            parts.update(std::string_view(longer).substr(cut));
            EXPECT_EQ(parts.value(), 0xDF67AF12u);
        }
    }
}

// A sum of two pieces from the pieces' sums, as the read pass joins what it read once.
TEST(Crc32c, JoinedFromThePiecesSums) {
    std::string longer;
    for (int i = 0; i < 40000; ++i) longer += static_cast<char>((i * 7 + i / 256) % 256);
    for (std::size_t cut : {0, 1, 7, 8, 4096, 12289, 39999, 40000}) {
        SCOPED_TRACE(cut);
        Crc32c first, second;
        first.update(std::string_view(longer).substr(0, cut));
        second.update(std::string_view(longer).substr(cut));
        // The third argument is the length of the second piece, not the first. At cut 40000 it is
        // 0 and the first sum must come back unchanged; at cut 0 the first sum is that of no bytes
        // and the second must come back.
        EXPECT_EQ(Crc32c::joined(first.value(), second.value(), longer.size() - cut), 0xDF67AF12u);
        // Appending changes the running sum itself, so the update after it shows that more bytes
        // can follow a joined piece, not just that the value reads right.
        first.append(second.value(), longer.size() - cut);
        first.update("123456789");
        Crc32c whole;
        whole.update(longer + "123456789");
        EXPECT_EQ(first.value(), whole.value());
    }
    // Lengths beyond what any test feeds: joining is associative, with the high bits of the
    // lengths as with the low.
    const std::uint32_t x = 0x12345678u, y = 0x9ABCDEF0u, z = 0x0F1E2D3Cu;
    for (std::uint64_t l : {std::uint64_t{1} << 32, (std::uint64_t{1} << 40) + 12345, std::uint64_t{3}}) {
        const std::uint64_t m = (std::uint64_t{1} << 33) + 7;
        // Here l is the length belonging to y and m the one belonging to z. Either way round, x is
        // moved on by l + m bytes and y by m, so the two results must agree.
        EXPECT_EQ(Crc32c::joined(Crc32c::joined(x, y, l), z, m), Crc32c::joined(x, Crc32c::joined(y, z, m), l + m));
    }
}

// A growing save's record as this Pelmar writes it (version 4), or an earlier one's (2).
SaveMarker sample(std::string name = "MixW2.log", int version = 4) {
    SaveMarker m;
    m.version = version;
    m.logname = std::move(name);
    // The new size is 16 more than the old, and the first change lies below both, as a growing
    // save's record requires.
    m.oldSize = 123456;
    m.firstChange = 7890;
    m.newSize = 123472;
    // Set for version 2 alone. The other version keeps the default, which expectSame compares as
    // well, so a value read into the wrong version's field shows up.
    if (version == 2) m.prefixCrc = 0x89ABCDEFu;
    m.oldCrc = 0x01234567u;
    m.tempCrc = 0xFEDCBA98u;
    if (version == 4) {
        m.editBytes = 31;
        m.editCrc = 0x55AA55AAu;
    }
    return m;
}

// Compares field by field without stopping, so one run names all the fields that differ. The
// carried fields and wholeLength are not compared here; the shortening test looks at those. A new
// field in the marker needs its own line, or a round trip that loses it still passes.
void expectSame(const SaveMarker& a, const SaveMarker& b) {
    EXPECT_EQ(a.version, b.version);
    EXPECT_EQ(a.logname, b.logname);
    EXPECT_EQ(a.oldSize, b.oldSize);
    EXPECT_EQ(a.firstChange, b.firstChange);
    EXPECT_EQ(a.newSize, b.newSize);
    EXPECT_EQ(a.prefixCrc, b.prefixCrc);
    EXPECT_EQ(a.oldCrc, b.oldCrc);
    EXPECT_EQ(a.tempCrc, b.tempCrc);
    EXPECT_EQ(a.editBytes, b.editBytes);
    EXPECT_EQ(a.editCrc, b.editCrc);
    EXPECT_EQ(a.hasHostBytes, b.hasHostBytes);
    EXPECT_EQ(a.hostBytes, b.hostBytes);
    EXPECT_EQ(a.hostCrc, b.hostCrc);
}

// Any name a file system allows reads back as itself, ":" and "\" included where the
// system allows them, and control bytes and "%" escaped.
TEST(SaveMarker, RoundTripAndEveryCutIsIncomplete) {
    // Covers a space, the escape sign itself, a line ending inside the name, a delete character, a
    // lone high byte and a two-byte UTF-8 letter. An unescaped CR LF would end the name's line
    // early.
    std::vector<std::string> names = {std::string("odd %name\r\n\x7F\xE4.log"), "MixW2.log",
                                      "d\xC3\xBC"
                                      "ren.log"};
#ifndef _WIN32
    names.push_back("contest:2005.log");
    names.push_back("a\\b.log");
#endif
    for (int version : {2, 4})
        for (const std::string& name : names) {
            SCOPED_TRACE(name + ", version " + std::to_string(version));
            const SaveMarker m = sample(name, version);
            const std::string text = formatMarker(m);
            SaveMarker back;
            ASSERT_EQ(parseMarker(text, back), MarkerState::Complete);
            expectSame(back, m);
            // A marker written only in part never reads as complete, whatever length it reached.
            for (std::size_t cut = 0; cut < text.size(); ++cut) {
                // Cut 0 is empty text and the last cut lacks a single byte. Both must be
                // Incomplete, not Malformed, since a crash can leave either.
                EXPECT_EQ(parseMarker(text.substr(0, cut), back), MarkerState::Incomplete) << cut;
            }
        }
}

// The second part is written after the first; cut short, it is left out and the record
// stands as the first part says.
TEST(SaveMarker, SecondPartReadWholeOrLeftOut) {
    for (int version : {2, 4}) {
        SCOPED_TRACE(version);
        SaveMarker m = sample("MixW2.log", version);
        const std::string first = formatMarker(m);
        const std::string second = formatHostBytes(57, 0x76543210u);
        SaveMarker back;
        ASSERT_EQ(parseMarker(first + second, back), MarkerState::Complete);
        m.hasHostBytes = true;
        m.hostBytes = 57;
        m.hostCrc = 0x76543210u;
        expectSame(back, m);
        // Cut 0 leaves the first part alone. Unlike a cut in the first part, a cut here still
        // gives Complete.
        for (std::size_t cut = 0; cut < second.size(); ++cut) {
            SCOPED_TRACE(cut);
            ASSERT_EQ(parseMarker(first + second.substr(0, cut), back), MarkerState::Complete);
            // The same object held 57 host bytes from the whole text parsed above, so this also
            // shows that parsing clears what an earlier call left behind.
            EXPECT_FALSE(back.hasHostBytes);
            EXPECT_EQ(back.hostBytes, 0u);
        }
    }
}

// A record of an earlier Pelmar, as it wrote them.
TEST(SaveMarker, EarlierRecordIsRead) {
    // Written out by hand instead of formatted, so that a change to formatMarker cannot alter both
    // sides of the comparison.
    const std::string text =
        "Pelmar save in progress\r\nlog MixW2.log\r\nold-size 100\r\nfirst-change 40\r\nnew-size 108\r\n"
        "crc32 1234abcd\r\nend\r\n";
    SaveMarker m;
    ASSERT_EQ(parseMarker(text, m), MarkerState::Complete);
    EXPECT_EQ(m.version, 1);
    EXPECT_EQ(m.oldSize, 100u);
    EXPECT_EQ(m.firstChange, 40u);
    EXPECT_EQ(m.newSize, 108u);
    EXPECT_EQ(m.tempCrc, 0x1234ABCDu);
    // Equal to new-size: the 40 bytes before the first change are not taken off for this version.
    EXPECT_EQ(m.tempNewText(), 108u);
    EXPECT_EQ(formatMarker(m), text);
    // The first two lines take 25 and 15 bytes, so 50 bytes end in "old-size 1". A number whose
    // line is not finished must not be taken as 1.
    EXPECT_EQ(parseMarker(text.substr(0, 50), m), MarkerState::Incomplete);
    // Version 1 has no second part, so even a well-formed one after its end is refused.
    EXPECT_EQ(parseMarker(text + formatHostBytes(1, 1), m), MarkerState::Malformed);
}

TEST(SaveMarker, DamagedMarkersAreMalformed) {
    for (int version : {2, 4}) {
        SCOPED_TRACE(version);
        SaveMarker good = sample("MixW2.log", version);
        good.oldSize = 100;
        good.firstChange = 40;
        good.newSize = 108;
        good.oldCrc = 0x1234ABCDu;
        const std::string text = formatMarker(good);
        // If the format changes and the searched text is gone, find gives npos and replace throws.
        // The case then fails loudly instead of testing an undamaged marker.
        auto replaced = [&](const std::string& from, const std::string& to) {
            std::string t = text;
            t.replace(t.find(from), from.size(), to);
            return t;
        };
        // Changes the values before formatting, so the text is well formed and it is parseMarker
        // that has to refuse what it says.
        auto with = [&](auto change) {
            SaveMarker m = good;
            change(m);
            return formatMarker(m);
        };
        struct Case {
            const char* name;
            std::string text;
        };
        // With an old size of 100, a first change at 101 lies outside the old text, one at 100
        // with a new size of 100 leaves no new text to write, and a new size of 99 is no growing
        // save. Text after the end is refused when it cannot be the beginning of a second part:
        // "more" cannot, while a cut "host-bytes" line could.
        const std::vector<Case> cases = {
            {"otherHeading", replaced("Pelmar save", "Pelmar sale")},
            {"numberWithLetters", replaced("old-size 100", "old-size 1O0")},
            {"numberEmpty", replaced("new-size 108", "new-size ")},
            {"crcTooShort", replaced("1234abcd", "1234abc")},
            {"badEscape", replaced("log MixW2.log", "log Mix%G2.log")},
            {"nameWithFolder", with([](SaveMarker& m) { m.logname = "../MixW2.log"; })},
            {"nameWithSlash", with([](SaveMarker& m) { m.logname = "a/b.log"; })},
            {"nameWithNul", with([](SaveMarker& m) { m.logname = std::string("a\0b", 3); })},
            {"nameDotDot", with([](SaveMarker& m) { m.logname = ".."; })},
            {"emptyName", with([](SaveMarker& m) { m.logname = ""; })},
            {"firstChangeBeyondOldSize", with([](SaveMarker& m) { m.firstChange = 101; })},
            {"firstChangeAtNewSize", with([](SaveMarker& m) { m.newSize = m.oldSize = m.firstChange = 100; })},
            {"newTextShorter", with([](SaveMarker& m) { m.newSize = 99; })},
            {"textAfterTheEnd", text + "more"},
            {"linesAfterTheEnd", text + "end\r\n"},
            {"textAfterTheSecondPart", text + formatHostBytes(3, 4) + "x"},
            {"secondPartWithoutCrc", text + "host-bytes 3\r\nend\r\n"},
            {"linesSwapped", replaced("old-size 100\r\nfirst-change 40", "first-change 40\r\nold-size 100")},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            SaveMarker m;
            EXPECT_EQ(parseMarker(c.text, m), MarkerState::Malformed);
        }
    }
}

}  // namespace
// A shortening save's records, cut at any byte a crash can leave, read as the last whole one;
// out of order they make the marker malformed.
TEST(SaveMarker, ShorteningRecordsCutAtEveryByte) {
    for (int version : {3, 5}) {
        SCOPED_TRACE(version);
        SaveMarker m;
        m.version = version;
        m.logname = "MixW2.log";
        m.oldSize = 900;
        m.firstChange = 100;
        m.newSize = 884;
        const std::string first = formatMarker(m);
        // What the marker must say once this record is whole; until then the previous step's
        // values hold.
        struct Step {
            std::string text;
            bool hasHostBytes, hasCarried;
            std::uint64_t hostBytes, carried;
        };
        // The counts are totals, not additions: 75 includes the first 40. A carried record repeats
        // the count and sum of the host-bytes record before it, and only then may a larger count
        // follow.
        const std::vector<Step> steps = {
            {formatHostBytes(40, 0x11111111), true, false, 40, 0},
            {formatCarried(40, 0x11111111), true, true, 40, 40},
            {formatHostBytes(75, 0x22222222), true, true, 75, 40},
            {formatCarried(75, 0x22222222), true, true, 75, 75},
        };
        std::string text = first;
        SaveMarker expected = m;
        for (const Step& step : steps) {
            for (std::size_t cut = 0; cut < step.text.size(); ++cut) {
                SCOPED_TRACE(text.size() + cut);
                SaveMarker back;
                ASSERT_EQ(parseMarker(text + step.text.substr(0, cut), back), MarkerState::Complete);
                EXPECT_EQ(back.hasHostBytes, expected.hasHostBytes);
                EXPECT_EQ(back.hostBytes, expected.hostBytes);
                EXPECT_EQ(back.hasCarried, expected.hasCarried);
                EXPECT_EQ(back.carried, expected.carried);
                // The length ends at the last whole record, leaving out the cut one's bytes, so it
                // stays the same for each cut within a step.
                EXPECT_EQ(back.wholeLength, text.size());
            }
            // Text and expectation move on together, after the cuts, so the next step is cut
            // behind a whole record.
            text += step.text;
            expected.hasHostBytes = step.hasHostBytes;
            expected.hasCarried = step.hasCarried;
            expected.hostBytes = step.hostBytes;
            expected.carried = step.carried;
            SaveMarker back;
            ASSERT_EQ(parseMarker(text, back), MarkerState::Complete);
            // The shortest form of the same state reads as that state.
            SaveMarker again;
            // After the third step 75 host bytes are known but 40 carried, so the rewritten
            // records must keep the two counts apart.
            ASSERT_EQ(parseMarker(first + formatRecords(back), again), MarkerState::Complete);
            EXPECT_EQ(again.hostBytes, back.hostBytes);
            EXPECT_EQ(again.carried, back.carried);
            EXPECT_EQ(again.hasCarried, back.hasCarried);
        }
        SaveMarker back;
        // These records are all whole, so being cut short cannot excuse them. The last one repeats
        // 40 after 40 was carried: a new count has to be larger.
        for (const std::string& wrong :
             {first + formatCarried(40, 0x11111111),                              // nothing to carry
              first + steps[0].text + formatHostBytes(50, 0x33333333),            // not carried yet
              first + steps[0].text + formatCarried(41, 0x11111111),              // another count
              first + steps[0].text + steps[1].text + formatHostBytes(40, 1)}) {  // no more bytes
            EXPECT_EQ(parseMarker(wrong, back), MarkerState::Malformed) << wrong;
        }
        SaveMarker longer = m;
        // One more than the old size of 900. The growing versions have the opposite limit,
        // refusing 99 for an old size of 100.
        longer.newSize = 901;  // a shortening save's marker is for shorter text only
        EXPECT_EQ(parseMarker(formatMarker(longer), back), MarkerState::Malformed);
    }
}

}  // namespace pelmar
