#pragma once

#include <QColor>
#include <QWidget>

namespace pelmar::ui {

// A filled rectangle with an optional one-pixel border, square or with rounded corners;
// a line is a thin one without border. It has no behaviour and takes no input.
class PanelWidget : public QWidget {
    Q_OBJECT
public:
    PanelWidget(QColor fill, QColor border, bool rounded, QWidget* parent);
    QColor fill() const { return fill_; }
    QColor border() const { return border_; }  // invalid: no border
    bool rounded() const { return rounded_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor fill_;
    QColor border_;
    bool rounded_;
};

}  // namespace pelmar::ui
