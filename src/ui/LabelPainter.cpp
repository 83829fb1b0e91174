/*
 * Turns a laid-out sheet into drawing on a PDF, a printer or an image. The boxes come in
 * millimetres, and Page scales them by the device's resolution, so the painting code below it
 * knows no device. writePdf and print set their device up and hand it to paintAll, which steps
 * through the pages, reports progress and stops on a cancel; preview calls paintPage directly for
 * a single page. Page numbers are zero-based throughout, except in the printer's range and in the
 * printed texts.
 */
#include "ui/LabelPainter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <cmath>

#include "ui/ShownText.h"

namespace pelmar::ui {

namespace {

// A plain sans serif: Arial on Windows, its stand-ins elsewhere (Wine has none of them).
const QStringList kFamilies = {"Arial", "Liberation Sans", "Helvetica", "DejaVu Sans", "Tahoma"};
// Shrinking stops at this size, in points, however long the text is.
constexpr double kSmallestPt = 4;

QString shown(std::string_view logBytes) { return shownLine(logBytes, TextSource::Log); }
QString plain(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<int>(text.size())); }

// Millimetres on the device.
class Page {
public:
    // An inch is 25.4 mm, so a device of 600 dots an inch has about 23.6 dots a mm. The resolution
    // is read once here, so it has to be set on the device before a Page is made.
    Page(QPainter& p) : p_(p) {
        const QPaintDevice* d = p.device();
        dotsX_ = d->logicalDpiX() / 25.4;
        dotsY_ = d->logicalDpiY() / 25.4;
    }
    // A label's boxes count from the label's own corner; dx and dy, in mm, move them to its slot
    // on the page.
    QRectF rect(const BoxMm& b, double dx = 0, double dy = 0) const {
        return {(b.x + dx) * dotsX_, (b.y + dy) * dotsY_, b.width * dotsX_, b.height * dotsY_};
    }
    // The text in the box, in a font of `points` made smaller where it would not fit: a text
    // on a label is never cut off.
    void text(const QRectF& box, const QString& text, double points, bool bold = false,
              Qt::Alignment align = Qt::AlignLeft | Qt::AlignBottom) {
        if (text.isEmpty()) return;
        QFont font;
        font.setFamilies(kFamilies);
        font.setStyleHint(QFont::SansSerif);
        font.setBold(bold);
        font.setPointSizeF(points);
        // Measured with the device's own metrics, as the same font has other widths on a screen
        // than at 600 dpi. A text 120 dots wide at 10 points in a box of 100 is drawn at 10 * 100
        // / 120 * 0.98, about 8.2 points; the 2 per cent to spare is there because glyph widths do
        // not shrink exactly in step with the size.
        const double width = QFontMetricsF(font, p_.device()).horizontalAdvance(text);
        if (width > box.width() && width > 0)
            font.setPointSizeF(std::max(kSmallestPt, points * box.width() / width * 0.98));
        p_.setFont(font);
        p_.drawText(box, static_cast<int>(align) | Qt::TextSingleLine, text);
    }

private:
    QPainter& p_;
    double dotsX_;
    double dotsY_;
};

void paintLabel(QPainter& p, Page& page, const LabelSheet& sheet, const CardLabel& label, bool outline) {
    const SheetFormat& f = *sheet.format;
    const BoxMm at = f.slot(label.slot);
    if (outline) {
        // The grey dashed pen must not outlast the outline: the texts after it are drawn with the
        // painter's pen, which paintPage set to black.
        p.save();
        p.setPen(QPen(QColor(190, 190, 190), 0, Qt::DashLine));
        p.drawRect(page.rect(at));
        p.restore();
    }
    const LabelBoxes b = labelBoxes(f);
    page.text(page.rect(b.toRadio, at.x, at.y), plain(kToRadio), f.toRadioPt);
    page.text(page.rect(b.call, at.x, at.y), shown(label.call), f.callPt, true);
    // A column gives a cell its x and width, a row its y and height; the cells of the heading and
    // of the QSOs are made by crossing the two.
    const BoxMm headingRow = b.heading;
    for (std::size_t c = 0; c < b.columns.size(); ++c) {
        BoxMm cell = b.columns[c];
        cell.y = headingRow.y;
        cell.height = headingRow.height;
        page.text(page.rect(cell, at.x, at.y), plain(kLabelHeadings[c]), f.headingPt);
    }
    // The shorter of the two ends the loop, so a label with fewer QSOs than rows leaves the last
    // rows empty.
    for (std::size_t i = 0; i < label.qsos.size() && i < b.qsos.size(); ++i) {
        const LabelQso& q = label.qsos[i];
        // The order has to match the format's columns, and there may be no more columns than the
        // five texts here, since the loop below indexes by column.
        const QString cells[] = {shown(q.date), shown(q.time), shown(q.band), shown(q.mode), plain(q.qsl)};
        for (std::size_t c = 0; c < b.columns.size(); ++c) {
            BoxMm cell = b.columns[c];
            cell.y = b.qsos[i].y;
            cell.height = b.qsos[i].height;
            page.text(page.rect(cell, at.x, at.y), cells[c], f.qsoPt);
        }
    }
    // Operator's call and part number share the foot box, one aligned left and the other right.
    page.text(page.rect(b.foot, at.x, at.y), shown(sheet.operatorCall), f.footPt);
    if (label.parts > 1)
        page.text(page.rect(b.foot, at.x, at.y), QString("%1/%2").arg(label.part).arg(label.parts), f.footPt, false,
                  Qt::AlignRight | Qt::AlignBottom);
}

// A line of the list is a CardLabel with its slot as the row number. Only its first QSO is drawn,
// so it must have one, and the slot must be below the number of lines in the format.
void paintList(Page& page, const LabelSheet& sheet, int pageIndex, const std::vector<const CardLabel*>& lines) {
    const SheetFormat& f = *sheet.format;
    const ListBoxes b = listBoxes(f);
    const QString title =
        sheet.operatorCall.empty() ? QString("QSL cards") : "QSL cards of " + shown(sheet.operatorCall);
    page.text(page.rect(b.title), title, f.toRadioPt, true);
    for (std::size_t c = 0; c < b.columns.size(); ++c) {
        BoxMm cell = b.columns[c];
        cell.y = b.heading.y;
        cell.height = b.heading.height;
        page.text(page.rect(cell), plain(kListHeadings[c]), f.headingPt, true);
    }
    for (const CardLabel* l : lines) {
        const LabelQso& q = l->qsos.front();
        const QString cells[] = {shown(l->call), shown(q.date), shown(q.time),
                                 shown(q.band),  shown(q.mode), plain(q.qsl)};
        const BoxMm& row = b.lines[static_cast<std::size_t>(l->slot)];
        for (std::size_t c = 0; c < b.columns.size(); ++c) {
            BoxMm cell = b.columns[c];
            cell.y = row.y;
            cell.height = row.height;
            page.text(page.rect(cell), cells[c], f.qsoPt);
        }
    }
    page.text(page.rect(b.foot), QString("Page %1 of %2").arg(pageIndex + 1).arg(sheet.pages), f.footPt, false,
              Qt::AlignRight | Qt::AlignBottom);
}

// Paints the pages from `from` to `to`, both included. newPage returns whether the device could
// begin another page. An empty progress function and a null error are both allowed.
template <class Device, class NewPage>
LabelPainter::Outcome paintAll(Device& device, const LabelSheet& sheet, int from, int to, NewPage newPage,
                               const WorkProgress& progress, QString* error) {
    QPainter p;
    if (!p.begin(&device)) {
        if (error) *error = "The paint device could not be opened.";
        return LabelPainter::Outcome::Failed;
    }
    for (int page = from; page <= to; ++page) {
        // Reports the pages finished so far before the next is begun: pages 2 to 4 report 0, 1 and
        // 2 of 3. A false answer stops here, between two pages.
        if (progress && !progress(static_cast<std::uint64_t>(page - from), static_cast<std::uint64_t>(to - from + 1))) {
            p.end();
            return LabelPainter::Outcome::Cancelled;
        }
        // Opening the painter has already begun the first page; asking for one there would put an
        // empty sheet in front.
        if (page > from && !newPage()) {
            if (error) *error = "A new page could not be begun.";
            p.end();
            return LabelPainter::Outcome::Failed;
        }
        LabelPainter::paintPage(p, sheet, page);
    }
    // The closing report, 3 of 3 in that example, has its answer ignored: with the last page
    // painted there is nothing left to cancel.
    if (progress) progress(static_cast<std::uint64_t>(to - from + 1), static_cast<std::uint64_t>(to - from + 1));
    p.end();
    return LabelPainter::Outcome::Done;
}

}  // namespace

