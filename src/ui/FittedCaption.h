#pragma once

#include <QString>

class QWidget;

namespace pelmar::ui {

// A caption never cut: where the designed size of the control's font cannot hold it (Wine's
// MS Sans Serif is wider than Windows', Linux has other faces), the same face is drawn
// smaller, down to three quarters of the designed size; a text too long even then is elided,
// and the whole text goes into the tooltip and the accessible name.
//
// Sets the caption of a label, a push button or a check box so, from the font it was
// designed with (kept from the first call on).
void setFittedCaption(QWidget* control, const QString& text);

// The width the control has for its caption's text, in pixels.
int captionRoom(const QWidget* control);

// The whole caption of a control set by setFittedCaption, also when its shown text is elided.
QString wholeCaption(const QWidget* control);

}  // namespace pelmar::ui
