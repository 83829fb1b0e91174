#include "ui/MainWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QWheelEvent>
#include <variant>

#include "commands/Commands.h"
#include "commands/Events.h"
#include "commands/LogFileList.h"
#include "commands/Timers.h"
#include "core/Context.h"
#include "platform/Cp1252.h"
#include "ui/Announcer.h"
#include "ui/AwardWindow.h"
#include "ui/BackupFilesWindow.h"
#include "ui/CardFiles.h"
#include "ui/DesignBuilder.h"
#include "ui/DesignLabel.h"
#include "ui/DesignWindow.h"
#include "ui/Keyboard.h"
#include "ui/LabelsWindow.h"
#include "ui/ListBoxModel.h"
#include "ui/WindowFlags.h"
#include "ui/WindowFrame.h"
#include "ui/WorklistWindow.h"

namespace pelmar::ui {

namespace {

QString fromModel(std::string_view text) { return QString::fromStdString(cp1252ToUtf8(text)); }

// Menu captions come from the modes file: an "&" stays an "&" and makes no shortcut.
QString menuText(const std::string& caption) { return shownLine(caption, TextSource::Log).replace('&', "&&"); }

// The user's call in the title comes from the log: "[*]" stays "[*]" instead of marking
// a modified document.
QString titleText(const std::string& caption) { return shownLine(caption, TextSource::Log).replace("[*]", "[*][*]"); }

QString indexed(const char* array, int i) { return QString("%1[%2]").arg(array).arg(i); }

template <class... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};
template <class... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

}  // namespace

MainWindow::MainWindow(Context& ctx, QWidget* parent) : QMainWindow(parent, fixedDialogFlags()), ctx_(ctx) {
    const WindowDesign& design = mainWindowDesign();
    setObjectName(QString::fromStdString(design.name));
    setAttribute(Qt::WA_QuitOnClose);
    inner_ = new QWidget(this);
    inner_->setObjectName("inner");
    controls_ = buildControls(design, inner_);
    setCentralWidget(inner_);
    buildMenus();
    addWorklistEntry();
    addAwardsEntry();
    addAdifExport();
    addFolderChoice();
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    bindControls();
    connectCommands();

    masterTimer_ = new QTimer(this);
    blinkTimer_ = new QTimer(this);
    connect(masterTimer_, &QTimer::timeout, this, [this] { onTick([this] { MasterTimer_Timer(ctx_); }); });
    connect(blinkTimer_, &QTimer::timeout, this, [this] { onTick([this] { Blinktimer_Timer(ctx_); }); });

    // Beside the designed controls, not among them: it draws nothing.
    announcer_ = new Announcer(this, input_);
    addKeyCommands();
    keepKeyboardFlow();
    keepGridPaging();
    input_->setFocus();
    refresh();
    adjustSize();
    openCentred(this);
    keepFixedFrame(this);
    activateWhenShown(this);
}

MainWindow::~MainWindow() {
    // Secondary windows have no parent, so that they outlive a closed main window.
    delete autorInfo_.data();
    delete limits_.data();
    delete backupFiles_.data();
    delete worklist_.data();
    delete awards_.data();
}

void MainWindow::handle(const std::function<void()>& procedure) {
    handleEvent(ctx_, procedure);
    refresh();
}

void MainWindow::onTick(const std::function<void()>& procedure) {
    if (closed_) return;
    procedure();
    refresh();
}

QAction* MainWindow::action(const QString& name) const {
    QAction* a = menuItem(name);
    if (!a) qFatal("Pelmar: the window's design has no menu item \"%s\"", qPrintable(name));
    return a;
}

void MainWindow::bindControls() {
    MainControls& w = ctx_.win;
    for (const ControlBinding& b : w.bindings()) {
        const QString name = QString::fromStdString(b.name);
        std::visit(Overloaded{
                       [&](Label* model) {
                           auto* view = designControl<DesignLabel>(controls_, name);
                           view->setTextSource(b.texts);
                           labels_.push_back({model, view});
                       },
                       [&](CheckBox* model) { bindCheckBox(b, *model); },
                       [&](TextBox* model) {
                           inputModel_ = model;
                           input_ = designControl<QLineEdit>(controls_, name);
                       },
                       [&](SortedListBox* model) { bindList(b, *model); },
                       [&](Mark* model) {
                           marks_.push_back({model, designControl<QWidget>(controls_, name)});
                       },
                       [&](MenuItem* model) {
                           menus_.push_back({model, action(name), {}, true});
                       },
                   },
                   b.member);
    }
    connect(input_, &QLineEdit::textEdited, this, [this](const QString& text) {
        handle([&] { ctx_.win.inputfield.setText(utf8ToCp1252(text.toStdString())); });
    });
}

