/*
 * A text label that mirrors a model Label and reports clicks on itself. showModel compares the
 * model with the copy kept from the last call and returns early when nothing visible changed, so
 * frequent calls cost little. For clicks, the press sets pressed_ and the release decides whether
 * clicked is sent.
 */
#include "ui/DesignLabel.h"

#include <QMouseEvent>
#include <QPainter>

#include "ui/Colours.h"
#include "ui/FittedCaption.h"
#include "ui/ShownText.h"

namespace pelmar::ui {

DesignLabel::DesignLabel(bool transparent, bool singleBorder, QWidget* parent)
    : QLabel(parent), transparent_(transparent), singleBorder_(singleBorder) {
    setTextFormat(Qt::PlainText);
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(!transparent);
    setFocusPolicy(Qt::NoFocus);
    // The border takes one pixel on each side; keep the text inside it.
    if (singleBorder) setContentsMargins(1, 1, 1, 1);
}

void DesignLabel::setColours(QColor back, QColor text) {
    QPalette p = palette();
    // A transparent label ignores the background but still takes the text colour.
    if (!transparent_) p.setColor(QPalette::Window, back);
    p.setColor(QPalette::WindowText, text);
    setPalette(p);
}

void DesignLabel::showModel(const Label& model) {
    if (shown_ && model.caption == last_.caption && model.backColour == last_.backColour &&
        model.textColour == last_.textColour && model.visible == last_.visible) {
        return;
    }
    if (!shown_ || model.caption != last_.caption) setFittedCaption(this, shownLine(model.caption, source_));
    if (!shown_ || model.backColour != last_.backColour || model.textColour != last_.textColour) {
        setColours(toQColor(model.backColour), toQColor(model.textColour));
    }
    setVisible(model.visible);
    last_ = model;
    // The tag takes no part in the comparison above, so the kept copy drops it.
    last_.tag.clear();
    shown_ = true;
}

void DesignLabel::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    if (!singleBorder_) return;
    QPainter p(this);
    p.setPen(QColor(0, 0, 0));
    // The outline is drawn one pixel beyond the given width and height; without the -1 its right
    // and bottom edges would fall outside the label.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void DesignLabel::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

// A click is a press and a release of the left button on the label.
void DesignLabel::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    QLabel::mouseReleaseEvent(event);
    // Sent last, when pressed_ is reset and the base class has finished with the event.
    if (click) emit clicked();
}

}  // namespace pelmar::ui
