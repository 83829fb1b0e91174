/*
 * Checks how the award counts follow the log and its country file, and how they are shown and
 * announced. A test writes a log and country files into temporary folders, calls followAwards to
 * bring the shared book up to date, then reads tallies, view rows and texts from it. Changing the
 * files between two calls shows when the book reads again. The save tests go through
 * SaveButton_Click, which stamps cards into the log and announces first confirmations.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CountryFixture.h"
#include "SearchSupport.h"
#include "commands/AwardCommands.h"
#include "commands/Commands.h"
#include "core/SpokenText.h"

namespace pelmar {
namespace {

using testing::crlf;
using testing::kCtyCsv;
using testing::kCtyDat;
using testing::qsoLine;
using testing::TempFolder;
using testing::writeFile;

// A folder with a log and perhaps a country file, beside a folder that stands for the package's.
struct AwardHarness : testing::Harness {
    TempFolder packaged;

    // The packaged folder is set before the first followAwards, so the book looks in this test's
    // own folder, which stays empty until a test writes a country file there.
    explicit AwardHarness(const std::vector<std::string>& log) {
        writeLog(crlf(log));
        ctx.state.logname = "MixW2.log";
        awardBook(ctx).setPackagedFolder(packaged.path());
    }
    const AwardBook& book() { return awardBook(ctx); }
};

const std::vector<std::string> kSmallLog = {
    qsoLine("3D2AB", "", "14074000", "FT8"),           // Fiji, 20m
    qsoLine("3D2AB", "", "7074000", "FT8"),            // Fiji, 40m
    qsoLine("OE1GPV", "20240301", "14074000", "FT8"),  // Austria, 20m, confirmed
    qsoLine("OE3XYZ", "", "7030000", "CW"),            // Austria, 40m
    qsoLine("OE1GPV", "", "14074000", "FT8"),          // Austria, 20m again
    qsoLine("W1AW", "20240301", "3525000", "CW"),      // United States, 80m, confirmed
};

TEST(AwardSources, TheLogsFolderWinsOverThePackage) {
    AwardHarness h(kSmallLog);
    writeFile(h.packaged.path() / "cty.csv", std::string(kCtyCsv));
    // The monthly update dropped beside the log: here a file of one entity and a later release.
    const std::string update = "3D2,Fiji,176,OC,32,56,-17.78,-177.92,-12.0,3D2 =VER20240101;\n";
    writeFile(h.path("cty.csv"), update);

    ASSERT_TRUE(followAwards(h.ctx));
    EXPECT_EQ(h.book().countries().source.path, h.path("cty.csv"));
    EXPECT_FALSE(h.book().countries().source.packaged);
    EXPECT_EQ(h.book().countries().countries.entityCount(), 1u);
    EXPECT_NE(countryFileText(h.book()).find("(the log's folder), release 2024-01-01, 1 DXCC entity."),
              std::string::npos)
        << countryFileText(h.book());
    EXPECT_EQ(h.book().tally().totals().worked, 1);  // only Fiji is known to it
    EXPECT_FALSE(followAwards(h.ctx));               // nothing changed: nothing read again

    // Removing the winning file must bring the packaged one back and recount the unchanged log:
    // worked goes from 1 to 3 as Austria and the United States are known again.
    std::filesystem::remove(h.path("cty.csv"));
    ASSERT_TRUE(followAwards(h.ctx));
    EXPECT_EQ(h.book().countries().source.path, h.packaged.path() / "cty.csv");
    EXPECT_TRUE(h.book().countries().source.packaged);
    EXPECT_NE(countryFileText(h.book()).find("(packaged), release 2023-05-02, 18 DXCC entities."), std::string::npos);
    EXPECT_EQ(h.book().tally().totals().worked, 3);

    // A cty.dat dropped into the log's folder wins too.
    writeFile(h.path("cty.dat"), std::string(kCtyDat));
    ASSERT_TRUE(followAwards(h.ctx));
    EXPECT_EQ(h.book().countries().source.path, h.path("cty.dat"));
}

TEST(AwardSources, DamagedFileReportedAndTheNextOneUsed) {
    AwardHarness h(kSmallLog);
    writeFile(h.packaged.path() / "cty.csv", std::string(kCtyCsv));
    // The second line stops after six fields where the first has ten. One bad line rejects the
    // whole file, good Fiji line included, so three entities are counted below from the packaged
    // file and not one.
    writeFile(h.path("cty.csv"), "3D2,Fiji,176,OC,32,56,-17.78,-177.92,-12.0,3D2;\n1A,Malta,246,EU,15,28\n");
    followAwards(h.ctx);
    ASSERT_TRUE(h.book().countries().found);
    EXPECT_EQ(h.book().countries().source.path, h.packaged.path() / "cty.csv");
    ASSERT_EQ(h.book().countries().problems.size(), 1u);
    EXPECT_EQ(h.book().countries().problems[0].line, 2);
    const std::string text = countryProblemsText(h.book());
    EXPECT_NE(text.find("The country file is damaged\n" + displayPath(h.path("cty.csv")) + "\nLine 2: "),
              std::string::npos)
        << text;
    EXPECT_EQ(h.book().tally().totals().worked, 3);

    // Mended, it is used.
    writeFile(h.path("cty.csv"), std::string(kCtyCsv));
    followAwards(h.ctx);
    EXPECT_EQ(h.book().countries().source.path, h.path("cty.csv"));
    EXPECT_TRUE(countryProblemsText(h.book()).empty());
}

TEST(AwardSources, NoFileSaysHowToGetOne) {
    AwardHarness h(kSmallLog);
    // followAwards may return true here, since there is a log to follow; what must not come with
    // it is a book that says it has counted.
    EXPECT_FALSE(followAwards(h.ctx) && h.book().counted());
    EXPECT_FALSE(h.book().countries().found);
    const std::string text = countryFileText(h.book());
    EXPECT_EQ(text.rfind("No country file", 0), 0u) << text;
    EXPECT_NE(text.find("https://www.country-files.com"), std::string::npos);
    EXPECT_NE(text.find(displayPath(h.folder.path())), std::string::npos);
    // One dropped into the folder later is found.
    writeFile(h.path("cty.csv"), std::string(kCtyCsv));
    EXPECT_TRUE(followAwards(h.ctx));
    EXPECT_TRUE(h.book().countries().found);
}

TEST(AwardView, RowsChoicesAndTheQsosToChase) {
    AwardHarness h(kSmallLog);
    writeFile(h.path("cty.csv"), std::string(kCtyCsv));
    followAwards(h.ctx);
    const AwardBook& b = h.book();
    auto names = [&](const AwardView& view) {
        std::vector<std::string> list;
        for (std::uint16_t e : b.rows(view)) list.push_back(b.countries().countries.entity(e).name);
        return list;
    };
    const std::vector<std::string> choices = awardShowChoices();
    // Three general choices come first, then one per band at 3 plus the band's index: 160m (0) is
    // choice 3, 40m (2) is 5 and 20m (4) is 7.
    ASSERT_EQ(choices.size(), 15u);
    EXPECT_EQ(choices[7], "Worked, not confirmed on 20m");

    EXPECT_EQ(names(awardViewOf(0, false)), (std::vector<std::string>{"Austria", "Fiji", "United States"}));
    EXPECT_EQ(names(awardViewOf(0, true)), (std::vector<std::string>{"Fiji", "United States", "Austria"}));
    EXPECT_EQ(names(awardViewOf(1, false)), (std::vector<std::string>{"Fiji"}));
    // Choice 2 looks for a band still lacking a card: Austria is confirmed on 20m but not on 40m,
    // so it joins Fiji here though choice 1 leaves it out.
    EXPECT_EQ(names(awardViewOf(2, false)), (std::vector<std::string>{"Austria", "Fiji"}));
    EXPECT_EQ(names(awardViewOf(7, false)), (std::vector<std::string>{"Fiji"}));             // 20m
    EXPECT_EQ(names(awardViewOf(5, false)), (std::vector<std::string>{"Austria", "Fiji"}));  // 40m

    EXPECT_EQ(chaseFilter(b, awardViewOf(0, false)).lines, (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(chaseFilter(b, awardViewOf(1, false)).lines, (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(chaseFilter(b, awardViewOf(2, false)).lines, (std::vector<std::int32_t>{1, 2, 4}));
    EXPECT_EQ(chaseFilter(b, awardViewOf(5, false)).lines, (std::vector<std::int32_t>{2, 4}));
    EXPECT_TRUE(chaseFilter(b, awardViewOf(3, false)).lines.empty());  // nothing on 160m

    const std::uint16_t austria = b.rows(awardViewOf(0, false))[0];
    EXPECT_EQ(entityFilter(b, austria).lines, (std::vector<std::int32_t>{3, 4, 5}));
    // The fixed columns come first, then the bands in band order, then the mode classes, starting
    // with CW.
    const int k20 = kAwardFixedColumns + 4, k40 = kAwardFixedColumns + 2, k80 = kAwardFixedColumns + 1;
    const int cw = kAwardFixedColumns + BandTable::kCount;
    EXPECT_EQ(awardCellText(b, austria, 0), "Austria");
    EXPECT_EQ(awardCellText(b, austria, 2), "206");
    EXPECT_EQ(awardCellText(b, austria, 3), "3");
    EXPECT_EQ(awardCellText(b, austria, k20), "C");
    EXPECT_EQ(awardCellText(b, austria, k40), "W");
    EXPECT_EQ(awardCellText(b, austria, k80), "");
    EXPECT_EQ(awardCellSpoken(b, austria, k20), "20m: confirmed");
    EXPECT_EQ(awardCellSpoken(b, austria, k40), "40m: worked, not confirmed");
    EXPECT_EQ(awardCellSpoken(b, austria, cw), "CW: worked, not confirmed");
    EXPECT_EQ(awardCellSpoken(b, austria, 3), "3 QSOs");
    // Totals count entities, not QSOs: the three 20m QSOs give 2 worked. Bands and modes with
    // nothing worked, such as 160m and phone, are left out, while 40m stays with 0 confirmed.
    EXPECT_EQ(totalsSpoken(b),
              "3 entities worked, 2 confirmed; 80m: 1 worked, 1 confirmed; 40m: 2 worked, 0 confirmed; 20m: 2 "
              "worked, 1 confirmed; CW: 2 worked, 1 confirmed; Digital: 2 worked, 1 confirmed.");
}

TEST(AwardView, SaysWhatCountsForNoEntity) {
    // The OE1GPV line has two gaps at once, a frequency outside the bands and an unknown mode. The
    // empty mode is shown as (none) and comes before XYZ although its line is later.
    AwardHarness h({qsoLine("ZL1ABC", "", "14074000", "FT8"), qsoLine("K1ABC/MM", "", "14074000", "CW"),
                    qsoLine("OE1GPV", "", "5357000", "XYZ"), qsoLine("OE3XYZ", "", "7030000", "")});
    writeFile(h.path("cty.csv"), std::string(kCtyCsv));
    followAwards(h.ctx);
    EXPECT_EQ(unplacedText(h.book()),
              "1 QSO of 1 call with no entity in the country file: ZL1ABC. 1 QSO /MM or /AM, which count for no "
              "entity. 1 QSO on a frequency outside the bands, counted in no band. Mode names not in the mode table, "
              "counted as digital: (none) (1), XYZ (1).");
}

// Save Data in the main window: the cards it stamps that confirm an entity or an entity on a
// band for the first time are told, after the save's own words, and the counts follow.
TEST(NewOnes, ToldAfterTheSaveThatBringsThem) {
    testing::SearchHarness h(kSmallLog);
    awardBook(h.ctx).setPackagedFolder({});
    writeFile(h.path("cty.csv"), std::string(kCtyCsv));
    const AwardBook& book = awardBook(h.ctx);
    Announcement& said = h.ctx.win.announcement;
    // The row counts from 0 among the QSOs found for the call: for 3D2AB, row 0 is the 20m QSO and
    // row 1 the 40m one.
    struct Step {
        const char* name;
        std::string call;
        int row;
        bool received;
        std::string told;  // after the save's own words
    };
    const std::vector<Step> steps = {
        {"firstCardOfAnEntity", "3D2AB", 0, true,
         " New one: Fiji (3D2) confirmed for the first time, by 3D2AB on 20m."},
        {"firstCardOnABand", "3D2AB", 1, true, " New band: Fiji (3D2) confirmed on 40m for the first time, by 3D2AB."},
        {"cardOfABandConfirmedBefore", "OE1GPV", 1, true, ""},
        {"cardSentOnly", "OE3XYZ", 0, false, ""},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        h.type(s.call);
        ASSERT_GT(h.ctx.state.rowcount, s.row);
        (s.received ? h.ctx.win.qslflag : h.ctx.win.qslsflag)[s.row].ticked = true;
        SaveButton_Click(h.ctx);
        EXPECT_TRUE(h.messages.shown.empty()) << h.messages.shown.back().text;
        EXPECT_EQ(said.text, savedText(s.received ? 0 : 1, s.received ? 1 : 0, "20050314") + s.told);
        // The book keeps the news of the latest save, so a step without news must clear what the
        // step before left. The empty case is split off because substr(1) on an empty string
        // throws.
        EXPECT_EQ(newOnesText(book), s.told.empty() ? "" : s.told.substr(1));
    }
    followAwards(h.ctx);
    EXPECT_EQ(book.tally().totals().confirmed, 3);
    EXPECT_EQ(book.tally().totals().bandConfirmed[2], 1);  // Fiji on 40m

    // The card of a new one taken out of the log again, as an undo does: no news any more.
    const std::string log = testing::readFile(h.path("MixW2.log"));
    h.type("OE3XYZ");
    h.ctx.win.qslflag[0].ticked = true;  // Austria on 40m: a new band
    SaveButton_Click(h.ctx);
    ASSERT_EQ(newOnesText(book), "New band: Austria (OE) confirmed on 40m for the first time, by OE3XYZ.");
    writeFile(h.path("MixW2.log"), log);
    // No save runs here: reading the changed log again must by itself drop news whose card is
    // gone.
    followAwards(h.ctx);
    EXPECT_TRUE(book.newOnes().empty());
}

TEST(NewOnes, NoneWithoutACountryFile) {
    testing::SearchHarness h(kSmallLog);
    // With no country file in reach, this first card for Fiji cannot be placed, and the save must
    // announce its own words alone.
    awardBook(h.ctx).setPackagedFolder({});
    h.type("3D2AB");
    h.ctx.win.qslflag[0].ticked = true;
    SaveButton_Click(h.ctx);
    EXPECT_EQ(h.ctx.win.announcement.text, savedText(0, 1, "20050314"));
    EXPECT_TRUE(awardBook(h.ctx).newOnes().empty());
}

}  // namespace
}  // namespace pelmar
