/*
 * The dialog that lays chosen QSOs out as labels, shows them, and sends them to a PDF, a printer
 * or an ADIF file. A change of sheet, date style or first free label runs layOut, which builds
 * sheet_ anew; the list, the preview, the PDF and the print all read that one sheet_. Commands
 * that write or print go through run, which passes them to handleEvent and then calls the owner's
 * afterEvent_. A finished PDF or print leads to labelsDone, which marks the QSOs and lays out
 * again. addLabelCommands hangs the dialog on the worklist's menu.
 */
#include "ui/LabelsWindow.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QShortcut>
#include <QSpinBox>
#include <QVBoxLayout>

#include "commands/Events.h"
#include "core/Context.h"
#include "core/Messages.h"
#include "platform/Clock.h"
#include "platform/Cp1252.h"
#include "ui/Announcer.h"
#include "ui/CardFiles.h"
#include "ui/LabelPainter.h"
#include "ui/ProgressWindow.h"
#include "ui/ShownText.h"
#include "ui/WorklistWindow.h"

namespace pelmar::ui {

namespace fs = std::filesystem;

namespace {

// The kept values are the entries' data, not their positions, so a choice survives a new order of
// the entries.
constexpr const char* kSheetKey = "cards/sheet";
constexpr const char* kDatesKey = "cards/dates";
constexpr double kPreviewDotsPerMm = 3.0;

// Made afresh for each use: a change is written out when the temporary object is destroyed, at the
// end of the statement.
QSettings settings() { return QSettings(QSettings::IniFormat, QSettings::UserScope, "pelmar", "pelmar"); }

QString fromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<int>(text.size())); }
QString fromLog(std::string_view bytes) { return shownLine(bytes, TextSource::Log); }
// Goes through UTF-16, so that on Windows a name outside the system's code page comes through
// whole.
fs::path pathOf(const QString& path) { return fs::path(path.toStdU16String()); }

// A label as a screen reader reads it in the list beside the preview.
QString labelText(const LabelSheet& sheet, const CardLabel& l, std::size_t index) {
    const SheetFormat& f = *sheet.format;
    QStringList qsos;
    for (const LabelQso& q : l.qsos) {
        // The five texts go in with one call of arg: with a call for each, a % and a digit inside
        // a log text would be taken for the next place to fill.
        qsos << QString("%1 %2 UTC %3 %4 %5")
                    .arg(fromLog(q.date), fromLog(q.time), fromLog(q.band), fromLog(q.mode), fromUtf8(q.qsl));
    }
    // A list has one line for a label, so its slot alone gives the place; `index` is used only for
    // label sheets.
    if (f.list) {
        return QString("Line %1, page %2: %3 %4").arg(l.slot + 1).arg(l.page + 1).arg(fromLog(l.call), qsos.join(""));
    }
    // Slots count from 0 along the rows: with 3 columns, slot 4 is row 2, column 2.
    QString text = QString("Label %1, page %2, row %3, column %4: %5 %6; %7")
                       .arg(index + 1)
                       .arg(l.page + 1)
                       .arg(l.slot / f.columns + 1)
                       .arg(l.slot % f.columns + 1)
                       .arg(fromUtf8(kToRadio), fromLog(l.call), qsos.join("; "));
    if (!sheet.operatorCall.empty()) text += "; " + fromLog(sheet.operatorCall);
    if (l.parts > 1) text += QString(" (%1 of %2)").arg(l.part).arg(l.parts);
    return text;
}

bool askPrinter(QPrinter& printer, QWidget* parent) {
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle("Print the QSL labels");
    return dialog.exec() == QDialog::Accepted;
}

// The buddy gets the focus when the caption's Alt key is pressed. The label has no parent yet; the
// layout it is put into gives it one.
QLabel* buddyLabel(const QString& caption, QWidget* buddy) {
    auto* label = new QLabel(caption);
    label->setBuddy(buddy);
    return label;
}

}  // namespace