void MainWindow::bindCheckBox(const ControlBinding& binding, CheckBox& model) {
    auto* view = designControl<QCheckBox>(controls_, QString::fromStdString(binding.name));
    checks_.push_back({&model, view});
    if (binding.grid) gridBoxes_.push_back({view, *binding.grid});
    connect(view, &QCheckBox::clicked, this, [this, &model](bool checked) { handle([&] { model.click(checked); }); });
}

void MainWindow::bindList(const ControlBinding& binding, SortedListBox& model) {
    auto* view = designControl<QListView>(controls_, QString::fromStdString(binding.name));
    auto* items = new ListBoxModel(model, binding.texts, view);
    view->setModel(items);
    lists_.push_back({&model, view, items});
    if (binding.layout == ListLayout::Batched) {
        view->setLayoutMode(QListView::Batched);
        view->setBatchSize(20000);
    }
    // A list's selection handling belongs to the model's list: the user's selection sets the
    // model's selected index, which runs it, just as a selection set by a procedure does.
    connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this, view, &model](const QItemSelection&, const QItemSelection&) {
                if (syncingLists_) return;
                const QModelIndexList rows = view->selectionModel()->selectedRows();
                const int index = rows.isEmpty() ? -1 : rows.first().row();
                handle([&] { model.setSelectedIndex(index); });
            });
}

// The buttons and clickable labels; the menu commands are connected with the menus.
void MainWindow::connectCommands() {
    connect(designControl<QPushButton>(controls_, "SaveButton"), &QPushButton::clicked, this,
            [this] { handle([this] { SaveButton_Click(ctx_); }); });
    connect(designControl<QPushButton>(controls_, "ClearButton"), &QPushButton::clicked, this,
            [this] { handle([this] { ClearButton_Click(ctx_); }); });
    connect(designControl<DesignLabel>(controls_, "BandDisplay"), &DesignLabel::clicked, this,
            [this] { handle([this] { BandDisplay_Click(ctx_); }); });
    connect(designControl<DesignLabel>(controls_, "ModDisplay"), &DesignLabel::clicked, this,
            [this] { handle([this] { ModDisplay_Click(ctx_); }); });
}

// An operator works a stack of cards from the keyboard: after Save Data, Clear Screen and a
// choice in the log-file list the next call is typed straight away. Connected after the
// commands, so the focus moves once they have run.
void MainWindow::keepKeyboardFlow() {
    auto backToInput = [this] { input_->setFocus(Qt::OtherFocusReason); };
    for (const char* button : {"SaveButton", "ClearButton"}) {
        connect(designControl<QPushButton>(controls_, button), &QPushButton::clicked, this, backToInput);
    }
    connect(action("UndoLastSave"), &QAction::triggered, this, backToInput);
    auto* logFiles = designControl<QListView>(controls_, "ListOfLogfiles");
    connect(logFiles->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this, backToInput] {
        if (!syncingLists_ && !ctx_.win.ListOfLogfiles.visible) backToInput();
    });
    // The list of log files is far down the tab order: it takes the focus as it opens.
    connect(action("SelLogFile"), &QAction::triggered, this, [this, logFiles, backToInput] {
        if (logFiles->isVisible()) {
            logFiles->setFocus(Qt::OtherFocusReason);
        } else {
            backToInput();
        }
    });
}

void MainWindow::addKeyCommands() {
    keepCommandKeysOutOf(input_);
    for (const KeyCommand& k : keyCommands()) {
        auto* shortcut = new QShortcut(QKeySequence(QString::fromLatin1(k.keys)), this);
        const QString target = QString::fromLatin1(k.target);
        if (auto* button = qobject_cast<QPushButton*>(controls_.value(target))) {
            connect(shortcut, &QShortcut::activated, button, &QPushButton::click);
            continue;
        }
        QAction* item = action(target);
        connect(shortcut, &QShortcut::activated, this, [this, item] {
            if (!item->isEnabled() || !item->isVisible()) return;
            if (item->menu()) {
                openMenu(item);
            } else {
                item->trigger();
            }
        });
    }
    // Help / Keyboard lists them; not of the window's design.
    QAction* help = actions_.value("Application")->menu()->addAction("Keyboard");
    help->setObjectName("KeyboardHelp");
    actions_.insert("KeyboardHelp", help);
    connect(help, &QAction::triggered, this,
            [this] { handle([this] { ctx_.messages.information(keyboardHelpText().toStdString(), "Keyboard"); }); });
}

