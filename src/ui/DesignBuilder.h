#pragma once

#include <QFont>
#include <QHash>
#include <QString>
#include <QWidget>

#include "ui/Design.h"

namespace pelmar::ui {

// The font of a design, with the families that stand in where the design's is missing.
QFont designFont(const FontDesign& font, const QFont& windowFont);

// Builds the controls of a window design into `inner` (the inner area), back to front,
// and returns them by name. Sets the inner area's size, background and font.
QHash<QString, QWidget*> buildControls(const WindowDesign& design, QWidget* inner);

// The control of that name and kind. A design without it is a fault of the program: it
// stops with a message naming the control.
template <class Widget>
Widget* designControl(const QHash<QString, QWidget*>& controls, const QString& name) {
    auto* w = qobject_cast<Widget*>(controls.value(name));
    if (!w) qFatal("Pelmar: the window's design has no control \"%s\" of that kind", qPrintable(name));
    return w;
}

// One style on every platform, so that button faces and check boxes take the design's
// colours. Call once, after the QApplication is made.
void useDesignStyle();

}  // namespace pelmar::ui
