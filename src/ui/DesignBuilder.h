#pragma once

#include <QFont>
#include <QHash>
#include <QString>

#include "ui/Design.h"

class QWidget;

namespace pelmar::ui {

// The font of a design, with the families that stand in where the design's is missing.
QFont designFont(const FontDesign& font, const QFont& windowFont);

// Builds the controls of a window design into `inner` (the inner area), back to front,
// and returns them by name. Sets the inner area's size, background and font.
QHash<QString, QWidget*> buildControls(const WindowDesign& design, QWidget* inner);

// One style on every platform, so that button faces and check boxes take the design's
// colours. Call once, after the QApplication is made.
void useDesignStyle();

}  // namespace pelmar::ui
