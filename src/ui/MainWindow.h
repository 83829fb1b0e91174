#pragma once

#include <QWidget>

namespace pelmar {
struct Context;
}

class QLabel;
class QListView;

namespace pelmar::ui {

class ListBoxModel;

// The main window, drawn from the model after every event.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    explicit MainWindow(Context& ctx, QWidget* parent = nullptr);
    void refresh();

private:
    Context& ctx_;
    QLabel* dispFilename_;
    QLabel* loginfo_;
    ListBoxModel* callsModel_;
    QListView* callslist_;
};

}  // namespace pelmar::ui
