#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace pelmar {
struct Context;
}

namespace pelmar::ui {

// Asks for the name of a file to write, suggesting one; empty when the operator cancels.
using FileChooser =
    std::function<QString(QWidget* parent, const QString& caption, const QString& suggested, const QString& filter)>;
QString chooseSaveFile(QWidget* parent, const QString& caption, const QString& suggested, const QString& filter);

// Data / "Export Log as ADIF…": every QSO of the current log as an ADIF file, with a
// progress bar; the result is spoken through the main window's announcement.
void writeLogAdif(Context& ctx, QWidget* parent, const FileChooser& choose);

}  // namespace pelmar::ui
