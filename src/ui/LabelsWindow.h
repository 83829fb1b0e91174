#pragma once

#include <QDialog>
#include <functional>

#include "commands/Cards.h"

class QComboBox;
class QLabel;
class QListWidget;
class QPrinter;
class QPushButton;
class QScrollArea;
class QSpinBox;

namespace pelmar {
struct Context;
}

namespace pelmar::ui {

class Announcer;
class WorklistWindow;

// The labels of a batch of QSOs: the sheet and the date style chosen (kept in the settings),
// a preview of each page beside the labels as text, and the PDF, the printer and the ADIF
// file they go to. Once the labels are written or printed it asks whether to mark the QSOs
// sent, and marks them in one save.
class LabelsWindow : public QDialog {
    Q_OBJECT
public:
    // `afterEvent` redraws the windows after each command that may have changed the log.
    LabelsWindow(Context& ctx, CardQsos qsos, std::function<void()> afterEvent, QWidget* parent = nullptr);

    // How a file name and a printer are asked for; tests answer them without a dialog.
    std::function<QString(QWidget* parent, const QString& caption, const QString& suggested, const QString& filter)>
        chooseFile;
    std::function<bool(QPrinter& printer, QWidget* parent)> choosePrinter;

    const LabelSheet& sheet() const { return sheet_; }
    const CardQsos& qsos() const { return qsos_; }
    int page() const { return page_; }
    // The result last said: shown under the buttons and spoken.
    QString status() const;

    void writePdf();
    void print();
    void writeAdif();

private:
    void layOut();
    void showPage(int page);
    // Done labels: says so, then asks to mark them sent.
    void labelsDone(const QString& words);
    void say(const QString& words);
    void run(const std::function<void()>& command);
    QString suggestedPath(const QString& suffix) const;

    Context& ctx_;
    CardQsos qsos_;
    std::function<void()> afterEvent_;
    LabelSheet sheet_;
    int page_ = 0;
    QComboBox* format_;
    QComboBox* dates_;
    QSpinBox* first_;
    QLabel* summary_;
    QListWidget* labels_;
    QScrollArea* scroll_;
    QLabel* preview_;
    QPushButton* previous_;
    QPushButton* next_;
    QPushButton* pdf_;
    QPushButton* print_;
    QLabel* status_;
    Announcer* announcer_;
};

// Adds the labels of the QSOs shown, or of those selected, to the worklist's Cards menu.
// `afterEvent` redraws the windows after a command that may have changed the log.
void addLabelCommands(WorklistWindow* worklist, Context& ctx, const std::function<void()>& afterEvent);

}  // namespace pelmar::ui
