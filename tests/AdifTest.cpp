/*
 * Checks the ADIF output by writing it and reading it back with a small strict parser, so that tag
 * lengths are tested along with the data. The first tests feed single log lines to the writer and
 * compare fields and notes, or ask the band and mode tables directly. The later ones export a
 * generated log through scripted files that can fail on demand, and look at what is left on disk.
 * The parser and the line builder are shared by both groups.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ScriptedFiles.h"
#include "TestSupport.h"
#include "cards/engine/AdifBands.h"
#include "cards/engine/AdifExport.h"
#include "cards/engine/AdifModes.h"
#include "cards/engine/AdifWriter.h"

namespace pelmar {
namespace {

using testing::readFile;
using testing::TempFolder;
using testing::writeFile;

using Record = std::map<std::string, std::string>;

// An ADIF file read back as a reader must read it: a tag's length counts the bytes of its
// data, whatever they hold.
struct AdifFile {
    // The free text before the first tag.
    std::string header;
    std::map<std::string, std::string> headerFields;
    std::vector<Record> records;
    // Empty when the whole text could be parsed; the records read before a fault are kept.
    std::string fault;  // what a reader could not parse
};

// Walks the text tag by tag. Fields go to the header until <EOH>, then to the current record,
// which <EOR> closes.
AdifFile parseAdif(const std::string& text) {
    AdifFile file;
    std::size_t pos = text.find('<');
    // The comma sets the fault and then returns the file; the other early returns work the same
    // way.
    if (pos == std::string::npos) return file.fault = "no tag", file;
    file.header = text.substr(0, pos);
    bool inHeader = true;
    Record record;
    while (pos < text.size()) {
        if (text[pos] != '<') {
            // Only spaces and line ends may stand between fields, which is how a length that is
            // too small shows: "<CALL:4>Q1ABC" yields "Q1AB" and then a fault at the "C", position
            // 12.
            if (text[pos] != ' ' && text[pos] != '\r' && text[pos] != '\n')
                return file.fault = "text between fields at " + std::to_string(pos), file;
            ++pos;
            continue;
        }
        const std::size_t close = text.find('>', pos);
        if (close == std::string::npos) return file.fault = "open tag", file;
        const std::string tag = text.substr(pos + 1, close - pos - 1);
        pos = close + 1;
        const std::size_t colon = tag.find(':');
        // A tag without a length can only be one of the two end marks, in capitals.
        if (colon == std::string::npos) {
            if (tag == "EOH") {
                inHeader = false;
            } else if (tag == "EOR") {
                file.records.push_back(record);
                record.clear();
            } else {
                return file.fault = "tag " + tag, file;
            }
            continue;
        }
        // stoul stops at the first character that is no digit, and throws when there is none to
        // begin with.
        const std::size_t length = std::stoul(tag.substr(colon + 1));
        // A length past the end takes what is left and ends the loop. Inside a record the missing
        // <EOR> then sets the fault below.
        const std::string data = text.substr(pos, length);
        pos += length;
        (inHeader ? file.headerFields : record)[tag.substr(0, colon)] = data;
    }
    if (!record.empty()) file.fault = "record without <EOR>";
    return file;
}

// Writes a header and then the lines, numbered from 1 as in a log, and expects the result to
// parse. The writer belongs to the caller, who can look at its notes afterwards.
std::vector<Record> recordsOf(AdifWriter& writer, const std::vector<std::string>& lines) {
    // The parser needs the header's <EOH> before it puts fields into records.
    std::string out = AdifWriter::header("1.70");
    for (std::size_t i = 0; i < lines.size(); ++i) writer.add(static_cast<std::int64_t>(i + 1), lines[i], out);
    const AdifFile file = parseAdif(out);
    EXPECT_EQ(file.fault, "");
    return file.records;
}

// Builds a line with the call in field 2, the time in 3 and 4, the QSL fields in 5 and 6, the
// hertz in 7 and the mode in 10. It adds no line end; a test that writes a file must do so.
std::string logLine(const std::string& call, const std::string& when, const std::string& hz, const std::string& mode,
                    const std::string& sent = "", const std::string& received = "") {
    return "DL0PEL;" + call + ";" + when + ";" + when + ";" + sent + ";" + received + ";" + hz + ";599;599;" + mode +
           ";Olga;;;";
}

TEST(Adif, ModesAndBandsReadBackFieldByField) {
    struct Case {
        const char* name;
        std::string mode;
        std::string hz;
        std::string band, freq, adifMode, submode;  // empty: the field is not written
    };
    // Frequencies are expected in MHz without trailing zeros: 14070150 Hz is 14.07015 and 14250000
    // Hz is 14.25.
    const std::vector<Case> cases = {
        {"ssbOn20m", "SSB", "14250000", "20m", "14.25", "SSB", ""},
        {"cwOn160mLowerEdge", "CW", "1800000", "160m", "1.8", "CW", ""},
        {"upperSidebandIsASubmode", "USB", "3750000", "80m", "3.75", "SSB", "USB"},
        {"psk31IsASubmodeOfPsk", "PSK31", "7040000", "40m", "7.04", "PSK", "PSK31"},
        {"bpsk63TakesAdifsName", "BPSK63", "14070150", "20m", "14.07015", "PSK", "PSK63"},
        {"ft8IsAMode", "FT8", "14074000", "20m", "14.074", "FT8", ""},
        {"ft4IsASubmodeOfMfsk", "FT4", "14080000", "20m", "14.08", "MFSK", "FT4"},
        {"jt65OnTheUpperEdgeOf10m", "JT65", "29700000", "10m", "29.7", "JT65", ""},
        {"rttyOn60m", "RTTY", "5357000", "60m", "5.357", "RTTY", ""},
        {"fmOn70cm", "FM", "432100000", "70cm", "432.1", "FM", ""},
        {"lowerCaseModeMapped", "olivia 8/250", "10142000", "30m", "10.142", "OLIVIA", "OLIVIA 8/250"},
        {"contestiaTakesAdifsName", "Contestia", "18100000", "17m", "18.1", "CONTESTI", ""},
        {"spacesAroundAModeIgnored", " SSTV ", "28680000", "10m", "28.68", "SSTV", ""},
        {"microwaveBand", "CW", "10368100000", "3cm", "10368.1", "CW", ""},
        {"hertzKeptExactly", "CW", "7000001", "40m", "7.000001", "CW", ""},
        {"aboveTheAmateur40mBandHasNoBand", "AM", "7400000", "", "7.4", "AM", ""},
        {"unknownModeWrittenAsItIs", "ROBOT36", "14230000", "20m", "14.23", "ROBOT36", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new writer for each case, so that no state passes from one to the next.
        AdifWriter writer(AdifWriter::Unsent::FromReceived);
        const auto records = recordsOf(writer, {logLine("Q1ABC", "200503141230", c.hz, c.mode)});
        ASSERT_EQ(records.size(), 1u);
        // The twelve digits of the time split into an eight-digit date and four digits of time.
        // Both QSL fields are empty in these lines, hence "N" twice.
        Record expected = {{"CALL", "Q1ABC"},    {"QSO_DATE", "20050314"}, {"TIME_ON", "1230"}, {"FREQ", c.freq},
                           {"MODE", c.adifMode}, {"QSL_SENT", "N"},        {"QSL_RCVD", "N"}};
        // The whole record is compared, so a field written without need fails the test just as a
        // missing one does. At 7400000 Hz a BAND of any value would be wrong.
        if (!c.band.empty()) expected["BAND"] = c.band;
        if (!c.submode.empty()) expected["SUBMODE"] = c.submode;
        EXPECT_EQ(records[0], expected);
    }
}

// Covers how empty, dated and undated QSL fields turn into states, and how the writer's Unsent
// setting changes the state of a card not sent yet: the same received card gives "R" under
// FromReceived and "Q" under Queued.
TEST(Adif, QslStatesAndDates) {
    struct Case {
        const char* name;
        AdifWriter::Unsent unsent;
        std::string sent, received;
        Record expected;  // the QSL fields only
    };
    // In the last case "x" and the seven-digit "2005032" still count as sent and received, but
    // neither is a date, so no date field is expected.
    const std::vector<Case> cases = {
        {"neitherSentNorReceived", AdifWriter::Unsent::FromReceived, "", "", {{"QSL_SENT", "N"}, {"QSL_RCVD", "N"}}},
        {"receivedNotAnsweredIsRequested",
         AdifWriter::Unsent::FromReceived,
         "",
         "20050320",
         {{"QSL_SENT", "R"}, {"QSL_RCVD", "Y"}, {"QSLRDATE", "20050320"}}},
        {"bothWithTheirDates",
         AdifWriter::Unsent::FromReceived,
         "20050315",
         "20050320",
         {{"QSL_SENT", "Y"}, {"QSLSDATE", "20050315"}, {"QSL_RCVD", "Y"}, {"QSLRDATE", "20050320"}}},
        {"aBatchOfCardsIsQueued",
         AdifWriter::Unsent::Queued,
         "",
         "20050320",
         {{"QSL_SENT", "Q"}, {"QSL_RCVD", "Y"}, {"QSLRDATE", "20050320"}}},
        {"sentWithoutADateKeepsTheState",
         AdifWriter::Unsent::FromReceived,
         "x",
         "2005032",
         {{"QSL_SENT", "Y"}, {"QSL_RCVD", "Y"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AdifWriter writer(c.unsent);
        auto records = recordsOf(writer, {logLine("Q1ABC", "200503141230", "14074000", "FT8", c.sent, c.received)});
        ASSERT_EQ(records.size(), 1u);
        Record qsl;
        for (const auto& [k, v] : records[0]) {
            // Finding "QSL" at position 0 is a test for the prefix. It takes in QSLSDATE and
            // QSLRDATE and leaves out QSO_DATE.
            if (k.rfind("QSL", 0) == 0) qsl[k] = v;
        }
        EXPECT_EQ(qsl, c.expected);
    }
}

// Five lines give three records: the empty line and the one without a call are left out, while the
// last has a call and stays a record although its other fields are unusable.
TEST(Adif, LengthsCountBytesAndOddBytesAreLeftOutWithANote) {
    AdifWriter writer(AdifWriter::Unsent::FromReceived);
    // A call with an "Ä" (0xC4 in Windows-1252) and a mode with a TAB: neither is ADIF's.
    const std::vector<std::string> lines = {
        logLine("DL\xC4"
                "BC",
                "200503141230", "14074000", "FT8"),
        logLine("Q1ABC", "200503141230", "14074000", "RO\tBOT"),
        "",
        "DL0PEL;",
        logLine("Q2ABC", "2005031", "abc", ""),
    };
    const auto records = recordsOf(writer, lines);
    ASSERT_EQ(records.size(), 3u);
    // The byte 0xC4 is dropped and the rest kept. The literal above is split after it because B
    // and C are hex digits too and would be read as part of the escape.
    EXPECT_EQ(records[0].at("CALL"), "DLBC");
    EXPECT_EQ(records[1].at("MODE"), "ROBOT");
    // Each count is 0 or 1, so a sum of 0 means that none of the five fields was written.
    EXPECT_EQ(records[2].count("QSO_DATE") + records[2].count("TIME_ON") + records[2].count("FREQ") +
                  records[2].count("BAND") + records[2].count("MODE"),
              0u);

    const AdifNotes& notes = writer.notes();
    struct Expected {
        AdifIssue issue;
        std::int64_t line;
        // Empty for notes that concern the line and not one field.
        std::string_view field;
        std::string text;
    };
    // The order matters, since the notes are compared by position. The text "2005031" has seven
    // digits and gives neither a date nor a time, so it is noted twice.
    const std::vector<Expected> expected = {
        {AdifIssue::CharacterLeftOut, 1, "CALL", "\xC4"},
        {AdifIssue::CharacterLeftOut, 2, "MODE", "\t"},
        {AdifIssue::NotAQso, 4, {}, "DL0PEL;"},  // the empty line 3 is no note
        {AdifIssue::NoDate, 5, {}, "2005031"},
        {AdifIssue::NoTime, 5, {}, "2005031"},
        {AdifIssue::NoFrequency, 5, {}, "abc"},
        {AdifIssue::NoMode, 5, {}, ""},
    };
    // Stops the test when the counts differ, before the loop could index past the end.
    ASSERT_EQ(notes.first.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(notes.first[i].issue, expected[i].issue);
        EXPECT_EQ(notes.first[i].line, expected[i].line);
        EXPECT_EQ(notes.first[i].field, expected[i].field);
        EXPECT_EQ(notes.first[i].text, expected[i].text);
    }
    // The unknown mode once, with its QSO count, as the log writes it.
    ASSERT_EQ(notes.unknownModes.size(), 1u);
    EXPECT_EQ(notes.unknownModes[0].first, "RO\tBOT");
    EXPECT_EQ(notes.unknownModes[0].second, 1u);
}

// The version passed in must appear both in the free text and as PROGRAMVERSION. The fields are
// compared as a whole, so a further header field would fail here.
TEST(Adif, HeaderNamesPelmarAndItsVersion) {
    const AdifFile file = parseAdif(AdifWriter::header("1.70"));
    EXPECT_EQ(file.fault, "");
    EXPECT_NE(file.header.find("Pelmar 1.70"), std::string::npos);
    EXPECT_EQ(file.header.find('<'), std::string::npos);  // a header's text opens with no tag
    EXPECT_EQ(file.headerFields, (Record{{"ADIF_VER", "3.1.4"}, {"PROGRAMID", "Pelmar"}, {"PROGRAMVERSION", "1.70"}}));
}

// Both edges belong to a band: 2'000'000 Hz is still 160m, and one hertz more is in none. At
// 54'000'000 Hz the answer is 6m, and the next hertz is already 5m.
TEST(Adif, BandEdgesAndMhz) {
    struct Case {
        std::uint64_t hz;
        std::string band, mhz;
    };
    // The MHz text keeps single hertz, as in 1.799999, and drops the point when nothing follows
    // it, as in 2.
    const std::vector<Case> cases = {
        {1'799'999, "", "1.799999"},
        {2'000'000, "160m", "2"},
        {2'000'001, "", "2.000001"},
        {50'000'000, "6m", "50"},
        {54'000'000, "6m", "54"},
        {54'000'001, "5m", "54.000001"},
        {0, "", "0"},
        {135'700, "2190m", "0.1357"},
        {7'500'000'000'000, "submm", "7500000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hz);
        EXPECT_EQ(AdifBands::bandOf(c.hz), c.band);
        EXPECT_EQ(AdifBands::mhzText(c.hz), c.mhz);
    }
}

TEST(Adif, EveryModeMapsToAModeItWritesAndKnowsItself) {
    // An ADIF name maps to itself: the mode a submode maps to is a mode, and maps to itself.
    for (const char* name : {"USB", "PSK63", "FT4", "JT65B", "OLIVIA 16/500", "THRBX", "DSTAR", "PAC3"}) {
        SCOPED_TRACE(name);
        const auto m = AdifMode::of(name);
        // The result may be empty, so it is checked before the lines below dereference it.
        ASSERT_TRUE(m);
        EXPECT_EQ(m->submode, name);
        // The mode found is looked up again and must return itself with no submode, so one lookup
        // is enough to reach a mode.
        EXPECT_EQ(AdifMode::of(m->mode), (AdifMode{m->mode, {}}));
    }
    // A name that is not known gives no result, even when it begins with a known mode.
    EXPECT_FALSE(AdifMode::of(""));
    EXPECT_FALSE(AdifMode::of("SSB-X"));
}

// Gives each test its own folder with a log of 10,000 QSOs, calls Q0 to Q9999. That makes 708,890
// bytes, long enough for an export to be stopped or to fail partway.
class AdifExportTest : public ::testing::Test {
protected:
    // Declared before the paths, because members are initialised in this order and the paths are
    // built from the folder.
    TempFolder folder;
    testing::ScriptedFiles files;
    fs::path log = folder.path() / "MixW2.log";
    fs::path target = folder.path() / "cards.adi";
    // The name an unfinished export is expected to use: the target's with ".partial" added.
    fs::path partial = folder.path() / "cards.adi.partial";

    void SetUp() override {
        std::string text;
        for (int i = 0; i < 10000; ++i)
            text += logLine("Q" + std::to_string(i), "200503141230", "14074000", "SSB") + "\r\n";
        writeFile(log, text);
    }
};

// A full export must build the file beside the target and put it in place in one step, so that no
// reader meets half a file under the final name.
TEST_F(AdifExportTest, WholeLogWrittenUnderAPartialNameAndRenamed) {
    bool partialSeen = false;
    // The hook looks at the disk just before the rename, the only moment when the finished partial
    // file and the missing target can be seen together.
    files.before = [&](testing::ScriptedFiles::Op op, const fs::path& path) {
        // The rename hands the whole file over: until then the target does not exist.
        if (op == testing::ScriptedFiles::Op::Rename)
            partialSeen = path == target && fs::exists(partial) && !fs::exists(target);
    };
    std::uint64_t lastDone = 0, whole = 0;
    // Progress must never go backwards; returning true lets the export go on.
    const AdifExport r = exportLog(files, log, target, "1.70", [&](std::uint64_t done, std::uint64_t all) {
        EXPECT_GE(done, lastDone);
        lastDone = done;
        whole = all;
        return true;
    });
    ASSERT_EQ(r.outcome, AdifExport::Outcome::Written);
    EXPECT_TRUE(partialSeen);
    EXPECT_FALSE(fs::exists(partial));
    EXPECT_EQ(r.records, 10000u);
    EXPECT_TRUE(r.notes.empty());
    // The total reported is the size of the log, not of the file being written.
    EXPECT_EQ(whole, fs::file_size(log));
    const AdifFile file = parseAdif(readFile(target));
    EXPECT_EQ(file.fault, "");
    ASSERT_EQ(file.records.size(), 10000u);
    // The last record holds the last call, so together with the count this shows that the export
    // ran to the end of the log.
    EXPECT_EQ(file.records[9999].at("CALL"), "Q9999");
}

// Each case ends an export early in another way and expects the same on disk: the old target
// untouched and the partial file gone.
TEST_F(AdifExportTest, StoppedOrFailedExportLeavesTheOldFileAndNoPartOne) {
    struct Case {
        const char* name;
        std::function<void(testing::ScriptedFiles&)> arrange;
        bool cancel;
        AdifExport::Outcome outcome;
        fs::path path;  // the file a failure names
    };
    // The path names the file at fault: the partial one for a failed write, the target for a
    // refused rename, the log for a failed read. The read fails at 300000, well inside the log's
    // 708,890 bytes.
    const std::vector<Case> cases = {
        {"cancelled", [](auto&) {}, true, AdifExport::Outcome::Cancelled, {}},
        {"diskFull",
         [&](auto& f) {
             f.failWrite[partial] = {100000, ENOSPC};
         },
         false, AdifExport::Outcome::Failed, partial},
        {"renameRefused", [&](auto& f) { f.failRename[target] = EACCES; }, false, AdifExport::Outcome::Failed, target},
        {"logUnreadableHalfway", [&](auto& f) { f.failReadAfter[log] = 300000; }, false, AdifExport::Outcome::Failed,
         log},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Used in place of the fixture's files, so that a failure arranged for one case does not
        // reach the next.
        testing::ScriptedFiles scripted;
        c.arrange(scripted);
        // Written anew for each case; its content shows afterwards whether the export touched it.
        writeFile(target, "old");
        // Counts the progress calls. In the cancelled case the first returns true and the second
        // false, so the export is stopped after it has begun; the other cases always go on.
        int looks = 0;
        const AdifExport r = exportLog(scripted, log, target, "1.70",
                                       [&](std::uint64_t, std::uint64_t) { return !c.cancel || ++looks < 2; });
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.path, c.path);
        if (c.outcome == AdifExport::Outcome::Failed) {
            EXPECT_FALSE(r.reason.empty());
        }
        EXPECT_FALSE(fs::exists(partial));
        EXPECT_EQ(readFile(target), "old");
    }
}

// Exporting onto the log would destroy it, so both export functions must refuse before writing
// anything.
TEST_F(AdifExportTest, TheLogItselfIsNeverTheTarget) {
    const std::string before = readFile(log);
    // The second path has an extra "." and differs as text while naming the same file, so
    // comparing the paths as written would not catch it.
    for (const fs::path& to : {log, folder.path() / "." / "MixW2.log"}) {
        SCOPED_TRACE(to.string());
        EXPECT_EQ(exportLog(files, log, to, "1.70", nullptr).outcome, AdifExport::Outcome::IsTheLog);
        EXPECT_EQ(exportQsos(files, log, to, "1.70", {{1, "U;Q1ABC;200503141230;;;;14074000;;;SSB;"}}, nullptr).outcome,
                  AdifExport::Outcome::IsTheLog);
    }
    EXPECT_EQ(readFile(log), before);
}

TEST_F(AdifExportTest, QsosGivenAreABatchOfCards) {
    const std::vector<std::pair<std::int32_t, std::string>> qsos = {
        {7, logLine("Q1ABC", "200503141230", "14074000", "FT8", "", "20050320")},
        {3, logLine("Q2ABC", "200503141231", "7074000", "FT8", "20050316", "")},
    };
    const AdifExport r = exportQsos(files, log, target, "1.70", qsos, nullptr);
    ASSERT_EQ(r.outcome, AdifExport::Outcome::Written);
    const AdifFile file = parseAdif(readFile(target));
    ASSERT_EQ(file.records.size(), 2u);
    EXPECT_EQ(file.records[0].at("CALL"), "Q1ABC");
    // A received card without an answer is queued in a batch, where FromReceived would give "R".
    EXPECT_EQ(file.records[0].at("QSL_SENT"), "Q");
    // A card already sent keeps its state and date in a batch.
    EXPECT_EQ(file.records[1].at("QSL_SENT"), "Y");
    EXPECT_EQ(file.records[1].at("QSLSDATE"), "20050316");
}

}  // namespace
}  // namespace pelmar
