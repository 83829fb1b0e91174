#include "ui/DesignWindow.h"

#include "ui/DesignBuilder.h"
#include "ui/WindowFlags.h"

namespace pelmar::ui {

DesignWindow::DesignWindow(const WindowDesign& design, bool sizable)
    : QWidget(nullptr, sizable ? Qt::WindowFlags(Qt::Window) : fixedDialogFlags()) {
    setObjectName(QString::fromStdString(design.name));
    setAttribute(Qt::WA_QuitOnClose);
    setWindowTitle(QString::fromStdString(design.caption));
    inner_ = new QWidget(this);
    inner_->setObjectName("inner");
    controls_ = buildControls(design, inner_);
    // Beyond the inner area of a window made larger the same background goes on.
    setAutoFillBackground(true);
    setPalette(inner_->palette());
    if (sizable) {
        resize(inner_->size());
    } else {
        setFixedSize(inner_->size());
    }
}

// Every secondary window opens in the middle of the screen; only at the first show is the
// frame known that the centring must count in.
void DesignWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!centred_) centreOnScreen(this);
    centred_ = true;
}

}  // namespace pelmar::ui