LabelsWindow::LabelsWindow(Context& ctx, CardQsos qsos, std::function<void()> afterEvent, QWidget* parent)
    : QDialog(parent), ctx_(ctx), qsos_(std::move(qsos)), afterEvent_(std::move(afterEvent)) {
    chooseFile = chooseSaveFile;
    // print asks through this before its own run begins, so the message for a missing printer
    // needs a run of its own. False ends the print without a further word.
    choosePrinter = [this](QPrinter& printer, QWidget* owner) {
#ifdef Q_OS_WIN
        // Windows' own print dialog does not open without a printer; Linux's offers a PDF file.
        if (QPrinterInfo::availablePrinterNames().isEmpty()) {
            run([this] { ctx_.messages.information(kNoPrinter, kCardsTitle); });
            return false;
        }
#endif
        return askPrinter(printer, owner);
    };
    setObjectName("Labels");
    setWindowTitle("QSL Labels");
    setAccessibleName("QSL labels");
    setAccessibleDescription("The labels for the cards of the QSOs chosen, their preview, and where they go.");

    format_ = new QComboBox;
    format_->setObjectName("LabelSheet");
    format_->setAccessibleName("Sheet");
    // The key travels as the entry's data: layOut finds the format by it, and the settings keep
    // it.
    for (const SheetFormat& f : sheetFormats()) format_->addItem(fromUtf8(f.caption), fromUtf8(f.key));
    dates_ = new QComboBox;
    dates_->setObjectName("LabelDates");
    dates_->setAccessibleName("Date");
    dates_->addItem("DD.MM.YYYY", "dmy");
    dates_->addItem("YYYY-MM-DD (ISO)", "iso");
    first_ = new QSpinBox;
    first_->setObjectName("FirstLabel");
    first_->setAccessibleName("First free label");
    first_->setAccessibleDescription(
        "On a sheet used before: the first label still free, counted along the rows from the top left.");
    // The upper limit depends on the sheet, so layOut sets it.
    first_->setMinimum(1);

    // Restored before the signals are connected, so this neither writes the settings back nor lays
    // out for each box. A kept value that matches no entry gives -1 and falls back to the first
    // one.
    const QSettings kept = settings();
    const int formatIndex = format_->findData(kept.value(kSheetKey).toString());
    format_->setCurrentIndex(formatIndex < 0 ? 0 : formatIndex);
    const int datesIndex = dates_->findData(kept.value(kDatesKey).toString());
    dates_->setCurrentIndex(datesIndex < 0 ? 0 : datesIndex);

    auto* choices = new QFormLayout;
    choices->addRow(buddyLabel("&Sheet:", format_), format_);
    choices->addRow(buddyLabel("&Date:", dates_), dates_);
    choices->addRow(buddyLabel("&First free label:", first_), first_);
    summary_ = new QLabel;
    summary_->setObjectName("LabelSummary");
    choices->addRow(summary_);

    labels_ = new QListWidget;
    labels_->setObjectName("LabelList");
    labels_->setAccessibleName("Labels");
    labels_->setMinimumWidth(360);
    auto* listColumn = new QVBoxLayout;
    listColumn->addLayout(choices);
    listColumn->addWidget(buddyLabel("&Labels:", labels_));
    listColumn->addWidget(labels_, 1);

    preview_ = new QLabel;
    preview_->setObjectName("LabelPreview");
    preview_->setAlignment(Qt::AlignCenter);
    scroll_ = new QScrollArea;
    scroll_->setObjectName("PreviewArea");
    scroll_->setWidget(preview_);
    // Lets the label fill the area when the page is smaller, which keeps the page in the middle.
    scroll_->setWidgetResizable(true);
    scroll_->setMinimumSize(680, 560);
    previous_ = new QPushButton("Pre&vious page");
    previous_->setObjectName("PreviousPage");
    next_ = new QPushButton("&Next page");
    next_->setObjectName("NextPage");
    auto* pages = new QHBoxLayout;
    pages->addWidget(previous_);
    pages->addWidget(next_);
    pages->addStretch();
    auto* previewColumn = new QVBoxLayout;
    previewColumn->addWidget(scroll_, 1);
    previewColumn->addLayout(pages);

    pdf_ = new QPushButton("&Write PDF\u2026");
    pdf_->setObjectName("WritePdf");
    print_ = new QPushButton("&Print\u2026");
    print_->setObjectName("PrintLabels");
    // A local is enough here: layOut switches only the PDF and print buttons, and this one stays
    // usable when there are no labels.
    auto* adif = new QPushButton("Write &ADIF\u2026");
    adif->setObjectName("WriteAdif");
    auto* close = new QPushButton("&Close");
    close->setObjectName("CloseLabels");
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {pdf_, print_, adif}) buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(close);
    status_ = new QLabel;
    status_->setObjectName("LabelStatus");
    status_->setWordWrap(true);
    // Lets the user select and copy the message, by mouse or by keys.
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    status_->setAccessibleName("Result");
    announcer_ = new Announcer(this);

    auto* columns = new QHBoxLayout;
    columns->addLayout(listColumn);
    columns->addLayout(previewColumn, 1);
    auto* all = new QVBoxLayout(this);
    all->addLayout(columns, 1);
    all->addLayout(buttons);
    all->addWidget(status_);

    connect(format_, &QComboBox::currentIndexChanged, this, [this] {
        settings().setValue(kSheetKey, format_->currentData());
        layOut();
    });
    connect(dates_, &QComboBox::currentIndexChanged, this, [this] {
        settings().setValue(kDatesKey, dates_->currentData());
        layOut();
    });
    connect(first_, &QSpinBox::valueChanged, this, [this] { layOut(); });
    // Rows match sheet_.labels one to one, as layOut adds them in that order. Row -1 means that no
    // item is current.
    connect(labels_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && static_cast<std::size_t>(row) < sheet_.labels.size())
            showPage(sheet_.labels[static_cast<std::size_t>(row)].page);
    });
    connect(previous_, &QPushButton::clicked, this, [this] { showPage(page_ - 1); });
    connect(next_, &QPushButton::clicked, this, [this] { showPage(page_ + 1); });
    // The shortcuts work even while the buttons are disabled, so they can ask for a page before
    // the first or after the last; showPage clamps it.
    new QShortcut(QKeySequence::MoveToPreviousPage, this, [this] { showPage(page_ - 1); });
    new QShortcut(QKeySequence::MoveToNextPage, this, [this] { showPage(page_ + 1); });
    connect(pdf_, &QPushButton::clicked, this, &LabelsWindow::writePdf);
    connect(print_, &QPushButton::clicked, this, &LabelsWindow::print);
    connect(adif, &QPushButton::clicked, this, &LabelsWindow::writeAdif);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Tab order can only be set between widgets of the same window. These were made without a
    // parent and got this one when their layouts were put together above, so the loop must stay
    // below that.
    QWidget* order[] = {format_, dates_, first_, labels_, scroll_, previous_, next_, pdf_, print_, adif, close};
    for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

    // The first layout needs the widgets made above, so it comes at the end.
    layOut();
    format_->setFocus();
}

