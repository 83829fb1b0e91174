#pragma once

#include <QProgressDialog>

#include "commands/Cards.h"

namespace pelmar::ui {

// The progress of long work on the window's thread: it shows itself once the work has taken
// half a second, and its Cancel stops the work at the next look.
class ProgressWindow : public QProgressDialog {
    Q_OBJECT
public:
    ProgressWindow(QWidget* parent, const QString& what);
    // What the work calls now and then; false once Cancel was pressed.
    WorkProgress progress();
};

}  // namespace pelmar::ui
