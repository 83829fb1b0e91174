#pragma once

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <string>
#include <vector>

#include "core/SpokenText.h"
#include "ui/DesignWindow.h"
#include "ui/ShownText.h"

namespace pelmar {
struct Context;
struct CheckBox;
struct ControlBinding;
struct Label;
struct Mark;
struct MenuItem;
struct TextBox;
struct Timer;
class SortedListBox;
struct QsoFilter;
}  // namespace pelmar

class QAction;
class QCheckBox;
class QLineEdit;
class QListView;
class QTimer;

namespace pelmar::ui {

class Announcer;
class DesignLabel;
class WorklistWindow;
class AwardWindow;

class ListBoxModel;

// The main window `Pelmar`, drawn from the window model in the context.
//
// Every event (a click, a key, a menu command, a timer tick) runs its procedure on the
// model and then redraws the window from the model; so does every modal message box before
// it opens. The model is the truth: the input box's text goes into the model on every edit,
// because the poll reads it there, and the view never keeps state of its own beyond what it
// needs to redraw only what changed.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(Context& ctx, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Shows the model's current state.
    void refresh();

    // A control of the design by name ("qsodate[3]"), a menu item by name ("band[5]").
    QWidget* control(const QString& name) const { return controls_.value(name); }
    QAction* menuItem(const QString& name) const { return actions_.value(name); }
    QWidget* innerArea() const { return inner_; }

    // The open secondary windows; null when closed.
    DesignWindow* autorInfo() const { return autorInfo_; }
    DesignWindow* limits() const { return limits_; }
    DesignWindow* backupFiles() const { return backupFiles_; }
    Announcer* announcer() const { return announcer_; }
    WorklistWindow* worklist() const;

    // "Data" / "Worklist": opens the worklist, or brings it to the front; with a filter, it
    // shows only the QSOs of that filter (line numbers, calls, a QSL need ...).
    WorklistWindow* openWorklist(const QsoFilter* filter = nullptr);
    // "Data" / "DXCC Award": opens the award window, or brings it to the front.
    AwardWindow* openAwards();
    AwardWindow* awards() const;

signals:
    // "Data" / "Choose folder…": the operator wants to work in another folder.
    void chooseFolderRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
    // Page Down and Page Up in the input box and on the grid, the wheel over the grid.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct LabelBinding {
        const Label* model;
        DesignLabel* view;
    };
    struct CheckBinding {
        CheckBox* model;
        QCheckBox* view;
    };
    struct ListBinding {
        SortedListBox* model;
        QListView* view;
        ListBoxModel* items;
    };
    struct MenuBinding {
        const MenuItem* model;
        QAction* view;
        std::string caption;
        bool visible;
    };
    struct MarkBinding {
        const Mark* model;
        QWidget* view;
    };
    struct GridBox {
        QWidget* view;
        GridPlace place;
    };

    // Runs a handler as one event, then redraws.
    void handle(const std::function<void()>& procedure);
    // Runs a timer's handler, then redraws; after the window has closed, nothing.
    void onTick(const std::function<void()>& procedure);
    // Binds every control of the model's table to the widget or menu item of its name.
    void bindControls();
    void bindCheckBox(const ControlBinding& binding, CheckBox& model);
    void bindList(const ControlBinding& binding, SortedListBox& model);
    void buildMenus();
    void connectCommands();
    // The menu item of that name; a design without it is a fault that stops the program.
    QAction* action(const QString& name) const;
    void keepKeyboardFlow();
    void addFolderChoice();
    void addKeyCommands();
    void openMenu(QAction* menu);
    void addWorklistEntry();
    void addAwardsEntry();
    void addAdifExport();
    void keepGridPaging();
    void showSecondary(QPointer<DesignWindow>& window, const std::function<DesignWindow*()>& create);
    void refreshInput();
    void refreshLists();
    void refreshMenus();
    void refreshTimers();
    // The names, descriptions and spoken results that a screen reader gives for the model.
    void refreshAccessible();

    Context& ctx_;
    QWidget* inner_;
    QHash<QString, QWidget*> controls_;
    QHash<QString, QAction*> actions_;
    std::vector<LabelBinding> labels_;
    std::vector<CheckBinding> checks_;
    std::vector<ListBinding> lists_;
    std::vector<MenuBinding> menus_;
    std::vector<MarkBinding> marks_;
    std::vector<GridBox> gridBoxes_;
    Announcer* announcer_ = nullptr;
    std::uint64_t spoken_ = 0;  // the model's announcements spoken so far
    const TextBox* inputModel_ = nullptr;
    QLineEdit* input_ = nullptr;
    std::string inputShown_;  // the model text the input box was last drawn from
    QTimer* masterTimer_;
    QTimer* blinkTimer_;
    std::string caption_;
    bool syncingLists_ = false;
    bool closed_ = false;
    QPointer<DesignWindow> autorInfo_;
    QPointer<DesignWindow> limits_;
    QPointer<DesignWindow> backupFiles_;
    QPointer<WorklistWindow> worklist_;
    QPointer<AwardWindow> awards_;
    QRect grid_;           // where the grid lies in the inner area
    int wheelTurned_ = 0;  // the wheel's turn over the grid not yet a page
};

}  // namespace pelmar::ui