QString LabelsWindow::status() const { return status_->text(); }

// Builds sheet_ from the choices and brings the summary, the list, the buttons and the preview
// into line with it.
void LabelsWindow::layOut() {
    const SheetFormat& f = sheetFormat(format_->currentData().toString().toStdString());
    // Set before the value is read, because a lower maximum pulls the value down. Going from label
    // 20 to a sheet of 12 changes it to 12, and that signal runs a nested layOut; the outer one
    // then goes on with the same choices and ends with the same result.
    first_->setMaximum(f.labelsPerPage());
    first_->setEnabled(!f.list);
    const DateStyle dates = dates_->currentData().toString() == "iso" ? DateStyle::Iso : DateStyle::DayMonthYear;
    // The box counts from 1, the sheet from 0: first free label 5 starts at slot 4. A list has no
    // used places and starts at 0, whatever the disabled box shows.
    sheet_ = cardLabels(ctx_, qsos_, f, dates, f.list ? 0 : first_->value() - 1);

    // The text is shared with print and cut below at its closing words. Should they be missing,
    // lastIndexOf gives -1 and left(-1) keeps the whole text.
    const QString summary =
        fromUtf8(sheet_.format->list ? labelsPrintedText(0, sheet_.qsos, sheet_.pages, true)
                                     : labelsPrintedText(sheet_.labels.size(), sheet_.qsos, sheet_.pages, false));
    // "... sent to the printer" names what a print would do; the summary says what there is.
    summary_->setText(summary.left(summary.lastIndexOf(" sent to the printer")));
    summary_->setAccessibleName(summary_->text());
    labels_->clear();
    for (std::size_t i = 0; i < sheet_.labels.size(); ++i) labels_->addItem(labelText(sheet_, sheet_.labels[i], i));
    const bool any = !sheet_.labels.empty();
    pdf_->setEnabled(any);
    print_->setEnabled(any);
    // The page shown before may no longer exist in the new sheet, so the preview goes back to the
    // first.
    showPage(0);
}

