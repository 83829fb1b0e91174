#pragma once

#include <QString>
#include <QWidget>

namespace pelmar::ui {

// Speaks a window's results to a screen reader, whatever has the focus. Newer Qt sends an
// announcement; before it, an empty notification object shows itself anew with the words as
// its name, which a reader on Linux reads out as it appears, and on Windows its changed value
// becomes UI Automation's notification. There the words also become the description of the
// window's main box (the call input) until the next are spoken, read with the box when it is
// read again.
// It draws nothing.
//
// A window model holds an Announcement; its view calls speak() each time its count moves.
class Announcer : public QWidget {
    Q_OBJECT
public:
    explicit Announcer(QWidget* parent, QWidget* mainBox = nullptr);

    void speak(const QString& words);
    // The words last spoken, the notification's name.
    const QString& words() const { return words_; }

private:
    [[maybe_unused]] QWidget* mainBox_;  // unused where Qt announces
    QString words_;
};

// Gives Pelmar's own widgets their roles for screen readers: the announcer a notification,
// the secondary windows dialogs. Installed once, before any of them exists.
void useAccessibleRoles();

}  // namespace pelmar::ui
