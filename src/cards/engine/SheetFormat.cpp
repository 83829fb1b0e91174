/*
 * Holds the table of printable sheets and works out from their measures where each text goes. Text
 * sizes in points become line heights in mm, and those decide how many QSO lines fit a label or a
 * list's page. The box functions stack the same heights from the top and set the foot from the
 * bottom. Capacity and boxes therefore have to change together, which the assertions check.
 */
#include "cards/engine/SheetFormat.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace pelmar {

namespace {

constexpr double kMmPerPoint = 25.4 / 72;
constexpr double kLineSpacing = 1.2;
constexpr double kInch = 25.4;

// Each column's left edge, as a part of the width inside the label or the page.
constexpr std::array<double, 6> kLabelColumns = {0, 0.25, 0.39, 0.53, 0.76, 1};
// Seven edges bound six columns. On A4, with 180 mm between the margins, the first runs from 0 to
// 0.22 and is 39.6 mm wide.
constexpr std::array<double, 7> kListColumns = {0, 0.22, 0.38, 0.48, 0.60, 0.80, 1};
// "To Radio" takes this part of the top line; the call the rest.
constexpr double kToRadioPart = 0.22;

// The measures are all doubles taken by position, so swapped arguments still compile; keep the
// order page, grid, label, origin, pitch, padding, text sizes.
SheetFormat labels(std::string_view key, std::string_view caption, double pageW, double pageH, int columns, int rows,
                   double w, double h, double left, double top, double pitchX, double pitchY, double padX, double padY,
                   double callPt, double toRadioPt, double headingPt, double qsoPt, double footPt) {
    SheetFormat f;
    f.key = key;
    f.caption = caption;
    f.pageWidth = pageW;
    f.pageHeight = pageH;
    f.columns = columns;
    f.rows = rows;
    f.labelWidth = w;
    f.labelHeight = h;
    f.left = left;
    f.top = top;
    f.pitchX = pitchX;
    f.pitchY = pitchY;
    f.paddingX = padX;
    f.paddingY = padY;
    f.callPt = callPt;
    f.toRadioPt = toRadioPt;
    f.headingPt = headingPt;
    f.qsoPt = qsoPt;
    f.footPt = footPt;
    return f;
}

// The whole page is treated as a single label whose padding is the margin. The row count of 1
// passed on is only a start value, replaced below once the text sizes are set.
SheetFormat list(std::string_view key, std::string_view caption, double pageW, double pageH) {
    SheetFormat f = labels(key, caption, pageW, pageH, 1, 1, pageW, pageH, 0, 0, pageW, pageH, 15, 15, 0, 12, 8, 9, 8);
    f.list = true;
    const double free =
        pageH - 2 * f.paddingY - lineHeightMm(f.toRadioPt) - lineHeightMm(f.headingPt) - lineHeightMm(f.footPt);
    // On A4, 297 - 30 - 11.85 leaves 255.15 mm; at 3.81 mm a line that is 66 rows. Rounding down
    // keeps the last line clear of the foot.
    f.rows = static_cast<int>(std::floor(free / lineHeightMm(f.qsoPt)));
    return f;
}

// The measures have to add up to the page: on A4, 3 × 70 = 210 across and 8 × 36 + 2 × 4.5 = 297
// down. The first entry is also the fallback for an unknown key, so its place matters.
const std::array<SheetFormat, 4> kFormats = {
    labels("a4-3x8", "A4, 3 \u00d7 8 labels of 70 \u00d7 36 mm", 210, 297, 3, 8, 70, 36, 0, 4.5, 70, 36, 3, 2.5, 16, 8,
           6, 7.5, 7),
    labels("letter-3x10", "US Letter, 3 \u00d7 10 labels of 2\u215d \u00d7 1 inch", 8.5 * kInch, 11 * kInch, 3, 10,
           2.625 * kInch, kInch, 0.1875 * kInch, 0.5 * kInch, 2.75 * kInch, kInch, 2.5, 1.8, 13, 7, 5.5, 7, 6.5),
    list("list-a4", "A4, a list of one QSO a line", 210, 297),
    list("list-letter", "US Letter, a list of one QSO a line", 8.5 * kInch, 11 * kInch),
};

// N edges give N - 1 boxes, each reaching to the next edge, so neighbours touch without a gap.
template <std::size_t N>
std::array<BoxMm, N - 1> columnsOf(const std::array<double, N>& edges, double x, double width, double y, double h) {
    std::array<BoxMm, N - 1> columns;
    for (std::size_t i = 0; i + 1 < N; ++i)
        columns[i] = {x + edges[i] * width, y, (edges[i + 1] - edges[i]) * width, h};
    return columns;
}

}  // namespace

