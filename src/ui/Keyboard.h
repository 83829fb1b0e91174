#pragma once

#include <QString>
#include <vector>

class QLineEdit;

namespace pelmar::ui {

// A command on a key of the main window. The keys add nothing to the drawn captions: they are
// listed under Help / Keyboard and in the README.
struct KeyCommand {
    const char* keys;    // as QKeySequence reads them: "Alt+D", "Ctrl+S"
    const char* target;  // a menu or menu item of the design, or a button
    const char* does;    // for the Help text
};

const std::vector<KeyCommand>& keyCommands();

// The text of Help / Keyboard.
QString keyboardHelpText();

// Alt with a letter opens a menu or does nothing; it never types the letter into the box. The
// box leaves Undo to Undo Last Save, since the poll rewrites its text anyway.
void keepCommandKeysOutOf(QLineEdit* box);

}  // namespace pelmar::ui
