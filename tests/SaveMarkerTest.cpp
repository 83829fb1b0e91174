#include <gtest/gtest.h>

#include "logfiles/Crc32.h"
#include "logfiles/SaveMarker.h"

namespace pelmar {
namespace {

TEST(Crc32, KnownValueInAnyPieces) {
    const std::string text = "123456789";
    Crc32 whole;
    whole.update(text);
    EXPECT_EQ(whole.value(), 0xCBF43926u);
    std::string longer;
    for (int i = 0; i < 300; ++i) longer += static_cast<char>(i * 7);
    Crc32 once;
    once.update(longer);
    for (std::size_t cut = 0; cut <= longer.size(); cut += 13) {
        Crc32 parts;
        parts.update(std::string_view(longer).substr(0, cut));
        parts.update(std::string_view(longer).substr(cut));
        EXPECT_EQ(parts.value(), once.value()) << cut;
    }
    EXPECT_EQ(Crc32().value(), 0u);
}

TEST(SaveMarker, RoundTripAndEveryCutIsIncomplete) {
    const SaveMarker m{std::string("odd %name\r\n\x7F\xE4.log"), 123456, 7890, 123472, 0x89ABCDEFu};
    const std::string text = formatMarker(m);
    SaveMarker back;
    ASSERT_EQ(parseMarker(text, back), MarkerState::Complete);
    EXPECT_EQ(back.logname, m.logname);
    EXPECT_EQ(back.oldSize, m.oldSize);
    EXPECT_EQ(back.firstChange, m.firstChange);
    EXPECT_EQ(back.newSize, m.newSize);
    EXPECT_EQ(back.crc, m.crc);
    // A marker written only in part never reads as complete, whatever length it reached.
    for (std::size_t cut = 0; cut < text.size(); ++cut) {
        EXPECT_EQ(parseMarker(text.substr(0, cut), back), MarkerState::Incomplete) << cut;
    }
}

TEST(SaveMarker, DamagedMarkersAreMalformed) {
    const SaveMarker good{"MixW2.log", 100, 40, 108, 0x1234ABCDu};
    const std::string text = formatMarker(good);
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string t = text;
        t.replace(t.find(from), from.size(), to);
        return t;
    };
    struct Case {
        const char* name;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"otherHeading", replaced("Pelmar save", "Pelmar sale")},
        {"numberWithLetters", replaced("old-size 100", "old-size 1O0")},
        {"numberEmpty", replaced("new-size 108", "new-size ")},
        {"crcTooShort", replaced("1234abcd", "1234abc")},
        {"badEscape", replaced("log MixW2.log", "log Mix%G2.log")},
        {"nameWithFolder", formatMarker({"../MixW2.log", 100, 40, 108, 1})},
        {"nameWithBackslash", formatMarker({"a\\b.log", 100, 40, 108, 1})},
        {"emptyName", formatMarker({"", 100, 40, 108, 1})},
        {"firstChangeBeyondOldSize", formatMarker({"MixW2.log", 100, 101, 108, 1})},
        {"firstChangeAtNewSize", formatMarker({"MixW2.log", 100, 100, 100, 1})},
        {"textAfterTheEnd", text + "more"},
        {"linesAfterTheEnd", text + "end\r\n"},
        {"linesSwapped", replaced("old-size 100\r\nfirst-change 40", "first-change 40\r\nold-size 100")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SaveMarker m;
        EXPECT_EQ(parseMarker(c.text, m), MarkerState::Malformed);
    }
}

}  // namespace
}  // namespace pelmar