// A size within half a millimetre of A4 or Letter gets the named size, so a format given as 216 by
// 279 mm counts as Letter, which is 215.9 by 279.4. Other sizes become a custom page.
QPageSize LabelPainter::pageSize(const SheetFormat& f) {
    const QPageSize a4(QPageSize::A4), letter(QPageSize::Letter);
    const QSizeF mm(f.pageWidth, f.pageHeight);
    for (const QPageSize& s : {a4, letter}) {
        const QSizeF size = s.size(QPageSize::Millimeter);
        if (std::abs(size.width() - mm.width()) < 0.5 && std::abs(size.height() - mm.height()) < 0.5) return s;
    }
    return QPageSize(mm, QPageSize::Millimeter);
}

// Picks the labels of one page out of the whole sheet. The pointers reach into sheet.labels and
// are used only during this call. `outlines` has no effect on a list.
void LabelPainter::paintPage(QPainter& p, const LabelSheet& sheet, int page, bool outlines) {
    Page on(p);
    p.setPen(Qt::black);
    std::vector<const CardLabel*> onPage;
    for (const CardLabel& l : sheet.labels) {
        if (l.page == page) onPage.push_back(&l);
    }
    if (sheet.format->list) {
        paintList(on, sheet, page, onPage);
        return;
    }
    for (const CardLabel* l : onPage) paintLabel(p, on, sheet, *l, outlines);
}