// Accepts any number and shows the nearest page there is: 3 on a sheet of three pages becomes 2,
// the last.
void LabelsWindow::showPage(int page) {
    // With no pages the upper bound would be -1, below the lower one, which std::clamp does not
    // allow; the inner max keeps it at 0.
    page_ = std::clamp(page, 0, std::max(0, sheet_.pages - 1));
    previous_->setEnabled(page_ > 0);
    next_->setEnabled(page_ + 1 < sheet_.pages);
    // Here page_ is 0 and both page buttons are already off, since 0 + 1 is not below 0.
    if (sheet_.pages == 0) {
        preview_->setPixmap({});
        preview_->setText("No labels");
        scroll_->setAccessibleName("Preview: no labels");
        return;
    }
    preview_->setPixmap(QPixmap::fromImage(LabelPainter::preview(sheet_, page_, kPreviewDotsPerMm)));
    const QString name = QString("Preview, page %1 of %2").arg(page_ + 1).arg(sheet_.pages);
    // The name goes on the scroll area because that is the widget in the tab order, not the label
    // inside it.
    scroll_->setAccessibleName(name);
    preview_->setToolTip(name);
}

QString LabelsWindow::suggestedPath(const QString& suffix) const {
    const QString stamp = QString::fromStdString(eightDigitDate(ctx_.clock.now()));
    return QDir(shownPath(ctx_.appFolder)).filePath("QSL-cards-" + stamp + suffix);
}

// The callers' commands capture locals by reference and the results are read right after the call,
// so the command has to be finished when this returns. An empty afterEvent_ is skipped.
void LabelsWindow::run(const std::function<void()>& command) {
    handleEvent(ctx_, command);
    if (afterEvent_) afterEvent_();
}

// The same words are shown and spoken, so that a result reaches a user who does not look at the
// status line.
void LabelsWindow::say(const QString& words) {
    status_->setText(words);
    announcer_->speak(words);
}

void LabelsWindow::writePdf() {
    if (sheet_.labels.empty()) return;
    const QString path = chooseFile(this, "Write the labels as PDF", suggestedPath(".pdf"), "PDF files (*.pdf)");
    if (path.isEmpty()) return;
    // Filled only when the file is complete. A refused target, a cancel or a failure leaves it
    // empty, and then labelsDone does not run and no QSO is marked.
    QString words;
    run([&] {
        const fs::path target = pathOf(path);
        if (!mayWriteTo(ctx_, target)) return;
        QString error;
        // The block below closes the progress window before a failure message opens.
        LabelPainter::Outcome outcome;
        {
            ProgressWindow progress(this, "Writing the labels\u2026");
            outcome = LabelPainter::writePdf(sheet_, path, "Pelmar " + QString::fromStdString(ctx_.state.version),
                                             progress.progress(), &error);
        }
        // A cancel gets no message, as the user asked for it.
        if (outcome == LabelPainter::Outcome::Failed) {
            ctx_.messages.information(failureText(kCannotWritePdf, displayPath(target), error.toStdString()),
                                      kErrorTitle);
        } else if (outcome == LabelPainter::Outcome::Done) {
            words = fromUtf8(labelsWrittenText(sheet_.labels.size(), sheet_.qsos, sheet_.pages, sheet_.format->list,
                                               displayPath(target)));
        }
    });
    if (!words.isEmpty()) labelsDone(words);
}

