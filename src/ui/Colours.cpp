/*
 * Turns a colour number into a QColor, either from its bytes or from the application's current
 * palette.
 */
#include "ui/Colours.h"

#include <QGuiApplication>
#include <QPalette>

namespace pelmar::ui {

QColor toQColor(Colour colour) {
    if ((colour & 0xFF000000u) == 0x80000000u) {
        const QPalette palette = QGuiApplication::palette();
        switch (colour & 0xFFu) {
            case 9:
            case 14: return palette.color(QPalette::Active, QPalette::HighlightedText);
            case 10: return palette.color(QPalette::Active, QPalette::Button);
            default: return palette.color(QPalette::Active, QPalette::WindowText);
        }
    }
    // Red is the low byte: 0x00C0FFA0 gives red 0xA0, green 0xFF and blue 0xC0.
    return QColor(static_cast<int>(colour & 0xFFu), static_cast<int>((colour >> 8) & 0xFFu),
                  static_cast<int>((colour >> 16) & 0xFFu));
}

}  // namespace pelmar::ui
