/*
 * Paints a square or rounded box from colours fixed at construction, leaving the mouse to whatever
 * lies beneath.
 */
#include "ui/PanelWidget.h"

#include <QPainter>

namespace pelmar::ui {

PanelWidget::PanelWidget(QColor fill, QColor border, bool rounded, QWidget* parent)
    : QWidget(parent), fill_(fill), border_(border), rounded_(rounded) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void PanelWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!rounded_) {
        p.fillRect(rect(), fill_);
        if (border_.isValid()) {
            p.setPen(border_);
            // A one-pixel pen adds a pixel to each dimension, so a 10 by 4 widget draws 9 by 3.
            p.drawRect(rect().adjusted(0, 0, -1, -1));
        }
        return;
    }
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(fill_);
    p.setPen(border_.isValid() ? QPen(border_) : QPen(Qt::NoPen));
    // A sixth of the shorter side: 60 by 30 gives 5.
    const qreal radius = std::min(width(), height()) / 6.0;
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

}  // namespace pelmar::ui
