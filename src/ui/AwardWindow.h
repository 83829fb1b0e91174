#pragma once

#include <QElapsedTimer>
#include <QWidget>
#include <cstdint>
#include <functional>

#include "commands/AwardCommands.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTableView;
class QTableWidget;

namespace pelmar {
struct Context;
}

namespace pelmar::ui {

class AwardTableModel;

// The award window: the DXCC entities the log's QSOs count for and the cards that confirm
// them, overall, on each band and in each mode class, from the country file of the log's
// folder or the packaged one. It counts the log when it opens and again whenever the log or
// the country file changes, and shows what the last save confirmed for the first time.
class AwardWindow : public QWidget {
    Q_OBJECT
public:
    // `afterEvent` redraws the main window after a command; `openWorklist` shows QSOs there.
    AwardWindow(Context& ctx, std::function<void()> afterEvent, std::function<void(const QsoFilter&)> openWorklist);

    // Counts again when the log or the country file changed, shows a save's new ones.
    void follow();

    QTableView* table() const { return table_; }
    QTableWidget* totals() const { return totals_; }

private:
    void showAll();
    void showRows();
    void chase();
    void openEntity(int row);

    Context& ctx_;
    std::function<void()> afterEvent_;
    std::function<void(const QsoFilter&)> openWorklist_;
    QLabel* source_;
    QLabel* problems_;
    QLabel* newOnes_;
    QWidget* counts_;
    QTableWidget* totals_;
    QComboBox* show_;
    QComboBox* order_;
    QPushButton* chase_;
    AwardTableModel* model_;
    QTableView* table_;
    QLabel* unplaced_;
    QLabel* status_;
    std::uint64_t savesShown_ = 0;
    QElapsedTimer looked_;  // since the last look at the files
};

}  // namespace pelmar::ui
