/*
 * Shows the award counts of the log as labels, a small totals table and a grid of entities. The
 * constructor builds the widgets, has the log counted once and fills everything through showAll().
 * Later calls of follow() have the files looked at again and call showAll() only if a count
 * changed or a save was noted. showAll() ends in showRows(), which the two combo boxes also call
 * directly, so a new choice refills the grid without a new count. The button and an activated row
 * turn the listed entities into a filter and hand it to the worklist callback.
 */
#include "ui/AwardWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "commands/Events.h"
#include "core/Context.h"
#include "core/Messages.h"
#include "ui/AwardTableModel.h"
#include "ui/ShownText.h"

namespace pelmar::ui {

namespace {

// Texts with a call of the log (new ones, calls with no entity) are Windows-1252; those that
// name a file (the country file, a log that cannot be read) are as the file system writes.
QString fromModel(const std::string& text) { return shownText(text, TextSource::Log); }
QString fromFiles(const std::string& text) { return shownText(text, TextSource::FileSystem); }

QLabel* textLabel(QWidget* parent, const char* name, const QString& accessible) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setAccessibleName(accessible);
    label->setWordWrap(true);
    // Without this, Qt guesses the format, and a name from a file that looks like HTML would be
    // rendered as markup.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

void showText(QLabel* label, const QString& shown) {
    label->setText(shown);
    label->setAccessibleDescription(shown);
    // A hidden label takes no room in the layout, so an empty text leaves no gap.
    label->setVisible(!shown.isEmpty());
}

}  // namespace

AwardWindow::AwardWindow(Context& ctx, std::function<void()> afterEvent,
                         std::function<void(const QsoFilter&)> openWorklist)
    : QWidget(nullptr, Qt::Window),
      ctx_(ctx),
      afterEvent_(std::move(afterEvent)),
      openWorklist_(std::move(openWorklist)) {
    setObjectName("Awards");
    // The size is passed along because a view's data need not end in a zero byte.
    setWindowTitle(QString::fromUtf8(kAwardsTitle.data(), static_cast<int>(kAwardsTitle.size())));
    setAccessibleName(windowTitle());
    setAccessibleDescription("DXCC entities worked and confirmed, by band and mode class");

    auto* layout = new QVBoxLayout(this);
    source_ = textLabel(this, "AwardSource", "Country file");
    problems_ = textLabel(this, "AwardProblems", "Country file problems");
    problems_->setStyleSheet("color: #b00000;");
    newOnes_ = textLabel(this, "AwardNewOnes", "New ones");
    QFont bold = newOnes_->font();
    bold.setBold(true);
    newOnes_->setFont(bold);
    layout->addWidget(source_);
    layout->addWidget(problems_);
    layout->addWidget(newOnes_);

    // Everything that needs a country file sits in this one widget, so showAll() can hide it in a
    // single step. The status label stays outside it.
    counts_ = new QWidget(this);
    auto* counts = new QVBoxLayout(counts_);
    counts->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(counts_, 1);

    // One column for each mark column of the grid and one more: a grid of 12 columns with 2 fixed
    // ones would give 11.
    const int totalsColumns = kAwardColumns - kAwardFixedColumns + 1;
    totals_ = new QTableWidget(2, totalsColumns, counts_);
    totals_->setObjectName("AwardTotals");
    totals_->setAccessibleName("Totals");
    totals_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab then leaves the table for the next widget instead of walking through its cells.
    totals_->setTabKeyNavigation(false);
    totals_->setVerticalHeaderLabels({"Worked", "Confirmed"});
    for (int c = 0; c < totalsColumns; ++c)
        totals_->setHorizontalHeaderItem(c, new QTableWidgetItem(fromModel(totalsHeading(c))));
    totals_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    totals_->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    counts->addWidget(totals_);

    auto* bar = new QHBoxLayout;
    show_ = new QComboBox(counts_);
    show_->setObjectName("AwardShow");
    show_->setAccessibleName("Show");
    for (const std::string& choice : awardShowChoices()) show_->addItem(fromModel(choice));
    auto* showLabel = new QLabel("&Show:", counts_);
    showLabel->setBuddy(show_);
    order_ = new QComboBox(counts_);
    order_->setObjectName("AwardOrder");
    order_->setAccessibleName("Sort by");
    // The order matters: showRows() and chase() take index 1 to mean sorting by prefix.
    order_->addItems({"Entity name", "Prefix"});
    auto* orderLabel = new QLabel("S&ort by:", counts_);
    orderLabel->setBuddy(order_);
    chase_ = new QPushButton("QSOs to &Worklist", counts_);
    chase_->setObjectName("AwardChase");
    chase_->setAccessibleName("QSOs to Worklist");
    chase_->setAccessibleDescription(
        "Opens the worklist with the QSOs worth a card: those of the entities listed that no card confirms yet "
        "(on the band chosen)");
    bar->addWidget(showLabel);
    bar->addWidget(show_);
    bar->addWidget(orderLabel);
    bar->addWidget(order_);
    bar->addWidget(chase_);
    bar->addStretch(1);
    counts->addLayout(bar);

    // The model keeps a reference to the book, not a copy, so the book has to outlive the model.
    model_ = new AwardTableModel(awardBook(ctx_), this);
    table_ = new QTableView(counts_);
    table_->setObjectName("AwardTable");
    table_->setAccessibleName("Entities");
    table_->setModel(model_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setTabKeyNavigation(false);
    table_->setWordWrap(false);
    table_->verticalHeader()->hide();
    // One fixed height for all rows spares the view from measuring each of them.
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Column 0 takes the width the others leave over.
    table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    counts->addWidget(table_, 1);

    unplaced_ = textLabel(counts_, "AwardUnplaced", "Not counted");
    counts->addWidget(unplaced_);
    status_ = textLabel(this, "AwardStatus", "Award status");
    layout->addWidget(status_);

    // Connected only after the boxes are filled: adding the first item already changes the current
    // index, and showRows() needs the model, the table and the status label.
    connect(show_, &QComboBox::currentIndexChanged, this, [this] { showRows(); });
    connect(order_, &QComboBox::currentIndexChanged, this, [this] { showRows(); });
    connect(chase_, &QPushButton::clicked, this, [this] { chase(); });
    connect(table_, &QTableView::activated, this, [this](const QModelIndex& index) { openEntity(index.row()); });
    auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(close, &QShortcut::activated, this, &QWidget::close);
    setTabOrder(show_, order_);
    setTabOrder(order_, chase_);
    setTabOrder(chase_, table_);
    setTabOrder(table_, totals_);

    // The first count runs inside the constructor and blocks the window, hence the wait cursor.
    // Each override has to be matched by one restore.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    handleEvent(ctx_, [this] { followAwards(ctx_); });
    looked_.start();
    QApplication::restoreOverrideCursor();
    // Noted before the first follow(), which would otherwise take earlier saves for news and
    // redraw everything.
    savesShown_ = awardBook(ctx_).savesNoted();
    showAll();
    resize(1000, 640);
    table_->setFocus();
}

void AwardWindow::follow() {
    // While the window is hidden nothing is counted; the timer runs on, so the first call after a
    // second or more looks at the files at once.
    if (!isVisible()) return;
    bool changed = false;
    // A logging program that appends all the time would have a big log counted at every
    // tick: once a second is enough. A save counts at once (noteNewOnes).
    if (!looked_.isValid() || looked_.elapsed() >= 1000) {
        handleEvent(ctx_, [&] { changed = followAwards(ctx_); });
        // Restarted after the look, so a slow count is still followed by a full second of rest.
        looked_.start();
    }
    // A save shows even on a tick that skipped the files, because its number is compared each
    // time.
    if (!changed && savesShown_ == awardBook(ctx_).savesNoted()) return;
    savesShown_ = awardBook(ctx_).savesNoted();
    showAll();
}

void AwardWindow::showAll() {
    const AwardBook& book = awardBook(ctx_);
    showText(source_, fromFiles(countryFileText(book)));
    showText(problems_, fromFiles(countryProblemsText(book)));
    showText(newOnes_, fromModel(newOnesText(book)));
    const bool found = book.countries().found;
    counts_->setVisible(found);
    // With no country file the totals and unplaced texts keep their old contents, out of sight;
    // the rows are emptied, so none can be opened.
    if (!found) {
        showText(status_, QString());
        model_->show({});
        return;
    }
    const AwardTally::Totals t = book.tally().totals();
    for (int c = 0; c < totals_->columnCount(); ++c) {
        // The table owns its items and deletes the one that setItem replaces.
        totals_->setItem(0, c, new QTableWidgetItem(QString::number(totalsWorked(t, c))));
        totals_->setItem(1, c, new QTableWidgetItem(QString::number(totalsConfirmed(t, c))));
        for (int r = 0; r < 2; ++r) totals_->item(r, c)->setTextAlignment(Qt::AlignCenter);
    }
    totals_->setAccessibleDescription(fromModel(totalsSpoken(book)));
    // As high as its two rows, as wide as its columns.
    totals_->resizeColumnsToContents();
    // Sizes must be settled before the sums below read them. With a 70-pixel row header, a 1-pixel
    // frame and ten columns of 50, the width is 70 + 2 + 500 = 572.
    totals_->resizeRowsToContents();
    const int frame = 2 * totals_->frameWidth();
    int width = totals_->verticalHeader()->sizeHint().width() + frame;
    for (int c = 0; c < totals_->columnCount(); ++c) width += totals_->columnWidth(c);
    totals_->setFixedSize(width, totals_->horizontalHeader()->sizeHint().height() + totals_->rowHeight(0) +
                                     totals_->rowHeight(1) + frame);
    showText(unplaced_, fromModel(unplacedText(book)));
    showRows();
    // Has to follow showRows(), which writes its own line into the status label; the error then
    // replaces it.
    if (!book.logError().empty()) {
        showText(status_, fromFiles(failureText(kCannotReadLog, displayPath(book.log()), book.logError())));
    }
}

void AwardWindow::showRows() {
    const AwardBook& book = awardBook(ctx_);
    const int row = table_->currentIndex().row();
    // Read before show(), whose reset clears the current row. 0xFFFF stands for no row.
    const std::uint16_t current = row >= 0 && row < model_->rowCount() ? model_->entityAt(row) : 0xFFFF;
    model_->show(book.rows(awardViewOf(show_->currentIndex(), order_->currentIndex() == 1)));
    for (int r = 0; r < model_->rowCount(); ++r) {
        // Finds the same entity again wherever it now stands: entity 57 may move from row 3 to row
        // 8. With no current row before, the first one is taken.
        if (model_->entityAt(r) == current || (current == 0xFFFF && r == 0)) {
            table_->setCurrentIndex(model_->index(r, 0));
            break;
        }
    }
    const std::string listed = std::to_string(model_->rowCount()) +
                               (model_->rowCount() == 1 ? " entity" : " entities") +
                               " listed; Enter shows an entity's QSOs in the worklist.";
    showText(status_, fromModel(listed));
    table_->setAccessibleDescription(fromModel(listed + " C: a card confirms it; W: worked, no card yet."));
}

void AwardWindow::chase() {
    // Built from the same two choices as the grid, so the filter matches the entities listed.
    const QsoFilter filter =
        chaseFilter(awardBook(ctx_), awardViewOf(show_->currentIndex(), order_->currentIndex() == 1));
    if (filter.lines.empty()) {
        // An empty list of lines would let every QSO through.
        showText(status_, QStringLiteral("No QSO is waiting for a card among the entities listed."));
        return;
    }
    // The worklist is opened first, so that the redraw afterwards already includes it. Unlike
    // afterEvent_, this callback is not tested and must be set.
    openWorklist_(filter);
    if (afterEvent_) afterEvent_();
}

void AwardWindow::openEntity(int row) {
    // Guards entityAt(), which throws for a row outside the list.
    if (row < 0 || row >= model_->rowCount()) return;
    const QsoFilter filter = entityFilter(awardBook(ctx_), model_->entityAt(row));
    // As in chase(), an empty list of lines would not restrict the worklist at all.
    if (filter.lines.empty()) return;
    openWorklist_(filter);
    if (afterEvent_) afterEvent_();
}

}  // namespace pelmar::ui