// A point is 1/72 inch, so 10 points with the spacing of 1.2 take 4.23 mm.
double lineHeightMm(double points) { return points * kLineSpacing * kMmPerPoint; }

// The A4 label leaves 36 - 5 - 12.28 = 18.72 mm for lines of 3.175 mm, so 5 fit. The minimum of 1
// keeps the layout's division by this number valid.
int SheetFormat::qsosPerLabel() const {
    if (list) return 1;
    const double free =
        labelHeight - 2 * paddingY - lineHeightMm(callPt) - lineHeightMm(headingPt) - lineHeightMm(footPt);
    return std::max(1, static_cast<int>(std::floor(free / lineHeightMm(qsoPt))));
}

// Index 4 with 3 columns is column 1, row 1; on the A4 label sheet that puts the corner at x 70, y
// 40.5.
BoxMm SheetFormat::slot(int index) const {
    const int column = index % columns, row = index / columns;
    return {left + column * pitchX, top + row * pitchY, labelWidth, labelHeight};
}

// Coordinates are relative to the label, so a slot's corner has to be added to place them on the
// page.
LabelBoxes labelBoxes(const SheetFormat& f) {
    LabelBoxes b;
    const double innerW = f.labelWidth - 2 * f.paddingX;
    const double callH = lineHeightMm(f.callPt), headingH = lineHeightMm(f.headingPt), qsoH = lineHeightMm(f.qsoPt),
                 footH = lineHeightMm(f.footPt);
    double y = f.paddingY;
    b.toRadio = {f.paddingX, y, innerW * kToRadioPart, callH};
    b.call = {f.paddingX + innerW * kToRadioPart, y, innerW * (1 - kToRadioPart), callH};
    y += callH;
    b.heading = {f.paddingX, y, innerW, headingH};
    y += headingH;
    for (int i = 0; i < f.qsosPerLabel(); ++i) b.qsos.push_back({f.paddingX, y + i * qsoH, innerW, qsoH});
    // Measured from the bottom edge, so the height left over by rounding down falls between the
    // last QSO line and the foot.
    b.foot = {f.paddingX, f.labelHeight - f.paddingY - footH, innerW, footH};
    // Invariant: the last QSO line ends above the foot.
    assert(b.qsos.back().y + qsoH <= b.foot.y + 1e-9);
    // The columns get y 0: they give only x and width, and the vertical place comes from the
    // heading or line box.
    b.columns = columnsOf(kLabelColumns, f.paddingX, innerW, 0, qsoH);
    return b;
}

// Counts on `rows` as computed for a list, at least 1, since the check below reads the last line.
// Unlike a label's boxes, these are already page positions.
ListBoxes listBoxes(const SheetFormat& f) {
    ListBoxes b;
    const double innerW = f.pageWidth - 2 * f.paddingX;
    const double titleH = lineHeightMm(f.toRadioPt), headingH = lineHeightMm(f.headingPt),
                 lineH = lineHeightMm(f.qsoPt), footH = lineHeightMm(f.footPt);
    double y = f.paddingY;
    b.title = {f.paddingX, y, innerW, titleH};
    y += titleH;
    b.heading = {f.paddingX, y, innerW, headingH};
    y += headingH;
    for (int i = 0; i < f.rows; ++i) b.lines.push_back({f.paddingX, y + i * lineH, innerW, lineH});
    b.foot = {f.paddingX, f.pageHeight - f.paddingY - footH, innerW, footH};
    assert(b.lines.back().y + lineH <= b.foot.y + 1e-9);
    b.columns = columnsOf(kListColumns, f.paddingX, innerW, 0, lineH);
    return b;
}

std::span<const SheetFormat> sheetFormats() { return kFormats; }

// The reference is to the static table, so it may be kept as a pointer, as LabelSheet does.
const SheetFormat& sheetFormat(std::string_view key) {
    for (const SheetFormat& f : kFormats) {
        if (f.key == key) return f;
    }
    return kFormats.front();
}

}  // namespace pelmar