// As a menu opens from its mnemonic: shown, with its first item current.
void MainWindow::openMenu(QAction* menu) {
    menuBar()->setActiveAction(menu);
    for (QAction* item : menu->menu()->actions()) {
        if (item->isEnabled() && item->isVisible() && !item->isSeparator()) {
            menu->menu()->setActiveAction(item);
            break;
        }
    }
}

void MainWindow::buildMenus() {
    QMenuBar* bar = menuBar();
    bar->setNativeMenuBar(false);  // the menu bar belongs to the window's design
    // The classic menu font: with it the spacer leaves room for every item in the bar.
    bar->setFont(designFont({"MS Sans Serif", 8.25, false}, font()));
    QHash<QString, QMenu*> menus;
    for (const MenuDesign& m : mainMenuDesign()) {
        const QString name = QString::fromStdString(m.name);
        const QString caption = QString::fromStdString(m.caption);
        QAction* action = nullptr;
        if (!m.parent.empty()) {
            action = menus.value(QString::fromStdString(m.parent))->addAction(caption);
        } else if (m.name == "SelLogFile" || m.name == "dummy") {
            action = bar->addAction(caption);  // menu-bar items without a menu of their own
        } else {
            QMenu* menu = bar->addMenu(caption);
            menu->setObjectName(name);
            menu->setAccessibleName(caption);  // the open menu's window, as a reader names it
            // Every "-" item is a line of its own: a mode menu with no names shows all 30.
            menu->setSeparatorsCollapsible(false);
            menus.insert(name, menu);
            action = menu->menuAction();
        }
        action->setObjectName(name);
        actions_.insert(name, action);
    }
    // The blank spacer holds no command: the arrow keys pass it by, and a reader never reaches it.
    action("dummy")->setEnabled(false);

    auto command = [this](const QString& name, std::function<void()> procedure) {
        connect(action(name), &QAction::triggered, this, [this, procedure] { handle(procedure); });
    };
    command("Exit", [this] {
        if (Last_Call_Before_Exit(ctx_)) close();
    });
    command("ShowBackup", [this] { showSecondary(backupFiles_, [this] { return new BackupFilesWindow(ctx_); }); });
    command("DelBakFiles", [this] { DelBakFiles_Click(ctx_); });
    command("UndoLastSave", [this] { UndoLastSave_Click(ctx_); });
    command("SelLogFile", [this] { SelLogFile_Click(ctx_); });
    command("Appl_Ident",
            [this] { showSecondary(autorInfo_, [] { return new DesignWindow(autorInfoDesign(), true); }); });
    command("Remark", [this] { showSecondary(limits_, [] { return new DesignWindow(limitsDesign(), false); }); });
    for (int i = 0; i < kBandItems; ++i) command(indexed("band", i), [this, i] { Band_Click(ctx_, i); });
    for (int i = 0; i < kModeItems; ++i) command(indexed("mode", i), [this, i] { Mode_Click(ctx_, i); });
}

// Not of the window's design: this is how an installed program is pointed at another log
// folder. It stands last under "Data", with the other commands on the folder's files, set
// apart from the designed entries. The folder in use is shown on the "Log File" heading.
void MainWindow::addFolderChoice() {
    QMenu* dataMenu = actions_.value("Data")->menu();
    dataMenu->addSeparator();
    QAction* choose = dataMenu->addAction(QString::fromUtf8("Choose folder\u2026"));
    choose->setObjectName("ChooseFolder");
    actions_.insert("ChooseFolder", choose);
    connect(choose, &QAction::triggered, this, &MainWindow::chooseFolderRequested);
    designControl<QWidget>(controls_, "Label19")->setToolTip(shownPath(ctx_.appFolder));
}

