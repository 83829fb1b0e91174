/*
 * Builds the worklist window and carries its commands to the Worklist. Filter controls lead to
 * filterChanged, which makes a whole new QsoFilter from them; keys and menu entries lead to
 * tickSelected and save. Each change of the rows goes through the model's change or its sort,
 * after which the current row has to be set again if it is wanted, and showStatus writes the
 * counts anew. The flag showingFilter_ is up while code rather than the operator sets the
 * controls, so that their signals do not filter.
 */
#include "ui/WorklistWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "commands/AwardCommands.h"
#include "commands/Events.h"
#include "core/Context.h"
#include "core/Messages.h"
#include "platform/Cp1252.h"
#include "ui/WorklistTableModel.h"

namespace pelmar::ui {

namespace {

// The log's text is in Windows-1252, Qt's here in UTF-8; toLog is the way back for what the
// operator types.
QString fromLog(std::string_view text) { return QString::fromStdString(cp1252ToUtf8(text)); }
std::string toLog(const QString& text) { return utf8ToCp1252(text.toStdString()); }

// A date field: YYYY-MM-DD, or empty for no bound; anything else binds nothing yet.
std::string dayOf(const QLineEdit* edit, bool& odd) {
    const QString text = edit->text().trimmed();
    if (text.isEmpty()) return {};
    const auto stamp = cardStamp(text.toStdString());
    // The flag is only ever set, not cleared, so one flag can gather the result of both date
    // fields.
    if (!stamp) odd = true;
    return stamp.value_or(std::string());
}

// Made without a parent: the layout it is added to hands it to the widget that layout belongs to.
QLineEdit* dateEdit(const QString& name, const QString& description) {
    auto* edit = new QLineEdit;
    edit->setPlaceholderText("YYYY-MM-DD");
    edit->setMaxLength(10);
    edit->setAccessibleName(name);
    edit->setAccessibleDescription(description);
    edit->setClearButtonEnabled(true);
    // Room for a whole date beside the clear button.
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance("0000-00-00") + 40);
    return edit;
}

}  // namespace

