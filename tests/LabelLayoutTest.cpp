/*
 * Checks that log lines become card labels: layOutLabels groups the QSOs by call, sorts each
 * station's by time and splits them into parts of as many as the sheet format takes, then gives
 * every part a page and slot. One log runs through several formats, and the outcome is compared by
 * line number, so order and grouping are checked together. Other tests hold the box geometry of
 * the formats to their page or label. The last ones compare QsoFields with fieldOf and try the
 * readers of days, times and frequencies at their limits.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cards/engine/LabelLayout.h"
#include "cards/engine/QsoFields.h"
#include "core/LogLine.h"

namespace pelmar {
namespace {

using Qsos = std::vector<std::pair<std::int32_t, std::string>>;

// A small log as the worklist hands it over: line numbers with the lines' bytes, in the
// worklist's order. DK1AA has seven QSOs, logged out of date order; F5XY one; G4ZZ two.
const Qsos kLog = {
    {11, "DL0PEL;DK1AA;202401050900;202401050901;;20240110;14074000;-07;-07;FT8;;;;"},
    {12, "DL0PEL;F5XY;202401041200;202401041201;;;7040000;599;599;CW;;;;"},
    {13, "DL0PEL;DK1AA;202401041000;202401041001;;;3700000;59;59;SSB;;;;"},
    {14, "DL0PEL;DK1AA;202401060800;202401060801;;;7400000;59;59;AM;;;;"},
    {15, "DL0PEL;G4ZZ;202401070700;202401070701;;20240201;432100000;59;59;FM;;;;"},
    {16, "DL0PEL;DK1AA;202401060700;202401060701;;;5357000;599;599;RTTY;;;;"},
    {17, "DL0PEL;DK1AA;202401080600;202401080601;;;1234000;599;599;CW;;;;"},
    {18, "DL0PEL;DK1AA;202401090600;202401090601;;;28074000;-10;-10;FT8;;;;"},
    {19, "DL0PEL;G4ZZ;202401070600;202401070601;;;144300000;59;59;SSB;;;;"},
    {20, "DL0PEL;DK1AA;202401090600;202401090602;;;50313000;-10;-10;FT8;;;;"},
};

// page and slot count from 0, part from 1. The lines are the log's line numbers in the order the
// QSOs must stand on the label.
struct Expected {
    std::string call;
    int page, slot, part, parts;
    std::vector<std::int32_t> lines;
};

void expectLabels(const LabelSheet& sheet, const std::vector<Expected>& expected) {
    // The loop indexes sheet.labels by the expected count, so a differing count must end the
    // function here. ASSERT leaves only this helper; the caller's own checks still run.
    ASSERT_EQ(sheet.labels.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("label " + std::to_string(i));
        const CardLabel& l = sheet.labels[i];
        EXPECT_EQ(l.call, expected[i].call);
        EXPECT_EQ(l.page, expected[i].page);
        EXPECT_EQ(l.slot, expected[i].slot);
        EXPECT_EQ(l.part, expected[i].part);
        EXPECT_EQ(l.parts, expected[i].parts);
        std::vector<std::int32_t> lines;
        for (const LabelQso& q : l.qsos) lines.push_back(q.line);
        EXPECT_EQ(lines, expected[i].lines);
    }
}

// The labels follow the order of the calls, and a station with too many QSOs goes on to further
// labels. firstSlot shifts the first page only; later pages begin at slot 0.
TEST(LabelLayout, StationsShareLabelsUpToWhatFitsInDateOrder) {
    struct Case {
        const char* name;
        std::string_view format;
        int firstSlot;
        std::vector<Expected> labels;
        int pages;
    };
    // DK1AA's seven QSOs split as 5 + 2 on a4-3x8 and as 3 + 3 + 1 on letter-3x10. With firstSlot
    // 22 and 24 labels a page, its two parts take slots 22 and 23, and F5XY opens page 1 at slot
    // 0.
    const std::vector<Case> cases = {
        {"a4TakesFiveQsosALabel",
         "a4-3x8",
         0,
         {{"DK1AA", 0, 0, 1, 2, {13, 11, 16, 14, 17}},
          {"DK1AA", 0, 1, 2, 2, {18, 20}},  // equal times keep the log's order
          {"F5XY", 0, 2, 1, 1, {12}},
          {"G4ZZ", 0, 3, 1, 1, {19, 15}}},
         1},
        {"letterTakesThree",
         "letter-3x10",
         0,
         {{"DK1AA", 0, 0, 1, 3, {13, 11, 16}},
          {"DK1AA", 0, 1, 2, 3, {14, 17, 18}},
          {"DK1AA", 0, 2, 3, 3, {20}},
          {"F5XY", 0, 3, 1, 1, {12}},
          {"G4ZZ", 0, 4, 1, 1, {19, 15}}},
         1},
        {"aSheetUsedBeforeStartsFurtherOnAndBreaksToTheNext",
         "a4-3x8",
         22,
         {{"DK1AA", 0, 22, 1, 2, {13, 11, 16, 14, 17}},
          {"DK1AA", 0, 23, 2, 2, {18, 20}},
          {"F5XY", 1, 0, 1, 1, {12}},
          {"G4ZZ", 1, 1, 1, 1, {19, 15}}},
         2},
        {"aListTakesOneQsoALineInTheSameOrder",
         "list-a4",
         5,  // a list has no used labels
         {{"DK1AA", 0, 0, 1, 7, {13}},
          {"DK1AA", 0, 1, 2, 7, {11}},
          {"DK1AA", 0, 2, 3, 7, {16}},
          {"DK1AA", 0, 3, 4, 7, {14}},
          {"DK1AA", 0, 4, 5, 7, {17}},
          {"DK1AA", 0, 5, 6, 7, {18}},
          {"DK1AA", 0, 6, 7, 7, {20}},
          {"F5XY", 0, 7, 1, 1, {12}},
          {"G4ZZ", 0, 8, 1, 2, {19}},
          {"G4ZZ", 0, 9, 2, 2, {15}}},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LabelSheet sheet =
            layOutLabels(kLog, sheetFormat(c.format), DateStyle::DayMonthYear, "DL0PEL", c.firstSlot);
        EXPECT_EQ(sheet.format->key, c.format);
        expectLabels(sheet, c.labels);
        EXPECT_EQ(sheet.pages, c.pages);
        // The count is of QSOs and not of labels: all ten lines of kLog have a call, so it is 10
        // whether they fill four labels or ten.
        EXPECT_EQ(sheet.qsos, kLog.size());
        EXPECT_EQ(sheet.operatorCall, "DL0PEL");
    }
}

TEST(LabelLayout, PagesBreakWhenASheetIsFull) {
    Qsos many;
    // Fifty different calls give fifty labels, since a label never mixes stations. One QSO each
    // also makes the label count equal the row count of a list.
    for (int i = 0; i < 50; ++i)
        many.push_back({i + 1, "U;S" + std::to_string(i) + ";200503141230;;;;14074000;;;SSB;"});
    const LabelSheet a4 = layOutLabels(many, sheetFormat("a4-3x8"), DateStyle::Iso, "U");
    EXPECT_EQ(a4.pages, 3);  // 24 + 24 + 2
    EXPECT_EQ(a4.labels[23].page, 0);
    EXPECT_EQ(a4.labels[24].page, 1);
    EXPECT_EQ(a4.labels[24].slot, 0);
    // Index 49 is the fiftieth label: 49 - 2 * 24 = 1, the second slot of the third page.
    EXPECT_EQ(a4.labels[49].slot, 1);
    const SheetFormat& list = sheetFormat("list-letter");
    const LabelSheet listed = layOutLabels(many, list, DateStyle::Iso, "U");
    // Rounds up, so that a last page only partly filled still counts as one.
    EXPECT_EQ(listed.pages, (50 + list.rows - 1) / list.rows);
}

// The date style changes nothing but the date text, so the same label and QSO index finds the same
// contact in both sheets.
TEST(LabelLayout, TheTextsOfAQsoLine) {
    const LabelSheet dmy = layOutLabels(kLog, sheetFormat("a4-3x8"), DateStyle::DayMonthYear, "DL0PEL");
    const LabelSheet iso = layOutLabels(kLog, sheetFormat("a4-3x8"), DateStyle::Iso, "DL0PEL");
    struct Case {
        const char* name;
        std::size_t label, qso;
        std::string date, iso, time, band, mode;
        std::string_view qsl;
    };
    const std::vector<Case> cases = {
        {"receivedIsThanked", 0, 1, "05.01.2024", "2024-01-05", "0900", "20m", "FT8", kThanksQsl},
        {"notReceivedIsAsked", 0, 0, "04.01.2024", "2024-01-04", "1000", "80m", "SSB", kPleaseQsl},
        {"outsideAdifsBandPelmarsBand", 0, 3, "06.01.2024", "2024-01-06", "0800", "40m", "AM", kPleaseQsl},
        {"inNoBandTheKhz", 0, 4, "08.01.2024", "2024-01-08", "0600", "1234 kHz", "CW", kPleaseQsl},
        {"aBandOnlyAdifKnows", 0, 2, "06.01.2024", "2024-01-06", "0700", "60m", "RTTY", kPleaseQsl},
        {"uhf", 3, 1, "07.01.2024", "2024-01-07", "0700", "70cm", "FM", kThanksQsl},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LabelQso& q = dmy.labels[c.label].qsos[c.qso];
        EXPECT_EQ(q.date, c.date);
        EXPECT_EQ(iso.labels[c.label].qsos[c.qso].date, c.iso);
        EXPECT_EQ(q.time, c.time);
        EXPECT_EQ(q.band, c.band);
        EXPECT_EQ(q.mode, c.mode);
        EXPECT_EQ(q.qsl, c.qsl);
    }
}

TEST(LabelLayout, LinesWithoutACallAreLeftOutAndCounted) {
    const Qsos odd = {{1, "U;;200503141230;;;;14074000;;;SSB;"}, {2, "U"}, {3, "U;Q1ABC;"}, {4, ""}};
    const LabelSheet sheet = layOutLabels(odd, sheetFormat("a4-3x8"), DateStyle::DayMonthYear, "");
    EXPECT_EQ(sheet.leftOut, (std::vector<std::int32_t>{1, 2, 4}));
    ASSERT_EQ(sheet.labels.size(), 1u);  // a call and nothing else still makes a label
    // With no date to cut up, only the two dots of the day.month.year form remain, and a missing
    // frequency gives an empty band instead of "0 kHz".
    EXPECT_EQ(sheet.labels[0].qsos[0].date, "..");
    EXPECT_EQ(sheet.labels[0].qsos[0].band, "");
    EXPECT_TRUE(layOutLabels({}, sheetFormat("a4-3x8"), DateStyle::Iso, "").labels.empty());
}

// Every box of every format lies inside its label or page, the texts apart from each other.
TEST(LabelLayout, EveryFormatsBoxesFitTheirLabelOrPage) {
    // The 1e-9 mm absorbs rounding in sums of doubles; without it a box that ends exactly on the
    // edge could fail.
    auto inside = [](const BoxMm& b, double w, double h) {
        return b.x >= 0 && b.y >= 0 && b.x + b.width <= w + 1e-9 && b.y + b.height <= h + 1e-9;
    };
    for (const SheetFormat& f : sheetFormats()) {
        SCOPED_TRACE(std::string(f.key));
        // Comparing addresses shows that the lookup returns the table's own entry. It also keeps
        // the keys unique: two formats sharing a key could not both be found.
        EXPECT_EQ(&sheetFormat(f.key), &f);
        if (f.list) {
            const ListBoxes b = listBoxes(f);
            // Must come before back() below, which is undefined on an empty vector. A failure here
            // ends the whole test, so the formats after this one go unchecked.
            ASSERT_EQ(static_cast<int>(b.lines.size()), f.rows);
            EXPECT_LE(b.lines.back().y + b.lines.back().height, b.foot.y + 1e-9);
            for (const BoxMm& box : {b.title, b.heading, b.lines.back(), b.foot})
                EXPECT_TRUE(inside(box, f.pageWidth, f.pageHeight));
            continue;
        }
        EXPECT_TRUE(inside(f.slot(f.labelsPerPage() - 1), f.pageWidth, f.pageHeight));  // the last label
        const LabelBoxes b = labelBoxes(f);
        ASSERT_EQ(static_cast<int>(b.qsos.size()), f.qsosPerLabel());
        // These boxes are measured from the label's own corner, so they are held against the
        // label's size, while the boxes of a list are held against the page.
        for (const BoxMm& box : {b.toRadio, b.call, b.heading, b.qsos.front(), b.qsos.back(), b.foot})
            EXPECT_TRUE(inside(box, f.labelWidth, f.labelHeight));
        EXPECT_LE(b.heading.y + b.heading.height, b.qsos.front().y + 1e-9);
        EXPECT_LE(b.qsos.back().y + b.qsos.back().height, b.foot.y + 1e-9);
        EXPECT_LE(b.toRadio.x + b.toRadio.width, b.call.x + 1e-9);
    }
    // An unknown key falls back to the first format in the table, so a caller gets a usable format
    // in any case.
    EXPECT_EQ(sheetFormat("no such format").key, sheetFormats().front().key);
}

TEST(QsoFields, CutByTheLogsFieldRule) {
    // The second line ends right after the mode, with no separator behind it; those below stop
    // earlier or have only empty fields. A field that is not there must come out the same from
    // both ways of cutting.
    const std::vector<std::string> lines = {
        "DL0PEL;DK1AA;202401050900;x;s;r;14074000;a;b;FT8;rest",
        "DL0PEL;DK1AA;202401050900;x;s;r;14074000;a;b;FT8",
        "DL0PEL;DK1AA;2024",
        "DL0PEL;DK1AA;",
        ";;;;;;;;;;",
        "",
        "no separator",
    };
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        const QsoFields f = QsoFields::of(line);
        EXPECT_EQ(f.call, fieldOf(line, 2));
        EXPECT_EQ(f.when, fieldOf(line, 3));
        EXPECT_EQ(f.sent, fieldOf(line, 5));
        EXPECT_EQ(f.received, fieldOf(line, 6));
        EXPECT_EQ(f.hertz, fieldOf(line, 7));
        EXPECT_EQ(f.mode, fieldOf(line, 10));
    }
}

TEST(QsoFields, DaysTimesAndFrequencies) {
    struct Case {
        std::string text;
        bool day, time;
    };
    // Day and time are judged apart: hour 24 spoils only the time, month 13 only the day. 2000 has
    // a 29 February and 2100 has none. 28 February 1900 is a real date but still refused, as is
    // the end of 1929, so there is a lower limit on the year.
    const std::vector<Case> cases = {
        {"200503141230", true, true},  {"200002290000", true, true},  {"190002280000", false, true},
        {"210002290000", false, true}, {"200513011230", false, true}, {"200503142400", true, false},
        {"200503141260", true, false}, {"2005031412", true, false},   {"19291231", false, false},
        {"2005-03-14", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(dayOf(c.text).has_value(), c.day);
        EXPECT_EQ(timeOfDayOf(c.text).has_value(), c.time);
    }
    EXPECT_EQ(hertzOf("0014074000"), 14074000u);
    EXPECT_FALSE(hertzOf(""));
    EXPECT_FALSE(hertzOf("14 074"));
    // This number would fit in 64 bits, so the limit is tighter than the overflow of such an
    // integer.
    EXPECT_FALSE(hertzOf("1234567890123456789"));  // beyond what is counted
}

}  // namespace
}  // namespace pelmar
