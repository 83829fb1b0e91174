#pragma once

#include <QLabel>
#include <string>

#include "platform/Label.h"
#include "ui/ShownText.h"

namespace pelmar::ui {

// A label of a designed window: plain text only (calls, modes and file names come from
// files), an optional plain one-line border, transparent or filled, and a click signal.
// Bound to a label of the window model, it shows the model's caption, colours and
// visibility; unbound, it keeps its design.
class DesignLabel : public QLabel {
    Q_OBJECT
public:
    DesignLabel(bool transparent, bool singleBorder, QWidget* parent);

    // Shows the model's label; does nothing when nothing changed since the last call.
    void showModel(const Label& model);
    // File names are shown as the file system writes them, other texts as Windows-1252.
    void setTextSource(TextSource source) { source_ = source; }
    void setColours(QColor back, QColor text);

    bool transparent() const { return transparent_; }
    bool singleBorder() const { return singleBorder_; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool transparent_;
    bool singleBorder_;
    bool pressed_ = false;
    bool shown_ = false;
    Label last_;
    TextSource source_ = TextSource::Log;
};

}  // namespace pelmar::ui
