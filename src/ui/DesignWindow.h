#pragma once

#include <QHash>
#include <QWidget>

#include "ui/Design.h"

namespace pelmar::ui {

// A secondary window drawn from its design. A fixed one has a dialog frame with only a
// close button and no task-bar entry; a sizable one is an ordinary window whose controls
// keep their places when it is resized.
class DesignWindow : public QWidget {
    Q_OBJECT
public:
    DesignWindow(const WindowDesign& design, bool sizable);
    QWidget* control(const QString& name) const { return controls_.value(name); }
    QWidget* innerArea() const { return inner_; }

private:
    QWidget* inner_;
    QHash<QString, QWidget*> controls_;
};

}  // namespace pelmar::ui
