#pragma once

#include <QColor>

#include "platform/Label.h"

namespace pelmar::ui {

// A design colour 0x00BBGGRR as a Qt colour; the system colours (top byte 0x80) follow the
// application's palette: 8 window text, 9 title-bar text, 10 window border, 14 highlighted text.
QColor toQColor(Colour colour);

}  // namespace pelmar::ui
