#pragma once

#include <QMainWindow>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "commands/WorklistCommands.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;

namespace pelmar {
struct Context;
}

namespace pelmar::ui {

class WorklistTableModel;

// The worklist: every QSO of the current log in one table, filtered and sorted as a QSL
// session asks, ticked by keyboard ("R" received, "S" sent, on every selected row) and
// saved with a card date through the same save as the main window's grid. It reads the
// log once when it opens and again whenever the log changes.
//
// Other windows add their commands to the "Cards" menu (cardsMenu) and work on the rows
// shown or selected (shownRows, selectedRows, linesOf); openWith shows a given set of QSOs.
class WorklistWindow : public QMainWindow {
    Q_OBJECT
public:
    // `afterEvent` redraws the main window after each of this window's commands.
    WorklistWindow(Context& ctx, std::function<void()> afterEvent);

    // Shows only the QSOs of the filter (lines, calls, a QSL need ...); the filter controls
    // show what of it they can.
    void openWith(const QsoFilter& filter);
    // Reads the log again when it changed; a cheap look when it did not.
    void follow();

    // The menu of commands on the worklist's QSOs; other windows add theirs to it.
    QMenu* cardsMenu() const { return cardsMenu_; }
    // The rows shown, and those selected, as rows of the table (indexes into shown()).
    std::vector<int> shownRows() const;
    std::vector<int> selectedRows() const;
    // The bytes the log holds now for those rows, as (line number, line) pairs; false after
    // a message when they cannot be read.
    bool linesOf(const std::vector<int>& rows, std::vector<std::pair<std::int32_t, std::string>>& lines);
    Worklist& worklist() { return list_; }
    QTableView* table() const { return table_; }

private:
    void buildFilters(QWidget* bar);
    void buildMenus();
    void filterChanged();
    void showFilter(const QsoFilter& filter);
    void tickSelected(QsoColumn column);
    void save();
    void run(const std::function<void()>& command);
    void showStatus();
    void refillModes();

    Context& ctx_;
    std::function<void()> afterEvent_;
    Worklist list_;
    WorklistTableModel* model_;
    QTableView* table_;
    QComboBox* need_;
    QLineEdit* call_;
    QLineEdit* from_;
    QLineEdit* to_;
    QComboBox* band_;
    QComboBox* mode_;
    QCheckBox* newest_;
    QLineEdit* cardDate_;
    QPushButton* saveButton_;
    QLabel* status_;
    QMenu* cardsMenu_ = nullptr;
    std::vector<std::string> modesShown_;
    std::vector<std::int32_t> lines_;  // the line numbers of a filter from another window
    std::vector<std::string> calls_;   // the calls of such a filter
    bool showingFilter_ = false;
};

}  // namespace pelmar::ui
