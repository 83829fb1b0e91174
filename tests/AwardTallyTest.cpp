/*
 * Checks the engine that counts a log by entity, band and mode class against a country file. The
 * fixture parses the country data, writes a log of 13 lines and counts it afresh for each of its
 * tests, which then read totals, leftovers, lines still worth a card and first confirmations from
 * the tally. Line numbers start at 1 and include lines that hold no QSO. Separate tests count a
 * log of 40000 lines and classify mode names.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CountryFixture.h"
#include "TestSupport.h"
#include "awards/engine/AwardTally.h"
#include "awards/engine/ModeClass.h"

namespace pelmar {
namespace {

using testing::qsoLine;
using testing::TempFolder;
using testing::writeFile;

// Indexes into the tally's band arrays, which must keep the band table's order; the numbers
// skipped are bands that these logs do not use.
constexpr int k160 = 0, k80 = 1, k40 = 2, k20 = 4, k15 = 6, k6 = 9, k2 = 10;
constexpr int kCw = 0, kPhone = 1, kDigital = 2;

const std::vector<std::string> kLog = {
    qsoLine("OE1GPV", "20240301", "14074000", "FT8"),   // 1: Austria, 20m, digital, confirmed
    qsoLine("OE3XYZ", "", "7030000", "CW"),             // 2: Austria, 40m, CW
    qsoLine("K1ABC/7", "20240401", "14250000", "SSB"),  // 3: United States, 20m, phone, confirmed
    qsoLine("W1AW", "", "3525000", "CW"),               // 4: United States, 80m, CW
    qsoLine("IT9ABC", "", "21074000", "FT8"),           // 5: Italy (Sicily), 15m, digital
    qsoLine("3D2AG/P", "", "14074000", "FT8"),          // 6: Rotuma, 20m, digital
    qsoLine("K1ABC/MM", "20240301", "14020000", "CW"),  // 7: no entity
    qsoLine("ZL1ABC", "20240301", "14020000", "CW"),    // 8: not in the file
    qsoLine("OE1GPV", "20240505", "5357000", "FT8"),    // 9: Austria, 60m: in no band, confirmed
    qsoLine("KH6/K1ABC", "", "50313000", "XYZ"),        // 10: Hawaii, 6m, an unknown mode: digital
    "a line without separators",                        // 11: no QSO
    qsoLine("", "20240301", "14074000", "FT8"),         // 12: no call, no QSO
    qsoLine("dl1abc", "20240301", "144300000", "ssb"),  // 13: Germany, 2m, phone, confirmed
};

class AwardTallyTest : public ::testing::Test {
protected:
    // The country data comes first because count places the calls with it. The 13 lines reported
    // include the two that are no QSO.
    void SetUp() override {
        CountryFileFault fault;
        ASSERT_TRUE(countries.parse(testing::kCtyCsv, CountryFormat::Csv, &fault));
        writeFile(log(), testing::crlf(kLog));
        const AwardTally::Read r = tally.count(files, log(), countries);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.lines, 13);
    }
    fs::path log() const { return folder.path() / "MixW2.log"; }
    std::uint16_t entityOf(const std::string& name) {
        for (std::size_t i = 0; i < countries.entityCount(); ++i) {
            if (countries.entity(i).name == name) return static_cast<std::uint16_t>(i);
        }
        // A name not found fails the test but still returns an index, so the calling check runs on
        // with entity 0.
        ADD_FAILURE() << name;
        return 0;
    }
    const AwardTally::EntityCount& of(const std::string& name) { return tally.entity(entityOf(name)); }

    TempFolder folder;
    Files files;
    CountryFile countries;
    AwardTally tally;
};

TEST_F(AwardTallyTest, CountsEntitiesByBandAndModeClass) {
    // Totals count an entity once per band or mode class however many QSOs it has there, while
    // EntityCount below counts QSOs.
    const AwardTally::Totals t = tally.totals();
    EXPECT_EQ(t.worked, 6);     // Austria, United States, Italy, Rotuma, Hawaii, Germany
    EXPECT_EQ(t.confirmed, 3);  // Austria, United States, Germany
    std::array<int, AwardTally::kBands> worked{}, confirmed{};
    worked[k20] = 3, confirmed[k20] = 2;  // Austria and the United States confirmed; Rotuma
    worked[k40] = 1;
    worked[k80] = 1;
    worked[k15] = 1;
    worked[k6] = 1;
    worked[k2] = 1, confirmed[k2] = 1;
    EXPECT_EQ(t.bandWorked, worked);
    EXPECT_EQ(t.bandConfirmed, confirmed);
    EXPECT_EQ(t.bandWorked[k160], 0);
    // CW has Austria and the United States, phone the United States and Germany, digital Austria,
    // Italy, Rotuma and Hawaii, the last through its unknown mode.
    EXPECT_EQ(t.modeWorked, (std::array<int, 3>{2, 2, 4}));
    EXPECT_EQ(t.modeConfirmed, (std::array<int, 3>{0, 2, 1}));

    const AwardTally::EntityCount& austria = of("Austria");
    EXPECT_EQ(austria.qsos, 3u);
    EXPECT_EQ(austria.confirmed, 2u);
    EXPECT_EQ(austria.bandQsos[k20], 1u);
    EXPECT_EQ(austria.bandConfirmed[k20], 1u);
    EXPECT_EQ(austria.modeQsos[kCw], 1u);
    EXPECT_EQ(austria.modeConfirmed[kDigital], 2u);
    EXPECT_EQ(of("Italy").qsos, 1u);
    EXPECT_EQ(of("Fed. Rep. of Germany").modeConfirmed[kPhone], 1u);
    // 3D2AG/P begins with Fiji's 3D2 but counts for Rotuma.
    EXPECT_EQ(of("Fiji").qsos, 0u);
}

TEST_F(AwardTallyTest, SaysWhatItCouldNotPlace) {
    EXPECT_EQ(tally.unknownQsos(), 1u);
    EXPECT_EQ(tally.mobileQsos(), 1u);
    EXPECT_EQ(tally.outOfBandQsos(), 1u);
    EXPECT_EQ(tally.distinctCalls(), 10u);
    ASSERT_EQ(tally.unknownCalls().size(), 1u);
    EXPECT_EQ(tally.unknownCalls()[0].text, "ZL1ABC");
    ASSERT_EQ(tally.unknownModes().size(), 1u);
    EXPECT_EQ(tally.unknownModes()[0].text, "XYZ");
    EXPECT_EQ(tally.unknownModes()[0].qsos, 1u);
}

TEST_F(AwardTallyTest, QsosWorthACard) {
    EXPECT_EQ(tally.unconfirmedEntityLines(), (std::vector<std::int32_t>{5, 6, 10}));
    EXPECT_EQ(tally.unconfirmedBandLines(k20), (std::vector<std::int32_t>{6}));
    EXPECT_EQ(tally.unconfirmedBandLines(k40), (std::vector<std::int32_t>{2}));
    EXPECT_EQ(tally.unconfirmedBandLines(k2), (std::vector<std::int32_t>{}));
    // Every band: Austria on 40m, the United States on 80m, Italy, Rotuma and Hawaii.
    EXPECT_EQ(tally.unconfirmedBandLines(-1), (std::vector<std::int32_t>{2, 4, 5, 6, 10}));
}

// The tally already holds the stamped cards, so a line is news when no confirmed QSO outside the
// given list covers its entity, or its entity on that band.
TEST_F(AwardTallyTest, FirstConfirmationsOfTheCardsJustStamped) {
    using First = AwardTally::FirstConfirmation;
    struct Case {
        const char* name;
        std::vector<std::int32_t> stamped;
        std::vector<First> found;
    };
    const std::uint16_t austria = entityOf("Austria"), usa = entityOf("United States"),
                        germany = entityOf("Fed. Rep. of Germany");
    const std::vector<Case> cases = {
        {"newBandOfAConfirmedEntity", {1}, {{1, austria, k20, false}}},
        {"cardOutsideTheBandsOfAConfirmedEntity", {9}, {}},
        {"bothCardsOfAnEntityTogether", {9, 1}, {{1, austria, k20, true}}},
        {"firstCardOfAnEntity", {13}, {{13, germany, k2, true}}},
        {"twoEntitiesAtOnce", {3, 13, 3}, {{3, usa, k20, true}, {13, germany, k2, true}}},
        {"lineWithoutCard", {2}, {}},
        {"lineOfNoEntity", {7, 8, 11, 12}, {}},
        {"lineNotInTheLog", {99}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<First> found = tally.firstConfirmations(c.stamped);
        ASSERT_EQ(found.size(), c.found.size());
        for (std::size_t i = 0; i < found.size(); ++i) {
            EXPECT_EQ(found[i].line, c.found[i].line);
            EXPECT_EQ(found[i].entity, c.found[i].entity);
            EXPECT_EQ(found[i].band, c.found[i].band);
            EXPECT_EQ(found[i].newEntity, c.found[i].newEntity);
        }
    }
}

TEST_F(AwardTallyTest, LogThatCannotBeReadCountsNothing) {
    // A fresh tally, because the fixture's already holds counts from its own log.
    AwardTally other;
    const AwardTally::Read r = other.count(files, folder.path() / "missing.log", countries);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.empty());
    EXPECT_EQ(other.entityCount(), 0u);
    EXPECT_EQ(other.totals().worked, 0);
}

// A log of some megabytes: many batches of calls and many blocks of the file, each line
// counted once and in its place.
TEST(AwardTally, BigLogCountsEveryLineInOrder) {
    TempFolder folder;
    Files files;
    CountryFile countries;
    CountryFileFault fault;
    ASSERT_TRUE(countries.parse(testing::kCtyCsv, CountryFormat::Csv, &fault));
    std::vector<std::string> lines;
    constexpr int kLines = 40000;
    // The remainders set country, card and band: i = 15 gives DL15ABCDEFGH, confirmed (15 % 3 ==
    // 0) and on 40m (15 % 5 == 0). The number inside keeps the calls distinct.
    for (int i = 0; i < kLines; ++i) {
        // Calls of up to eight bytes and longer ones.
        const std::string call = (i % 2 ? "DL" : "OE") + std::to_string(i) + (i % 4 < 2 ? "A" : "ABCDEFGH");
        lines.push_back(qsoLine(call, i % 3 == 0 ? "20240301" : "", i % 5 == 0 ? "7030000" : "14074000", "CW"));
    }
    writeFile(folder.path() / "MixW2.log", testing::crlf(lines));
    AwardTally tally;
    ASSERT_TRUE(tally.count(files, folder.path() / "MixW2.log", countries).ok);
    ASSERT_EQ(tally.qsos().size(), static_cast<std::size_t>(kLines));
    EXPECT_EQ(tally.distinctCalls(), static_cast<std::size_t>(kLines));
    std::uint32_t germanyConfirmed = 0, germany40 = 0;
    for (int i = 0; i < kLines; ++i) {
        const AwardTally::Qso& q = tally.qsos()[static_cast<std::size_t>(i)];
        ASSERT_EQ(q.line, i + 1);
        ASSERT_EQ(countries.entity(q.entity).prefix, i % 2 ? "DL" : "OE");
        ASSERT_EQ(q.received, i % 3 == 0);
        ASSERT_EQ(q.band, i % 5 == 0 ? k40 : k20);
        // Each comparison adds 0 or 1, so these end as the odd multiples of 3 and of 5 below
        // 40000: 6667 and 4000.
        if (i % 2) germanyConfirmed += i % 3 == 0, germany40 += i % 5 == 0;
    }
    for (std::size_t e = 0; e < countries.entityCount(); ++e) {
        if (countries.entity(e).prefix != "DL") continue;
        EXPECT_EQ(tally.entity(e).qsos, static_cast<std::uint32_t>(kLines / 2));
        EXPECT_EQ(tally.entity(e).confirmed, germanyConfirmed);
        EXPECT_EQ(tally.entity(e).bandQsos[k40], germany40);
    }
}

TEST(ModeClass, NamesOfTheLog) {
    struct Case {
        std::string_view mode;
        ModeClass modeClass;
        bool known;
    };
    // Case and outer spaces do not matter, but beginning with a known name is not enough: CWX and
    // FMHELL are unknown.
    const std::vector<Case> cases = {
        {"CW", ModeClass::Cw, true},          {"SSB", ModeClass::Phone, true},
        {"usb", ModeClass::Phone, true},      {" FM ", ModeClass::Phone, true},
        {"DV", ModeClass::Phone, true},       {"RTTY", ModeClass::Digital, true},
        {"PSK31", ModeClass::Digital, true},  {"BPSK63", ModeClass::Digital, true},
        {"FT8", ModeClass::Digital, true},    {"JT65", ModeClass::Digital, true},
        {"MFSK16", ModeClass::Digital, true}, {"Olivia 8/250", ModeClass::Digital, true},
        {"CWX", ModeClass::Digital, false},   {"FMHELL", ModeClass::Digital, false},
        {"", ModeClass::Digital, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode));
        // An unknown name gets Digital as well, so the known flag is what tells it from RTTY.
        const ModeOf of = classifyMode(c.mode);
        EXPECT_EQ(of.modeClass, c.modeClass);
        EXPECT_EQ(of.known, c.known);
    }
}

}  // namespace
}  // namespace pelmar
