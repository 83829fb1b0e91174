#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <memory>

#include "TestSupport.h"
#include "commands/StartUp.h"
#include "ui/MainWindow.h"

// GoogleTest prints a QString in a failure message as its text.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace pelmar::testing {

// An application folder with a log, the real main window over test doubles, shown and
// active. Message boxes are recorded and answered, never shown.
struct UiHarness : Harness {
    explicit UiHarness(const std::string& log, const std::string& modes = "SSB\r\nCW\r\nFT8\r\n", bool started = true) {
        writeLog(log);
        writeFile(path("PelmarModes.txt"), modes);
        if (started) startUp(ctx);
        window = std::make_unique<ui::MainWindow>(ctx);
    }

    void show() {
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    QWidget* control(const QString& name) const { return window->control(name); }
    template <class T>
    T* control(const QString& name) const {
        return qobject_cast<T*>(window->control(name));
    }
    QLineEdit* input() const { return control<QLineEdit>("inputfield"); }

    std::unique_ptr<ui::MainWindow> window;
};

// Types text as key presses, letters outside ASCII included.
inline void typeText(QWidget* widget, const QString& text) {
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QApplication::sendEvent(widget, &release);
    }
}

inline const std::string kThreeQsoLog = crlf({
    "DL0PEL;Q1ABC;202401081024;202401081026;20240108;;18151100;599;599;PSK31;Anna;;;",
    "DL0PEL;K1XX;202401091100;202401091105;;;7026000;599;599;CW;Bob;;;",
    "DL0PEL;Q1ABC;202401211955;202401211959;;20240416;14150500;59;59;SSB;Ivan;;;",
});

}  // namespace pelmar::testing
