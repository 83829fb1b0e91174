#include "ui/WindowFrame.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWidget>

namespace pelmar::ui {

namespace {

// The frame the window manager put around the last framed window.
QMargins lastFrame;

QMargins frameOf(const QWidget* window) {
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
            frame.bottom() - inner.bottom()};
}

// A window's position is that of its frame.
void centre(QWidget* window, const QMargins& frame) {
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QSize size = window->size().grownBy(frame);
    window->move(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, screen->availableGeometry()).topLeft());
}

// Centred at once, before the window exists on the screen: its position is then that of its
// frame, which the window manager puts there. When the frame turns out other than guessed,
// the window moves once more.
class Centring : public QObject {
public:
    explicit Centring(QWidget* window) : QObject(window), window_(window), guess_(lastFrame) {
        centre(window, guess_);
        window->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::Move || framed_) return false;
        const QMargins frame = frameOf(window_);
        if (frame.isNull()) return false;
        framed_ = true;
        lastFrame = frame;
        if (frame != guess_) centre(window_, frame);
        return false;
    }

private:
    QWidget* window_;
    QMargins guess_;
    bool framed_ = false;
};

class FixedFrame : public QObject {
public:
    explicit FixedFrame(QWidget* window) : QObject(window), window_(window) { window->installEventFilter(this); }

    bool eventFilter(QObject*, QEvent* event) override {
        static constexpr Qt::WindowStates kNotFixed = Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;
        if (event->type() == QEvent::WindowStateChange && (window_->windowState() & kNotFixed)) {
            // Not from within the change itself.
            QTimer::singleShot(0, window_, [w = window_] {
                if (!(w->windowState() & kNotFixed)) return;
                w->showNormal();
                w->raise();
                w->activateWindow();
            });
        }
        return false;
    }

private:
    QWidget* window_;
};

class Activation : public QObject {
public:
    explicit Activation(QWidget* window) : QObject(window), window_(window) { window->installEventFilter(this); }

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::Show || asked_) return false;
        asked_ = true;
        // After the show has reached the platform: X11 activates only a mapped window.
        QTimer::singleShot(0, window_, [w = window_] {
            w->raise();
            w->activateWindow();
        });
        return false;
    }

private:
    QWidget* window_;
    bool asked_ = false;
};

}  // namespace

void openCentred(QWidget* window) { new Centring(window); }

void activateWhenShown(QWidget* window) { new Activation(window); }

void keepFixedFrame(QWidget* window) { new FixedFrame(window); }

}  // namespace pelmar::ui
