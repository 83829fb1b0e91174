#pragma once

#include <Qt>

namespace pelmar::ui {

// A fixed dialog frame with a close button only and no task-bar entry. Qt takes a tool
// window for an appendix that does not keep the program running; give it back
// Qt::WA_QuitOnClose, so that the program ends when its last window has closed.
inline Qt::WindowFlags fixedDialogFlags() {
    return Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
           Qt::MSWindowsFixedSizeDialogHint;
}

}  // namespace pelmar::ui
