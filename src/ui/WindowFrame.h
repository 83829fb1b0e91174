#pragma once

class QWidget;

namespace pelmar::ui {

// Opens the window in the middle of its screen, frame included. Under X11 the frame is known
// only once the window manager has put it around the shown window, so the window is centred
// again then, once; a window opened later starts from the frame the last one got.
void openCentred(QWidget* window);

// A fixed dialog frame has neither a minimise nor a maximise button, but some window
// managers offer both all the same. Such a window has no task-bar entry to come back from,
// so a minimised one is restored at once, and a maximised one goes back to its fixed size.
void keepFixedFrame(QWidget* window);

// A window without a task-bar entry is shown without being made the active one: Windows
// shows it that way, and window managers give it no focus. The main window asks for the
// focus once it is on the screen, so that the operator can type at once.
void activateWhenShown(QWidget* window);

}  // namespace pelmar::ui