// Not of the window's design either: the worklist, every QSO of the log in one table, beside
// the other commands on the log's stamps.
void MainWindow::addWorklistEntry() {
    QMenu* dataMenu = actions_.value("Data")->menu();
    QAction* open = dataMenu->addAction(QString::fromUtf8("Worklist\u2026"));
    open->setObjectName("Worklist");
    actions_.insert("Worklist", open);
    connect(open, &QAction::triggered, this, [this] { openWorklist(); });
}

// The whole log for other programs, beside the worklist.
void MainWindow::addAdifExport() {
    QAction* adif = actions_.value("Data")->menu()->addAction(QString::fromUtf8("Export Log as ADIF\u2026"));
    adif->setObjectName("ExportAdif");
    adif->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    actions_.insert("ExportAdif", adif);
    connect(adif, &QAction::triggered, this, [this] {
        writeLogAdif(ctx_, this, chooseSaveFile);
        refresh();
    });
}

WorklistWindow* MainWindow::worklist() const { return worklist_; }

// Beside the worklist: what the cards add up to for DXCC.
void MainWindow::addAwardsEntry() {
    QMenu* dataMenu = actions_.value("Data")->menu();
    QAction* open = dataMenu->addAction(QString::fromUtf8("DXCC Award\u2026"));
    open->setObjectName("Awards");
    open->setShortcut(QKeySequence(Qt::Key_F8));
    actions_.insert("Awards", open);
    connect(open, &QAction::triggered, this, [this] { openAwards(); });
}

AwardWindow* MainWindow::awards() const { return awards_; }

AwardWindow* MainWindow::openAwards() {
    if (!awards_) {
        awards_ = new AwardWindow(
            ctx_, [this] { refresh(); }, [this](const QsoFilter& filter) { openWorklist(&filter); });
        awards_->setAttribute(Qt::WA_DeleteOnClose);
    }
    awards_->show();
    awards_->raise();
    awards_->activateWindow();
    return awards_;
}

WorklistWindow* MainWindow::openWorklist(const QsoFilter* filter) {
    if (!worklist_) {
        worklist_ = new WorklistWindow(ctx_, [this] { refresh(); });
        worklist_->setAttribute(Qt::WA_DeleteOnClose);
        addLabelCommands(worklist_, ctx_, [this] { refresh(); });
    }
    if (filter) {
        worklist_->openWith(*filter);
    } else {
        worklist_->show();
        worklist_->raise();
        worklist_->activateWindow();
    }
    return worklist_;
}

