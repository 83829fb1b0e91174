#pragma once

#include <QImage>
#include <QPageSize>
#include <QString>

#include "commands/Cards.h"

class QPainter;
class QPrinter;

namespace pelmar::ui {

// Draws a sheet of labels, or a list, as the format's boxes place its texts: the same
// drawing for a PDF, a printer and the preview. The paint device's page is the sheet's
// paper, with (0, 0) at its top-left corner; sizes follow the device's own resolution.
class LabelPainter {
public:
    enum class Outcome { Done, Cancelled, Failed };

    static QPageSize pageSize(const SheetFormat& format);
    static void paintPage(QPainter& painter, const LabelSheet& sheet, int page, bool outlines = false);

    // Every page into a PDF at `path`, written under a temporary name that takes the path's
    // only when the file is whole. Failed: *error holds the reason.
    static Outcome writePdf(const LabelSheet& sheet, const QString& path, const QString& creator,
                            const WorkProgress& progress, QString* error);
    // Every page of the printer's range (all when it has none) on a printer set up for the
    // sheet's paper.
    static Outcome print(QPrinter& printer, const LabelSheet& sheet, const WorkProgress& progress, QString* error);
    // A page as the preview shows it, with the labels' outlines, `dotsPerMm` dots a mm.
    static QImage preview(const LabelSheet& sheet, int page, double dotsPerMm);
};

}  // namespace pelmar::ui
