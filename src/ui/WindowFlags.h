#pragma once

#include <Qt>

namespace pelmar::ui {

// A fixed dialog frame with a close button only and no task-bar entry. Such a window still
// counts for ending the program when the last window has closed.
inline Qt::WindowFlags fixedDialogFlags() {
    return Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
           Qt::MSWindowsFixedSizeDialogHint;
}

}  // namespace pelmar::ui
