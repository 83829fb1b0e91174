/*
 * Holds the main window's command keys in one table, builds the help text from it, and keeps those
 * keys from being used up by a text box. The box's event filter works ahead of the box's own key
 * handling, so a key stopped there neither types nor edits.
 */
#include "ui/Keyboard.h"

#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>

namespace pelmar::ui {

namespace {

class CommandKeysFilter : public QObject {
public:
    explicit CommandKeysFilter(QObject* parent) : QObject(parent) {}

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // Not accepted here, the override lets the window's shortcut run.
        if (event->type() == QEvent::ShortcutOverride) return key->matches(QKeySequence::Undo);
        // AltGr comes as Ctrl+Alt on Windows and types characters: only Alt alone is kept out.
        const Qt::KeyboardModifiers mods = key->modifiers();
        // True swallows the key press. Alt+X carries the text "x" and is stopped; Alt+Left carries
        // no text and goes on to the box, as does Ctrl+Alt with a character.
        return (mods & Qt::AltModifier) && !(mods & Qt::ControlModifier) && !key->text().isEmpty();
    }
};

}  // namespace

// Built on the first call and kept until the program ends, so callers may hold on to the
// reference.
const std::vector<KeyCommand>& keyCommands() {
    static const std::vector<KeyCommand> commands = {
        {"Alt+F", "FileExit", "File menu"},
        {"Alt+D", "Data", "Data menu"},
        {"Alt+L", "SelLogFile", "Select Logfile (again: close the list of log files)"},
        {"Alt+B", "SelBand", "Select Band menu"},
        {"Alt+M", "SelMode", "Select Mode menu"},
        {"Alt+H", "Application", "Help menu"},
        {"Ctrl+S", "SaveButton", "Save Data"},
        {"Ctrl+L", "ClearButton", "Clear Screen"},
        {"Ctrl+Z", "UndoLastSave", "Undo Last Save"},
        {"F7", "Worklist", "Worklist: every QSO of the log"},
    };
    return commands;
}

// One line for a command, then an empty line and three lines on general keys: the ten commands
// give 14 lines. NativeText writes the keys as the platform names them.
QString keyboardHelpText() {
    QStringList lines;
    for (const KeyCommand& k : keyCommands()) {
        lines << QKeySequence(QString::fromLatin1(k.keys)).toString(QKeySequence::NativeText) + "   " +
                     QString::fromLatin1(k.does);
    }
    lines << QString() << "Tab and Shift+Tab move between the call box, the grid, the buttons and the lists;"
          << "Space ticks a box; arrows choose in a list or a menu; Escape closes a menu."
          << "Page Down and Page Up show the next and the earlier 15 QSOs of a station with more.";
    return lines.join('\n');
}

// The box is the filter's parent, so the filter is deleted with it.
void keepCommandKeysOutOf(QLineEdit* box) { box->installEventFilter(new CommandKeysFilter(box)); }

}  // namespace pelmar::ui