void LabelsWindow::print() {
    if (sheet_.labels.empty()) return;
    QPrinter printer(QPrinter::HighResolution);
    // Paper, full page and page range are set before the dialog opens, so it starts from the
    // sheet's own values. The range chosen there is read by LabelPainter::print.
    printer.setPageSize(LabelPainter::pageSize(*sheet_.format));
    printer.setFullPage(true);
    printer.setDocName("QSL labels");
    printer.setCreator("Pelmar " + QString::fromStdString(ctx_.state.version));
    printer.setFromTo(1, sheet_.pages);
    if (!choosePrinter(printer, this)) return;
    // As in writePdf, this stays empty unless the print is done, and so decides whether the QSOs
    // are marked.
    QString words;
    run([&] {
        QString error;
        LabelPainter::Outcome outcome;
        {
            ProgressWindow progress(this, "Printing the labels\u2026");
            outcome = LabelPainter::print(printer, sheet_, progress.progress(), &error);
        }
        if (outcome == LabelPainter::Outcome::Failed) {
            ctx_.messages.information(
                failureText(kCannotPrint, printer.printerName().toStdString(), error.toStdString()), kErrorTitle);
        } else if (outcome == LabelPainter::Outcome::Done) {
            words = fromUtf8(labelsPrintedText(sheet_.labels.size(), sheet_.qsos, sheet_.pages, sheet_.format->list));
        }
    });
    if (!words.isEmpty()) labelsDone(words);
}

// Runs after the run of the PDF or print has ended, so that marking is an event of its own and not
// nested in the first.
void LabelsWindow::labelsDone(const QString& words) {
    // Said before marking, so the result stands even when marking is not done; when it is, the
    // longer text replaces this one.
    say(words);
    run([&] {
        const CardsReport marked = markCardsSent(ctx_, qsos_);
        if (marked.done) say(words + ". " + fromUtf8(marked.spoken));
    });
    // cardLabels is handed ctx_ again, so the sheet is built from the state that marking left.
    layOut();
}

// Works from qsos_ and not from sheet_, so the sheet, the date style and the first free label have
// no bearing on the file. The status changes only when the report says done.
void LabelsWindow::writeAdif() {
    const QString path = chooseFile(this, "Write these QSOs as ADIF", suggestedPath(".adi"), "ADIF files (*.adi)");
    if (path.isEmpty()) return;
    run([&] {
        const fs::path target = pathOf(path);
        if (!mayWriteTo(ctx_, target)) return;
        ProgressWindow progress(this, "Writing the ADIF file\u2026");
        const CardsReport report = exportCardsAdif(ctx_, target, qsos_, progress.progress());
        if (report.done) say(fromUtf8(report.spoken));
    });
}

// The context is captured by reference and has to outlive the worklist; afterEvent is copied. Both
// connections name the worklist as receiver and end with it.
void addLabelCommands(WorklistWindow* worklist, Context& ctx, const std::function<void()>& afterEvent) {
    auto open = [worklist, &ctx, afterEvent](bool selected) {
        CardQsos lines;
        // False means the lines could not be had; nothing is opened and nothing is said here. An
        // empty result is a different case and gets a message.
        if (!worklist->linesOf(selected ? worklist->selectedRows() : worklist->shownRows(), lines)) return;
        if (lines.empty()) {
            handleEvent(ctx, [&] { ctx.messages.information(kNoQsosForCards, kCardsTitle); });
            return;
        }
        // Shown without blocking, so the worklist stays usable and several such windows can be
        // open, each with its own lines. A window deletes itself when closed, or goes with the
        // worklist, its parent.
        auto* window = new LabelsWindow(ctx, std::move(lines), afterEvent, worklist);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setWindowFlag(Qt::Window);
        window->show();
        window->raise();
        window->activateWindow();
    };
    QMenu* menu = worklist->cardsMenu();
    QAction* shown = menu->addAction(QString::fromUtf8("&Labels for the Shown QSOs\u2026"));
    shown->setObjectName("LabelsShown");
    shown->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    QObject::connect(shown, &QAction::triggered, worklist, [open] { open(false); });
    QAction* selected = menu->addAction(QString::fromUtf8("Labels for the Selected &QSOs\u2026"));
    selected->setObjectName("LabelsSelected");
    selected->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
    QObject::connect(selected, &QAction::triggered, worklist, [open] { open(true); });
}

}  // namespace pelmar::ui
