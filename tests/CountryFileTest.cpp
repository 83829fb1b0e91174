/*
 * Checks that country data parsed from two text formats, comma-separated rows and colon headings
 * with alias lists, gives the same entities, and that calls resolve to the right one. Text goes
 * through parsed() into a CountryFile; placeOf() then asks resolveCall() about a call and turns
 * the resulting index into a name. The small fixture tables carry the exact expectations, while
 * the last test compares the full-size installed files with each other. Damaged input is parsed
 * directly, because there a failure with its line and reason is the expected result.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "CountryFixture.h"
#include "awards/engine/CallResolver.h"
#include "awards/engine/CountryFile.h"

namespace pelmar {
namespace {

using testing::kCtyCsv;
using testing::kCtyDat;

// A failed parse is reported with its line and reason, but the file is still returned: gtest's
// ASSERT macros leave with a plain return and so cannot be used in a function that returns a
// value. A test that goes on to index entities should check entityCount() first.
CountryFile parsed(std::string_view text, CountryFormat format) {
    CountryFile file;
    CountryFileFault fault;
    EXPECT_TRUE(file.parse(text, format, &fault)) << "line " << fault.line << ": " << fault.what;
    return file;
}

// The entity's name, "-" on a ship or aircraft, "?" for an unknown call.
std::string placeOf(const CountryFile& file, std::string_view call) {
    const CallEntity e = resolveCall(file, call);
    if (e.place == CallPlace::Mobile) return "-";
    if (e.place == CallPlace::Unknown) return "?";
    // The index means something only here, once the two places without an entity are ruled out.
    return file.entity(e.entity).name;
}

TEST(CountryFile, ReadsEntitiesAndFoldsAwardOnlyAreas) {
    for (auto [format, text] : {std::pair{CountryFormat::Csv, kCtyCsv}, std::pair{CountryFormat::Dat, kCtyDat}}) {
        SCOPED_TRACE(format == CountryFormat::Csv ? "csv" : "dat");
        const CountryFile file = parsed(text, format);
        // Rows are counted as read, entities after folding: the three rows whose prefix starts
        // with "*" (*4U1V, *GM/s, *IT9) get no entity of their own, so 21 - 3 = 18.
        EXPECT_EQ(file.rowCount(), 21u);
        // Vienna's centre, Shetland and Sicily are areas of Austria, Scotland and Italy.
        ASSERT_EQ(file.entityCount(), 18u);
        // Entities keep the order of their rows with the folded ones left out, which makes index 2
        // below Conway Reef in both formats.
        std::vector<std::string> names;
        for (std::size_t i = 0; i < file.entityCount(); ++i) names.push_back(file.entity(i).name);
        EXPECT_EQ(names,
                  (std::vector<std::string>{"Spratly Islands", "Fiji", "Conway Reef", "Rotuma Island",
                                            "United Nations HQ", "West Malaysia", "Fed. Rep. of Germany", "France",
                                            "England", "Scotland", "Italy", "United States", "Hawaii", "Kure Island",
                                            "Austria", "European Russia", "Asiatic Russia", "Canada"}));
        EXPECT_EQ(file.entity(2).prefix, "3D2/c");
        // The dat heading has no field for the DXCC number, so an entity read from it reports 0.
        EXPECT_EQ(file.entity(2).dxcc, format == CountryFormat::Csv ? 489 : 0);
        // Taken from the alias =VER20230502, which both tables list under Canada.
        EXPECT_EQ(file.version(), "20230502");
    }
}

TEST(CountryFile, LineEndsOfEveryKind) {
    // A lone "\r" must end a line as well; a reader that splits only at "\n" would see the whole
    // table as one line.
    for (const char* end : {"\r\n", "\r"}) {
        std::string csv;
        for (char c : kCtyCsv) c == '\n' ? csv += end : csv += c;
        EXPECT_EQ(parsed(csv, CountryFormat::Csv).entityCount(), 18u);
        std::string dat;
        for (char c : kCtyDat) c == '\n' ? dat += end : dat += c;
        EXPECT_EQ(parsed(dat, CountryFormat::Dat).entityCount(), 18u);
    }
}

TEST(CountryFile, DamagedFilesSayWhereAndWhat) {
    struct Case {
        const char* name;
        CountryFormat format;
        std::string text;
        // Counted from 1; 0 means the fault belongs to no single line, as in a text without any
        // entry.
        std::int64_t line;
        // Only a part of the message, looked up with find(), so the words around it are free to
        // change.
        std::string what;
    };
    const std::string fiji = "3D2,Fiji,176,OC,32,56,-17.78,-177.92,-12.0,3D2 =3D5X;\n";
    const std::string fijiDat = "Fiji:  32:  56:  OC:  -17.78:  -177.92:  -12.0:  3D2:\n    3D2,=3D5X;\n";
    // The binary case gives its length of 4 explicitly, since a std::string made from the bare
    // literal would end at the leading zero byte.
    const std::vector<Case> cases = {
        {"emptyFile", CountryFormat::Csv, "", 0, "holds no entity"},
        {"blankLinesOnly", CountryFormat::Dat, "\n  \n", 0, "holds no entity"},
        {"csvRowCutShort", CountryFormat::Csv, fiji + "3D2/c,Conway Reef,489,OC,32", 2, "5 fields, not 10"},
        {"csvLastRowWithoutSemicolon", CountryFormat::Csv, fiji + "1A,Malta,246,EU,15,28,41.90,-12.43,-1.0,1A", 2,
         "does not end with \";\""},
        {"csvNumberNoNumber", CountryFormat::Csv, "3D2,Fiji,17x,OC,32,56,-17.78,-177.92,-12.0,3D2;", 1,
         "DXCC number \"17x\""},
        {"csvNoPrefix", CountryFormat::Csv, "*,Fiji,176,OC,32,56,-17.78,-177.92,-12.0,3D2;", 1, "no prefix"},
        {"csvAliasWithOddCharacter", CountryFormat::Csv, fiji + "DL,Germany,230,EU,14,28,51,-10,-1,DA D#L;\n", 2,
         "\"D#L\" holds a character"},
        {"csvOverrideNotClosed", CountryFormat::Csv, "K,United States,291,NA,5,8,37.60,91.87,5.0,K K0(4[7];", 1,
         "\"K0(4[7]\" has an override that is not closed"},
        {"csvLoneEquals", CountryFormat::Csv, "3D2,Fiji,176,OC,32,56,-17.78,-177.92,-12.0,3D2 =;", 1, "names no call"},
        {"csvBinaryBytes", CountryFormat::Csv, fiji + std::string("\x00\x01\x02;\n", 4), 2, "fields, not 10"},
        {"datHeadingWithTooFewFields", CountryFormat::Dat, "Fiji:  32:  56:  OC:  3D2:\n    3D2;\n", 1,
         "no heading of an entry"},
        {"datEndsInsideAnEntry", CountryFormat::Dat, fijiDat + "Malta: 15: 28: EU: 41.90: -12.43: -1.0: 1A:\n    1A,",
         4, "ends inside the entry of Malta"},
        {"datNextHeadingBeforeSemicolon", CountryFormat::Dat,
         "Fiji:  32:  56:  OC:  -17.78:  -177.92:  -12.0:  3D2:\n    3D2,\n" + fijiDat, 3,
         "entry of Fiji does not end with \";\""},
        {"datTextAfterSemicolon", CountryFormat::Dat,
         "Fiji:  32:  56:  OC:  -17.78:  -177.92:  -12.0:  3D2:\n    3D2; 3D5\n", 2, "text follows"},
        {"csvFileReadAsDat", CountryFormat::Dat, fiji, 1, "no heading of an entry"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CountryFile file;
        CountryFileFault fault;
        EXPECT_FALSE(file.parse(c.text, c.format, &fault));
        EXPECT_EQ(fault.line, c.line);
        EXPECT_NE(fault.what.find(c.what), std::string::npos) << fault.what;
        // Parsing is all or nothing: no entity is left even where a valid Fiji entry stands before
        // the fault.
        EXPECT_EQ(file.entityCount(), 0u);
    }
}

// Suffixes can look like prefixes. M and MM are listed for England and Scotland, yet K1ABC/M stays
// in the United States and K1ABC/MM has no entity, while II0PN/MM keeps Italy because the file
// lists that call whole.
TEST(CallResolver, CallFormsGiveTheirEntity) {
    struct Case {
        const char* name;
        std::string_view call;
        std::string place;
    };
    // A call listed whole wins over prefixes, and a longer prefix over a shorter one: 9M0SEA is
    // West Malaysia although 9M0 is Spratly Islands, and KH7KX meets KH7K before KH7. A digit
    // after the slash takes the place of the call's own, so UA3ABC/9 counts like UA9ABC.
    const std::vector<Case> cases = {
        {"exactCallBeatsItsPrefix", "9M0SEA", "West Malaysia"},
        {"exactCallWithSlashBeatsPortable", "3D2AG/P", "Rotuma Island"},
        {"exactCallOnlyWhole", "3D2AGX", "Fiji"},
        {"longestPrefixWins", "9M0ABC", "Spratly Islands"},
        {"shorterPrefixOtherwise", "9M2ABC", "West Malaysia"},
        {"fourLetterPrefix", "KH7KX", "Kure Island"},
        {"threeLetterPrefix", "KH7AB", "Hawaii"},
        {"oneLetterPrefix", "W1AW", "United States"},
        {"prefixBeforeSlash", "DL/OE1GPV", "Fed. Rep. of Germany"},
        {"prefixAfterSlash", "OE1GPV/DL", "Fed. Rep. of Germany"},
        {"areaAfterSlash", "K1ABC/KH6", "Hawaii"},
        {"areaBeforeSlash", "KH6/K1ABC", "Hawaii"},
        {"portable", "OE1GPV/P", "Austria"},
        {"mobile", "K1ABC/M", "United States"},
        {"lowPower", "DL1ABC/QRP", "Fed. Rep. of Germany"},
        {"alternativeAddress", "G4ABC/A", "England"},
        {"twoSuffixes", "OE1GPV/DL/P", "Fed. Rep. of Germany"},
        {"digitTakesTheCallsDigit", "K1ABC/7", "United States"},
        {"digitMovesToAnotherEntity", "UA3ABC/9", "Asiatic Russia"},
        {"maritimeMobile", "K1ABC/MM", "-"},
        {"aeronauticalMobile", "DL1ABC/AM", "-"},
        {"listedMaritimeCallKeepsItsEntity", "II0PN/MM", "Italy"},
        {"awardOnlyAreaCountsForItsEntity", "IT9ABC", "Italy"},
        {"awardOnlyCallCountsForItsEntity", "GM0AVR", "Scotland"},
        {"areaListedByTwoRows", "4U1VIC", "Austria"},
        {"lowerCaseCall", "oe1gpv", "Austria"},
        {"blanksAround", " DL1ABC ", "Fed. Rep. of Germany"},
        {"noPrefixOfTheFile", "ZL1ABC", "?"},
        {"unknownPlaceNotGuessedFromTheCall", "K1ABC/XYZ1", "?"},
        {"threeParts", "DL/OE/K1ABC", "?"},
        {"twoCallsAlike", "DL1AB/OE1AB", "?"},
        {"digitWithoutCallDigit", "DL/7", "?"},
        {"spaceInside", "DL1 ABC", "?"},
        {"empty", "", "?"},
    };
    for (auto [format, text] : {std::pair{CountryFormat::Csv, kCtyCsv}, std::pair{CountryFormat::Dat, kCtyDat}}) {
        const CountryFile file = parsed(text, format);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (format == CountryFormat::Csv ? " (csv)" : " (dat)"));
            EXPECT_EQ(placeOf(file, c.call), c.place);
        }
    }
}

// The files Debian's hamradio-files installs: both formats give the same entity for every
// call and prefix they list, and the 340 DXCC entities.
TEST(CountryFile, PackagedFormatsAgree) {
    std::ifstream csvIn("/usr/share/hamradio-files/cty.csv", std::ios::binary);
    std::ifstream datIn("/usr/share/hamradio-files/cty.dat", std::ios::binary);
    if (!csvIn || !datIn) GTEST_SKIP() << "hamradio-files is not installed";
    std::stringstream csvText, datText;
    csvText << csvIn.rdbuf();
    datText << datIn.rdbuf();
    // str() copies the text without moving the read position, so getline() below still starts at
    // the first row.
    const CountryFile csv = parsed(csvText.str(), CountryFormat::Csv);
    const CountryFile dat = parsed(datText.str(), CountryFormat::Dat);
    EXPECT_EQ(csv.entityCount(), 340u);
    EXPECT_EQ(dat.entityCount(), 340u);
    EXPECT_EQ(csv.version(), dat.version());
    // Every alias of every row, taken from the csv's lines.
    std::string line;
    int aliases = 0;
    while (std::getline(csvText, line)) {
        // The alias list is the last comma-separated field, parted by blanks and closed by ";".
        std::string list = line.substr(line.rfind(',') + 1);
        std::istringstream words(list.substr(0, list.find(';')));
        for (std::string word; words >> word;) {
            // Marks are stripped to get a plain call: K0(4)[7] is looked up as K0, =II0PN/MM(40)
            // as II0PN/MM.
            std::string call = word.substr(word.front() == '=' ? 1 : 0);
            call = call.substr(0, call.find_first_of("([<{~"));
            const CallEntity a = resolveCall(csv, call), b = resolveCall(dat, call);
            ASSERT_EQ(a.place, b.place) << call;
            if (a.place == CallPlace::Entity) {
                // Compared by prefix, because an index is only good for the CountryFile that gave
                // it.
                EXPECT_EQ(csv.entity(a.entity).prefix, dat.entity(b.entity).prefix) << call;
            }
            ++aliases;
        }
    }
    // Without this the test would also pass if the loop had found no aliases to compare.
    EXPECT_GT(aliases, 10000);
}

}  // namespace
}  // namespace pelmar
