#include "ui/DesignWindow.h"

#include "ui/Announcer.h"
#include "ui/DesignBuilder.h"
#include "ui/WindowFlags.h"
#include "ui/WindowFrame.h"

namespace pelmar::ui {

DesignWindow::DesignWindow(const WindowDesign& design, bool sizable)
    : QWidget(nullptr, sizable ? Qt::WindowFlags(Qt::Window) : fixedDialogFlags()) {
    useAccessibleRoles();
    setObjectName(QString::fromStdString(design.name));
    setAttribute(Qt::WA_QuitOnClose);
    setWindowTitle(QString::fromStdString(design.caption));
    inner_ = new QWidget(this);
    inner_->setObjectName("inner");
    controls_ = buildControls(design, inner_);
    // A screen reader reads a dialog's description as it opens: the labels' texts, line by
    // line in the design's order, are what a sighted user reads there.
    QStringList text;
    for (const ControlDesign& c : design.controls) {
        const QString caption = QString::fromStdString(c.caption).trimmed();
        if (c.kind == ControlKind::Label && !caption.isEmpty()) text << caption;
    }
    setAccessibleDescription(text.join('\n'));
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
