/*
 * Checks the functions that take a log line apart and the table that turns a frequency into a
 * band. A line is a row of fields, each closed by ";"; the date, time and kHz texts are cut from
 * single fields by position. The last test joins the two halves, passing a frequency in Hz through
 * khzText and its result to bandOf, which answers with an empty text when no band fits.
 */
#include <gtest/gtest.h>

#include "core/BandTable.h"
#include "core/LogLine.h"

namespace pelmar {
namespace {

TEST(LogLine, Fields) {
    struct Case {
        const char* name;
        std::string line;
        int n;
        // No value means that the field is not closed by a separator, which differs from an empty
        // field. In "U;Q1ABC;x" field 3 has no value, while in "U;;x;" field 2 is an empty text.
        std::optional<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"firstField", "U;Q1ABC;x;", 1, "U"},
        {"secondField", "U;Q1ABC;x;", 2, "Q1ABC"},
        {"emptyBetweenTwoSeparators", "U;;x;", 2, ""},
        {"lastFieldWithoutClosingSeparator", "U;Q1ABC;x", 3, std::nullopt},
        {"lineWithoutSeparator", "U", 1, std::nullopt},
        {"fieldBeyondLine", "U;Q1ABC;", 10, std::nullopt},
        {"emptyLine", "", 2, std::nullopt},
        {"tenthField", "1;2;3;4;5;6;7;8;9;SSB;11", 10, "SSB"},
        {"spacesKept", "U; Q1ABC ;", 2, " Q1ABC "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto got = fieldOf(c.line, c.n);
        EXPECT_EQ(got.has_value(), c.expected.has_value());
        if (got && c.expected) {
            EXPECT_EQ(*got, *c.expected);
        }
        // field() does not keep that difference: a missing field and an empty one both give an
        // empty text.
        EXPECT_EQ(field(c.line, c.n), c.expected.value_or(""));
    }
}

TEST(LogLine, SeparatorPositions) {
    std::string_view line = "U;Q1ABC;200503141230;a;;;14074000;b;c;M;";
    EXPECT_EQ(separatorPos(line, 1), 1u);
    // The first three fields take 1, 5 and 12 characters, so their separators stand at 1, 7 and
    // 20; "a" is at 21 and the fourth separator at 22.
    EXPECT_EQ(separatorPos(line, 4), 22u);  // 0-based
    EXPECT_EQ(separatorPos(line, 5), 23u);
    EXPECT_EQ(separatorPos(line, 11), std::string_view::npos);
    EXPECT_EQ(separatorPos("", 1), std::string_view::npos);
}

TEST(LogLine, GridTexts) {
    struct Case {
        const char* name;
        std::string field3;
        std::string date;
        std::string time;
    };
    // The texts are cut by position and short input is not refused. "2005" has a year but no month
    // or day, so both dots remain in front of it: "..2005".
    const std::vector<Case> cases = {
        {"fullStamp", "200503141230", "14.03.2005", "1230"},
        {"extraCharactersIgnored", "20050314123059", "14.03.2005", "1230"},
        {"tenCharacters", "2005031412", "14.03.2005", "12"},
        {"emptyField", "", "..", ""},
        {"yearOnly", "2005", "..2005", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(gridDateText(c.field3), c.date);
        EXPECT_EQ(gridTimeText(c.field3), c.time);
    }
    EXPECT_EQ(khzText("14074000"), "14074");
    // khzText drops the last three characters, so a text of three or fewer leaves nothing.
    EXPECT_EQ(khzText("000"), "");
    EXPECT_EQ(khzText("12"), "");
    EXPECT_EQ(khzText("1234"), "1");
}

TEST(BandTable, BothSidesOfEveryBound) {
    struct Row {
        const char* band;
        int lower;
        int upper;
    };
    // 15m and 10m carry their real upper bounds.
    const std::vector<Row> rows = {{"160m", 1700, 2000},  {"80m", 3499, 4000},    {"40m", 6999, 7500},
                                   {"30m", 9999, 10300},  {"20m", 13999, 14500},  {"17m", 17999, 18500},
                                   {"15m", 20999, 21600}, {"12m", 24499, 25000},  {"10m", 27999, 30000},
                                   {"6m", 49999, 52000},  {"2m", 140999, 149000}, {"70cm", 419999, 450000}};
    // Both bounds lie outside the band. For 160m, 1700 and 2000 give no band, while 1701 and 1999
    // do.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.band);
        EXPECT_EQ(BandTable::bandOf(std::to_string(r.lower)), "");
        EXPECT_EQ(BandTable::bandOf(std::to_string(r.lower + 1)), r.band);
        EXPECT_EQ(BandTable::bandOf(std::to_string(r.upper - 1)), r.band);
        EXPECT_EQ(BandTable::bandOf(std::to_string(r.upper)), "");
    }
}

TEST(BandTable, FrequenciesOfEveryBandAndOddTexts) {
    struct Case {
        std::string hz;
        std::string band;
    };
    // 13999000 and 4000000 fall exactly on a bound after the cut to kHz. The last entries are not
    // plain digits, or are too long for a 64-bit number, and must give no band rather than one for
    // a part of the text.
    const std::vector<Case> cases = {
        {"1840000", "160m"},
        {"3573000", "80m"},
        {"7074000", "40m"},
        {"10136000", "30m"},
        {"14074000", "20m"},
        {"18100000", "17m"},
        {"21074000", "15m"},
        {"24915000", "12m"},
        {"28074000", "10m"},
        {"50313000", "6m"},
        {"144174000", "2m"},
        {"432100000", "70cm"},
        {"13999000", ""},
        {"4000000", ""},
        {"000", ""},
        {"14 074000", ""},
        {"+14074000", ""},
        {"14074.5000", ""},
        {"999999999999999999999999", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hz);
        EXPECT_EQ(BandTable::bandOf(khzText(c.hz)), c.band);
    }
}

}  // namespace
}  // namespace pelmar
