#pragma once

#include <array>
#include <span>
#include <string_view>
#include <vector>

namespace pelmar {

// A rectangle on a page, in millimetres from the page's top-left corner.
struct BoxMm {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

// A sheet that labels or a list are printed on: the page, where its labels lie and the sizes
// of the texts on them. Everything a label holds is placed here, so that the QSOs a label
// takes follow from its height, and the drawing only fills the boxes.
struct SheetFormat {
    std::string_view key;      // kept in the settings
    std::string_view caption;  // UTF-8, as the operator chooses it
    double pageWidth = 0;      // mm
    double pageHeight = 0;
    bool list = false;  // a list of one QSO a line instead of labels
    int columns = 1;    // labels across a page; 1 for a list
    int rows = 1;       // labels down a page; for a list, the lines a page takes (computed)
    double labelWidth = 0;
    double labelHeight = 0;
    double left = 0;  // the first label's top-left corner
    double top = 0;
    double pitchX = 0;  // from one label's left edge to the next one's
    double pitchY = 0;
    double paddingX = 0;  // the blank edge inside a label, or the page's margin for a list
    double paddingY = 0;
    // Text sizes in points: the call, "To Radio" (or a list's title), the column headings,
    // a QSO's line and the foot.
    double callPt = 0;
    double toRadioPt = 0;
    double headingPt = 0;
    double qsoPt = 0;
    double footPt = 0;

    int labelsPerPage() const { return columns * rows; }
    // The QSO lines a label holds: as many as its height leaves after the other lines.
    int qsosPerLabel() const;
    // Where label `slot` (0 at the top left, along the rows) of a page lies.
    BoxMm slot(int index) const;
};

// The height of a line of text of `points`.
double lineHeightMm(double points);

// The boxes inside a label at (0, 0): the texts and the left edges of the QSO columns.
struct LabelBoxes {
    BoxMm toRadio;
    BoxMm call;
    BoxMm heading;
    std::vector<BoxMm> qsos;
    BoxMm foot;
    // Date, UTC, band, mode, QSL: each column's left edge and width.
    std::array<BoxMm, 5> columns;
};
LabelBoxes labelBoxes(const SheetFormat& format);

// The boxes of a list's page: the title, the column headings, the lines and the foot.
struct ListBoxes {
    BoxMm title;
    BoxMm heading;
    std::vector<BoxMm> lines;
    BoxMm foot;
    // Call, date, UTC, band, mode, QSL.
    std::array<BoxMm, 6> columns;
};
ListBoxes listBoxes(const SheetFormat& format);

// A4 with 3 × 8 labels of 70 × 36 mm, US Letter with 3 × 10 of 2 5/8 × 1 inch, and a list
// on either; the first is the default.
std::span<const SheetFormat> sheetFormats();
// The format of a key; the default for a key none has.
const SheetFormat& sheetFormat(std::string_view key);

}  // namespace pelmar