// The grid shows 15 QSOs of a longer search at a time: Page Down and Page Up turn the page
// from the input box and from the grid's tick boxes, as the wheel does over the grid.
void MainWindow::keepGridPaging() {
    input_->installEventFilter(this);
    inner_->installEventFilter(this);
    for (int r = 0; r < kGridRows; ++r) {
        for (const char* array : {"qslflag", "qslsflag"}) controls_.value(indexed(array, r))->installEventFilter(this);
    }
    auto inInner = [this](const QString& name) {
        const QWidget* w = controls_.value(name);
        return QRect(w->mapTo(inner_, QPoint(0, 0)), w->size());
    };
    grid_ = inInner("qslsflag[0]").united(inInner(indexed("qsoindex", kGridRows - 1)));
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && watched != inner_) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() == Qt::NoModifier && (key->key() == Qt::Key_PageDown || key->key() == Qt::Key_PageUp)) {
            const bool down = key->key() == Qt::Key_PageDown;
            handle([this, down] { down ? showNextGridPage(ctx_) : showPreviousGridPage(ctx_); });
            return true;
        }
    }
    if (event->type() == QEvent::Wheel && watched == inner_) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        if (grid_.contains(wheel->position().toPoint())) {
            wheelTurned_ += wheel->angleDelta().y();
            while (wheelTurned_ <= -120 || wheelTurned_ >= 120) {
                const bool down = wheelTurned_ < 0;
                wheelTurned_ += down ? 120 : -120;
                handle([this, down] { down ? showNextGridPage(ctx_) : showPreviousGridPage(ctx_); });
            }
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// At most one window of each kind: showing an open one brings it to the front.
void MainWindow::showSecondary(QPointer<DesignWindow>& window, const std::function<DesignWindow*()>& create) {
    if (!window) {
        window = create();
        window->setAttribute(Qt::WA_DeleteOnClose);
    }
    window->show();
    window->raise();
    window->activateWindow();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // The timers run for the life of the window.
    closed_ = true;
    masterTimer_->stop();
    blinkTimer_->stop();
    QMainWindow::closeEvent(event);
}

void MainWindow::refresh() {
    if (caption_ != ctx_.win.caption) {
        caption_ = ctx_.win.caption;
        setWindowTitle(titleText(caption_));
    }
    for (const LabelBinding& b : labels_) b.view->showModel(*b.model);
    for (const CheckBinding& b : checks_) {
        if (b.view->isChecked() != b.model->ticked) b.view->setChecked(b.model->ticked);
    }
    refreshInput();
    refreshLists();
    for (const MarkBinding& b : marks_) {
        if (b.view->isVisibleTo(inner_) != b.model->visible) b.view->setVisible(b.model->visible);
    }
    refreshMenus();
    refreshTimers();
    refreshAccessible();
    // A save of either window, or of the logging program, shows in the worklist at once.
    if (worklist_) worklist_->follow();
    if (awards_) awards_->follow();
}

void MainWindow::refreshInput() {
    const std::string& model = inputModel_->text;
    if (model == inputShown_) return;
    inputShown_ = model;
    const QString text = fromModel(model);
    if (inputModel_->hasCompletion()) {
        // A completion: the characters it added stand selected for the next key to replace.
        input_->setText(text);
        input_->setSelection(static_cast<int>(inputModel_->selStart), static_cast<int>(inputModel_->selLength));
        return;
    }
    if (input_->text() == text) return;  // the model took what was typed
    // Only a character the log's code page cannot hold was replaced: keep the cursor.
    const bool sameLength = input_->text().size() == text.size();
    const int cursor = input_->cursorPosition();
    input_->setText(text);
    if (sameLength) input_->setCursorPosition(cursor);
}

void MainWindow::refreshLists() {
    syncingLists_ = true;
    for (ListBinding& b : lists_) {
        b.items->sync();
        const int selected = b.model->selectedIndex();
        const QModelIndexList rows = b.view->selectionModel()->selectedRows();
        const int shown = rows.isEmpty() ? -1 : rows.first().row();
        if (shown != selected) {
            if (selected < 0) {
                b.view->selectionModel()->clear();
            } else {
                const QModelIndex index = b.items->index(selected);
                b.view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
                b.view->scrollTo(index);
            }
        }
        if (b.view->isVisibleTo(inner_) != b.model->visible) b.view->setVisible(b.model->visible);
    }
    syncingLists_ = false;
}

void MainWindow::refreshMenus() {
    for (MenuBinding& b : menus_) {
        if (b.view->isEnabled() != b.model->enabled) b.view->setEnabled(b.model->enabled);
        if (b.model->caption == b.caption && b.model->visible == b.visible) continue;
        b.caption = b.model->caption;
        b.visible = b.model->visible;
        const bool separator = b.caption == "-";
        b.view->setSeparator(separator);
        b.view->setText(separator ? QString() : menuText(b.caption));
        b.view->setVisible(b.visible);
    }
}

void MainWindow::refreshTimers() {
    auto follow = [this](QTimer* view, const Timer& model) {
        const bool run = model.enabled && !closed_;
        if (view->interval() != model.interval) view->setInterval(model.interval);
        if (view->isActive() != run) run ? view->start() : view->stop();
    };
    follow(masterTimer_, ctx_.win.MasterTimer);
    follow(blinkTimer_, ctx_.win.Blinktimer);
}

}  // namespace pelmar::ui

namespace pelmar::ui {

namespace {

void setNameIfChanged(QWidget* w, const QString& name) {
    if (w->accessibleName() != name) w->setAccessibleName(name);
}

void setDescriptionIfChanged(QWidget* w, const QString& description) {
    if (w->accessibleDescription() != description) w->setAccessibleDescription(description);
}

}  // namespace

void MainWindow::refreshAccessible() {
    const MainControls& w = ctx_.win;
    for (const GridBox& b : gridBoxes_) {
        setNameIfChanged(b.view, fromModel(gridBoxName(w, b.place.row, b.place.column)));
        setDescriptionIfChanged(b.view, fromModel(gridBoxDescription(w, b.place.row, b.place.column)));
    }
    if (w.announcement.said != spoken_) {
        spoken_ = w.announcement.said;
        announcer_->speak(fromModel(w.announcement.text));
    }
}

}  // namespace pelmar::ui