LabelPainter::Outcome LabelPainter::writePdf(const LabelSheet& sheet, const QString& path, const QString& creator,
                                             const WorkProgress& progress, QString* error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error) *error = file.errorString();
        return Outcome::Failed;
    }
    Outcome outcome;
    {
        // The writer holds a pointer to the file, so this block ends its life before the file is
        // committed or dropped.
        QPdfWriter pdf(&file);
        pdf.setPageSize(pageSize(*sheet.format));
        // Without margins the origin is the corner of the paper, from which the boxes are
        // measured.
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setResolution(600);
        pdf.setCreator(creator);
        pdf.setTitle("QSL labels");
        outcome = paintAll(
            pdf, sheet, 0, sheet.pages - 1, [&] { return pdf.newPage(); }, progress, error);
    }
    if (outcome != Outcome::Done) {
        // Nothing is committed, so a file already at the path stays as it was.
        file.cancelWriting();
        return outcome;
    }
    if (!file.commit()) {
        if (error) *error = file.errorString();
        return Outcome::Failed;
    }
    return Outcome::Done;
}

LabelPainter::Outcome LabelPainter::print(QPrinter& printer, const LabelSheet& sheet, const WorkProgress& progress,
                                          QString* error) {
    int from = 0, to = sheet.pages - 1;
    // The printer counts from 1. For a sheet of 5 pages, a range of 2 to 9 becomes from = 1 and to
    // = 4, which are pages 2 to 5. An end before the start prints the start page alone.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = std::min(printer.fromPage(), sheet.pages) - 1;
        to = std::clamp(printer.toPage(), from + 1, sheet.pages) - 1;
    }
    // Puts the origin at the corner of the paper; otherwise it would lie at the corner of the
    // printable area and shift the labels.
    printer.setFullPage(true);
    const Outcome outcome = paintAll(
        printer, sheet, from, to, [&] { return printer.newPage(); }, progress, error);
    if (outcome == Outcome::Cancelled) printer.abort();
    return outcome;
}

QImage LabelPainter::preview(const LabelSheet& sheet, int page, double dotsPerMm) {
    const SheetFormat& f = *sheet.format;
    // An A4 page at 3 dots a mm makes an image of 630 by 891 dots.
    QImage image(static_cast<int>(std::lround(f.pageWidth * dotsPerMm)),
                 static_cast<int>(std::lround(f.pageHeight * dotsPerMm)), QImage::Format_RGB32);
    // Page takes its scale from the image's resolution. Left at the default, the drawing would not
    // match the size of the image.
    image.setDotsPerMeterX(static_cast<int>(std::lround(dotsPerMm * 1000)));
    image.setDotsPerMeterY(static_cast<int>(std::lround(dotsPerMm * 1000)));
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    paintPage(p, sheet, page, true);
    return image;
}

}  // namespace pelmar::ui