WorklistWindow::WorklistWindow(Context& ctx, std::function<void()> afterEvent)
    : QMainWindow(nullptr), ctx_(ctx), afterEvent_(std::move(afterEvent)) {
    setObjectName("Worklist");
    setWindowTitle(QString::fromUtf8(kWorklistTitle.data(), static_cast<int>(kWorklistTitle.size())));
    setAccessibleName("Worklist");
    setAccessibleDescription("Every QSO of the log; R ticks received, S ticks sent, Ctrl+S saves");

    auto* inner = new QWidget(this);
    auto* layout = new QVBoxLayout(inner);
    auto* filters = new QWidget(inner);
    // Neither model_ nor table_ is set yet. The handlers connected in here use both, so no filter
    // control may change until the table is built.
    buildFilters(filters);
    layout->addWidget(filters);

    model_ = new WorklistTableModel(list_, this);
    table_ = new QTableView(inner);
    table_->setObjectName("WorklistTable");
    table_->setAccessibleName("QSOs");
    table_->setModel(model_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // This stops text editors only; a click on a check box still reaches the model's setData.
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the table for the next control instead of walking through the cells.
    table_->setTabKeyNavigation(false);
    table_->setWordWrap(false);
    // Millions of rows: every row as high as the first, no row headings to lay out.
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setSortingEnabled(true);
    // The log's own order to begin with, set before the first followLog fills the table.
    table_->sortByColumn(static_cast<int>(QsoColumn::Line), Qt::AscendingOrder);
    layout->addWidget(table_, 1);
    connect(model_, &WorklistTableModel::ticked, this, [this] { showStatus(); });

    auto* saveRow = new QHBoxLayout;
    auto* cardLabel = new QLabel("&Card date:", inner);
    cardDate_ = dateEdit("Card date", "The date stamped by Save: the date on the card, today when empty");
    cardDate_->setObjectName("CardDate");
    cardLabel->setBuddy(cardDate_);
    saveButton_ = new QPushButton("&Save", inner);
    saveButton_->setObjectName("WorklistSave");
    saveButton_->setAccessibleName("Save");
    saveButton_->setAccessibleDescription("Stamps the card date into the ticked fields of the log (Ctrl+S)");
    status_ = new QLabel(inner);
    status_->setObjectName("WorklistStatus");
    status_->setAccessibleName("Worklist status");
    saveRow->addWidget(cardLabel);
    saveRow->addWidget(cardDate_);
    saveRow->addWidget(saveButton_);
    saveRow->addWidget(status_, 1);
    layout->addLayout(saveRow);
    connect(saveButton_, &QPushButton::clicked, this, [this] { save(); });
    setCentralWidget(inner);
    buildMenus();

    cardDate_->setText(QString::fromStdString(todayCardDate(ctx_)));
    // The order of nesting matters: the log is read between the model's two reset signals, and the
    // redraw of the main window at the end of run still finds changing() true, so follow does not
    // start a second read.
    model_->change([this] { run([this] { followLog(ctx_, list_, true); }); });
    refillModes();
    // A reset leaves no current cell; with one set, the arrows and the tick keys have a row to
    // start from.
    if (model_->rowCount() > 0) table_->setCurrentIndex(model_->index(0, 0));
    showStatus();
    resize(900, 600);
    table_->setFocus();
}

void WorklistWindow::buildFilters(QWidget* bar) {
    auto* form = new QHBoxLayout(bar);
    form->setContentsMargins(0, 0, 0, 0);
    // The label's buddy makes Alt with the underlined letter move the focus to the field.
    auto labelled = [&](const QString& text, QWidget* field) {
        auto* label = new QLabel(text, bar);
        label->setBuddy(field);
        form->addWidget(label);
        form->addWidget(field);
    };
    need_ = new QComboBox(bar);
    need_->setObjectName("WorklistNeed");
    need_->setAccessibleName("Show");
    // filterChanged casts the position in this list to QslNeed, so the entries must keep the order
    // of that enum.
    need_->addItems({"All QSOs", "Not sent", "Received, not answered", "Not received"});
    labelled("Sho&w:", need_);
    call_ = new QLineEdit(bar);
    call_->setObjectName("WorklistCall");
    call_->setAccessibleName("Call or prefix");
    call_->setAccessibleDescription("Shows the QSOs whose call begins with this text");
    call_->setClearButtonEnabled(true);
    labelled("C&all:", call_);
    from_ = dateEdit("From date", "Shows the QSOs of this day and later");
    from_->setObjectName("WorklistFrom");
    labelled("&From:", from_);
    to_ = dateEdit("To date", "Shows the QSOs of this day and earlier");
    to_->setObjectName("WorklistTo");
    labelled("&To:", to_);
    band_ = new QComboBox(bar);
    band_->setObjectName("WorklistBand");
    band_->setAccessibleName("Band");
    for (const std::string& choice : bandChoices()) band_->addItem(fromLog(choice));
    labelled("&Band:", band_);
    mode_ = new QComboBox(bar);
    mode_->setObjectName("WorklistMode");
    mode_->setAccessibleName("Mode");
    labelled("&Mode:", mode_);
    newest_ = new QCheckBox("&Newest first", bar);
    newest_->setObjectName("WorklistNewest");
    newest_->setAccessibleName("Newest first");
    form->addWidget(newest_);
    form->addStretch(1);

    // Connected only after the choices above are in: the first item added to an empty box changes
    // its current index, and filterChanged would then run without a model.
    for (QComboBox* box : {need_, band_, mode_}) {
        connect(box, &QComboBox::currentIndexChanged, this, [this] { filterChanged(); });
    }
    for (QLineEdit* edit : {call_, from_, to_}) {
        // textChanged also fires when showFilter sets the text, unlike textEdited; showingFilter_
        // holds filterChanged back then.
        connect(edit, &QLineEdit::textChanged, this, [this] { filterChanged(); });
        // Return goes on to the QSOs the filter left, for the arrows and the ticks.
        connect(edit, &QLineEdit::returnPressed, this, [this] { table_->setFocus(Qt::OtherFocusReason); });
    }
    // Sorting through the table rather than the Worklist keeps the arrow in the heading in step;
    // the table in turn calls the model's sort.
    connect(newest_, &QCheckBox::toggled, this, [this](bool on) {
        if (on) {
            table_->sortByColumn(static_cast<int>(QsoColumn::Date), Qt::DescendingOrder);
        } else {
            table_->sortByColumn(static_cast<int>(QsoColumn::Line), Qt::AscendingOrder);
        }
    });
}

void WorklistWindow::buildMenus() {
    menuBar()->setNativeMenuBar(false);
    cardsMenu_ = menuBar()->addMenu("&Cards");
    cardsMenu_->setObjectName("Cards");
    cardsMenu_->setAccessibleName("Cards");  // the open menu's window, as a reader names it
    auto add = [this](const QString& name, const QString& text, const QKeySequence& key, auto slot) {
        QAction* a = cardsMenu_->addAction(text);
        a->setObjectName(name);
        a->setShortcut(key);
        // In the text fields the letters are typed; in the table they tick.
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    add("TickReceived", "Tick &Received", QKeySequence(Qt::Key_R), [this] { tickSelected(QsoColumn::Received); });
    add("TickSent", "Tick S&ent", QKeySequence(Qt::Key_S), [this] { tickSelected(QsoColumn::Sent); });
    // The focus moves to the table because the entry can be chosen from the menu while a text
    // field has it: the next R would then be typed there instead of ticking the rows.
    add("SelectAllShown", "Select &All Shown", QKeySequence::SelectAll, [this] {
        table_->setFocus();
        table_->selectAll();
    });
    add("WorklistSaveAction", "&Save", QKeySequence(Qt::CTRL | Qt::Key_S), [this] { save(); });
    add("WorklistClose", "&Close", QKeySequence(Qt::Key_Escape), [this] { close(); });
    // Entries that other windows add through cardsMenu come below this line.
    cardsMenu_->addSeparator();
}

// The rows are simply numbered from 0: with three QSOs shown the result is 0, 1, 2.
std::vector<int> WorklistWindow::shownRows() const {
    std::vector<int> rows(list_.shown().size());
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<int>(i);
    return rows;
}

// Walks the selected ranges instead of asking for each selected index, which would make one per
// cell, nine for a row. Ranges come in no promised order: 5 to 6 and then 2 to 3 gives 2, 3, 5, 6.
// Callers rely on the result being sorted, as tickSelected takes its first and last as the span to
// repaint.
std::vector<int> WorklistWindow::selectedRows() const {
    std::vector<int> rows;
    for (const QItemSelectionRange& range : table_->selectionModel()->selection()) {
        for (int r = range.top(); r <= range.bottom(); ++r) rows.push_back(r);
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

bool WorklistWindow::linesOf(const std::vector<int>& rows, std::vector<std::pair<std::int32_t, std::string>>& lines) {
    // The command given to run returns nothing, so the result comes out through this variable; it
    // stays false until shownLines has returned.
    bool ok = false;
    run([&] { ok = shownLines(ctx_, list_, rows, lines); });
    return ok;
}

// The way for commands that read or write the log: handleEvent runs the command, then the main
// window is redrawn. That redraw calls follow, so a command that changes the rows must be inside
// the model's change.
void WorklistWindow::run(const std::function<void()>& command) {
    handleEvent(ctx_, command);
    if (afterEvent_) afterEvent_();
}

void WorklistWindow::filterChanged() {
    // The controls are being set by showFilter or refillModes and may hold half of an old filter
    // and half of a new one.
    if (showingFilter_) return;
    QsoFilter f;
    // A combo box without a current entry gives -1, which is taken as the first choice.
    f.need = static_cast<QslNeed>(std::max(0, need_->currentIndex()));
    std::string call = toLog(call_->text().trimmed());
    // Only a to z are raised, 32 being the distance to the capitals: "dl1" becomes "DL1". Other
    // Windows-1252 letters stay as typed.
    for (char& c : call) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    f.call = call;
    bool odd = false;
    f.fromDate = dayOf(from_, odd);
    f.toDate = dayOf(to_, odd);
    // The first entry gives -1 and the others the band's number, so entry 3 is band 2; showFilter
    // adds the 1 back.
    f.band = band_->currentIndex() - 1;
    const int m = mode_->currentIndex();
    // Entry 0 stands for all modes and leaves f.mode as it is, so entry 1 is modesShown_[0].
    if (m > 0 && static_cast<std::size_t>(m) <= modesShown_.size()) f.mode = modesShown_[m - 1];
    // No control shows these two sets. They are carried over from openWith into each new filter,
    // or the first touch of a control would lose the set another window asked for.
    f.lines = lines_;
    f.calls = calls_;
    model_->change([&] { list_.setFilter(f); });
    if (model_->rowCount() > 0) table_->setCurrentIndex(model_->index(0, 0));
    showStatus();
    // This has to come after showStatus, which replaces the whole text.
    if (odd) status_->setText(status_->text() + "  -  a date is written as YYYY-MM-DD");
}

void WorklistWindow::openWith(const QsoFilter& filter) {
    // Kept first, because filterChanged builds the filter from these members and the controls, not
    // from the argument. showFilter sets the controls silently, so the rows are selected once,
    // with everything in place.
    lines_ = filter.lines;
    calls_ = filter.calls;
    showFilter(filter);
    filterChanged();
    show();
    raise();
    activateWindow();
    table_->setFocus();
}

void WorklistWindow::showFilter(const QsoFilter& filter) {
    // Each setter below can send a change signal; without the flag the table would be filtered
    // again for each control, with the rest still showing the old filter.
    showingFilter_ = true;
    need_->setCurrentIndex(static_cast<int>(filter.need));
    call_->setText(fromLog(filter.call));
    // The filter holds the stamped form of a date, the field its written form; dayOf turns it
    // back.
    from_->setText(filter.fromDate.empty() ? QString() : QString::fromStdString(cardDateText(filter.fromDate)));
    to_->setText(filter.toDate.empty() ? QString() : QString::fromStdString(cardDateText(filter.toDate)));
    band_->setCurrentIndex(filter.band + 1);
    // A mode that is not among modesShown_ leaves the box on entry 0.
    int mode = 0;
    for (std::size_t i = 0; i < modesShown_.size(); ++i) {
        if (modesShown_[i] == filter.mode) mode = static_cast<int>(i) + 1;
    }
    mode_->setCurrentIndex(mode);
    showingFilter_ = false;
}

void WorklistWindow::tickSelected(QsoColumn column) {
    std::vector<int> rows = selectedRows();
    // With nothing selected the current row alone is meant.
    if (rows.empty() && table_->currentIndex().isValid()) rows.push_back(table_->currentIndex().row());
    if (rows.empty()) return;
    list_.toggle(rows, column);
    // Repaints the whole span, so rows 2, 5 and 9 repaint 2 to 9; the rows between are unchanged
    // and only drawn again. As the model is not reset, the selection stays and the same key can
    // take the ticks back.
    model_->ticksChanged(rows.front(), rows.back());
    showStatus();
}

void WorklistWindow::save() {
    // Taken before the reset, which clears the current cell. It is a position and not a QSO: when
    // the filter no longer fits the saved QSOs, another one may stand there afterwards.
    const int row = table_->currentIndex().row();
    model_->change([this] { run([this] { saveWorklist(ctx_, list_, toLog(cardDate_->text().trimmed())); }); });
    refillModes();
    if (row >= 0 && row < model_->rowCount()) table_->setCurrentIndex(model_->index(row, 0));
    showStatus();
}

void WorklistWindow::follow() {
    // Not while a command of this window changes the rows: its message boxes redraw the
    // main window, which asks here.
    if (!isVisible() || model_->changing()) return;
    const int row = table_->currentIndex().row();
    // Asked before anything is reset, so that a redraw of the main window with an unchanged log
    // leaves the selection alone.
    if (!logChanged(ctx_, list_)) return;
    // Not through run: that would redraw the main window, which is what asks here.
    model_->change([this] { followLog(ctx_, list_, false); });
    refillModes();
    if (row >= 0 && row < model_->rowCount()) table_->setCurrentIndex(model_->index(row, 0));
    showStatus();
}

void WorklistWindow::refillModes() {
    const std::vector<std::string>& modes = list_.table().modes();
    // Sorted in a copy, as the table's own order of modes is not the one shown. An equal list
    // leaves the box alone, even if it is open.
    std::vector<std::string> sorted(modes.begin(), modes.end());
    std::sort(sorted.begin(), sorted.end());
    if (sorted == modesShown_) return;
    // Read from the filter in force, since clear empties the box and its choice with it.
    const std::string chosen = list_.filter().mode;
    // clear, addItem and setCurrentIndex all move the current index; the flag keeps these moves
    // from filtering.
    showingFilter_ = true;
    modesShown_ = sorted;
    mode_->clear();
    mode_->addItem(fromLog(allModesChoice()));
    int index = 0;
    for (std::size_t i = 0; i < modesShown_.size(); ++i) {
        mode_->addItem(fromLog(modesShown_[i]));
        if (modesShown_[i] == chosen) index = static_cast<int>(i) + 1;
    }
    mode_->setCurrentIndex(index);
    showingFilter_ = false;
}

void WorklistWindow::showStatus() {
    QString text = QString("%1 QSO shown of %2, %3 ticked")
                       .arg(list_.shown().size())
                       .arg(list_.table().size())
                       .arg(list_.ticks().size());
    if (!list_.error().empty()) text += "  -  " + QString::fromStdString(list_.error());
    // What the last save's cards confirmed for the first time.
    const std::string news = newOnesText(awardBook(ctx_));
    if (!news.empty()) text += "  -  " + fromLog(news);
    status_->setText(text);
    // The same text goes to the label and to the table, so a screen reader can give the counts
    // while the focus is in the table.
    status_->setAccessibleDescription(text);
    table_->setAccessibleDescription(text);
}

}  // namespace pelmar::ui
