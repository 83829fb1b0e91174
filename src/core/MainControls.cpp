/*
 * Gives the main window's controls their starting look and lists them by name for code that works
 * on them generically. The constructor sets captions, colours and timers; row() gathers the
 * controls of one grid row; bindings() pairs each listed control with its name and a pointer to
 * it. The pointers lead into this very object, so the table is good only while the object lives at
 * the same place.
 */
#include "core/MainControls.h"

#include "core/BandTable.h"
#include "core/Names.h"

namespace pelmar {

namespace {

// Colours hold red in the lowest byte, then green, then blue, so yellow is 0x0000FFFF. A set top
// bit marks a Windows system colour, with its index in the low byte.
constexpr Colour kYellow = 0x0000FFFF;
constexpr Colour kRed = 0x000000FF;
constexpr Colour kSystemHighlightText = 0x8000000E;

// The band menu has one item more than the table, for the "All Bands" choice at index 0.
static_assert(kBandItems == BandTable::kCount + 1);

}  // namespace

MainControls::MainControls() {
    Label18.caption = kDefaultLog;
    Label17.caption = kLogDataHeading;
    BandDisplay.caption = "band";
    ModDisplay.caption = "mode";
    // The comma joins both assignments into one loop body; a semicolon there would leave the
    // second outside the loop.
    for (Label* l : {&stncall, &DispFilename}) l->backColour = kYellow, l->textColour = kRed;
    for (Label* l : {&userinfo, &DispConf}) l->backColour = kYellow;
    for (Label* l : {&BandDisplay, &ModDisplay}) l->backColour = kRed, l->textColour = kSystemHighlightText;
    for (Label* l : {&anz, &loginfo}) l->backColour = 0x8000000A, l->textColour = 0x00C00000;
    Label18.textColour = 0x000000C0;
    Line1.visible = false;
    Line2.visible = false;
    SelOpen.caption = "open NO QSL rcvd only";
    AutoSelOn.caption = "Autoselect";
    ListOfLogfiles.visible = false;
    // Polls the input every 200 ms.
    MasterTimer = {200, true};
    Blinktimer = {750, false};
    for (int r = 0; r < kGridRows; ++r) {
        qslsflag[r].caption = "Check1";
        QSLS[r].backColour = 0x80000009;
        QSL[r].backColour = kWhite;
        qsoindex[r].backColour = 0x00C0FFFF;
        for (Label* l : {&qsodate[r], &qsotime[r], &qsoband[r], &qsomode[r]}) l->textColour = 0x00800000;
    }
    SelLogFile.caption = kSelectLogfile;
    DelBakFiles.caption = "Delete Backup LogFiles";
    UndoLastSave.caption = "Undo Last Save";
    UndoLastSave.enabled = false;
    band[0].caption = kAllBands;
    // Item i shows table entry i - 1: item 1 is "160m" and item 12 is "70cm".
    for (int i = 1; i < kBandItems; ++i) band[i].caption = BandTable::name(i - 1);
    mode[0].caption = kAllModes;
    for (int i = 1; i < kModeItems; ++i) mode[i].caption = "-";
}

QsoRow MainControls::row(int r) {
    // The values are matched by position, so their order must follow the members of QsoRow.
    return {qslsflag[r], QSLS[r],    qslflag[r], QSL[r],      qsodate[r],
            qsotime[r],  qsoband[r], qsomode[r], qsoindex[r], qsoline[r]};
}

std::vector<ControlBinding> MainControls::bindings() {
    std::vector<ControlBinding> table;
    // Returns the new entry so that a line below can set a property on it. The reference is good
    // only until the next add, which may move the vector's storage.
    auto add = [&table](std::string name, ControlBinding::Member member) -> ControlBinding& {
        return table.emplace_back(ControlBinding{std::move(name), member});
    };
    // A member's name is its name in the design.
#define PELMAR_CONTROL(member) add(#member, &member)
// The index becomes part of the name: row 3 of qslsflag is listed as "qslsflag[3]".
#define PELMAR_ITEM(array, i) add(#array "[" + std::to_string(i) + "]", &array[i])
    PELMAR_CONTROL(inputfield);
    PELMAR_CONTROL(stncall);
    PELMAR_CONTROL(userinfo);
    PELMAR_CONTROL(DispConf);
    PELMAR_CONTROL(anz);
    PELMAR_CONTROL(loginfo);
    // File names are shown as the file system writes them.
    PELMAR_CONTROL(DispFilename).texts = TextSource::FileSystem;
    PELMAR_CONTROL(Label18).texts = TextSource::FileSystem;
    PELMAR_CONTROL(Label17);
    PELMAR_CONTROL(ModDisplay);
    PELMAR_CONTROL(BandDisplay);
    PELMAR_CONTROL(Line1);
    PELMAR_CONTROL(Line2);
    PELMAR_CONTROL(SelOpen);
    PELMAR_CONTROL(AutoSelOn);
    // Filled anew on every changed input, with some hundred thousand calls for a first
    // letter of a big log.
    PELMAR_CONTROL(ListSel).layout = ListLayout::Batched;
    PELMAR_CONTROL(callslist);
    PELMAR_CONTROL(ListOfLogfiles).texts = TextSource::FileSystem;
    PELMAR_CONTROL(SelLogFile);
    PELMAR_CONTROL(DelBakFiles);
    PELMAR_CONTROL(UndoLastSave);
    for (int r = 0; r < kGridRows; ++r) {
        // Only the two tick boxes of a row get a grid place, which tells their row and whether
        // they stand for sent or received.
        PELMAR_ITEM(qslsflag, r).grid = GridPlace{r, QslColumn::Sent};
        PELMAR_ITEM(QSLS, r);
        PELMAR_ITEM(qslflag, r).grid = GridPlace{r, QslColumn::Received};
        PELMAR_ITEM(QSL, r);
        PELMAR_ITEM(qsodate, r);
        PELMAR_ITEM(qsotime, r);
        PELMAR_ITEM(qsoband, r);
        PELMAR_ITEM(qsomode, r);
        PELMAR_ITEM(qsoindex, r);
    }
    for (int i = 0; i < kBandItems; ++i) PELMAR_ITEM(band, i);
    for (int i = 0; i < kModeItems; ++i) PELMAR_ITEM(mode, i);
#undef PELMAR_CONTROL
#undef PELMAR_ITEM
    return table;
}

}  // namespace pelmar
