#include "ui/DesignWindow.h"

#include "ui/DesignBuilder.h"
#include "ui/WindowFlags.h"
#include "ui/WindowFrame.h"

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
        keepFixedFrame(this);
    }
    // Every secondary window opens in the middle of the screen.
    openCentred(this);
}

}  // namespace pelmar::ui
