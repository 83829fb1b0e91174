/*
 * Checks the labels window by its output: PDFs are read back as words with positions or rendered
 * to pixels, and compared with the boxes that the sheet layout gives in millimetres. Each test
 * starts from LabelsHarness, which writes a three-QSO log and clears the stored settings. The
 * window's chooseFile and choosePrinter hooks are replaced so that no dialog opens, and the
 * harness answers the question whether to mark the QSOs as sent. Tests that need the poppler tools
 * are skipped, or leave out that part, when they are not installed.
 */
#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QListWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>

#include "UiSupport.h"
#include "cards/engine/SheetFormat.h"
#include "ui/LabelsWindow.h"

namespace pelmar {
namespace {

using testing::crlf;
using testing::Harness;
using testing::readFile;

// A PDF point is 1/72 inch and an inch is 25.4 mm, so 210 mm come to about 595.28 points.
constexpr double kPointsPerMm = 72 / 25.4;

const std::vector<std::string> kLines = {
    "DL0PEL;DK1AA;202401041000;202401041001;;20240110;3700000;59;59;SSB;Olga;;;",
    "DL0PEL;F5XY;202401041200;202401041201;20240106;;7040000;599;599;CW;;;;",
    "DL0PEL;DK1AA;202401050900;202401050901;;;14074000;-07;-07;FT8;;;;",
};

struct Word {
    QString text;
    QRectF box;  // points from the page's top left
    int page;
};

// The words of a PDF with their places, as poppler's pdftotext reads them back.
std::vector<Word> wordsOf(const QString& pdf, QSizeF* pageSize = nullptr) {
    QProcess p;
    // With "-" as the output name the result goes to standard output, so no extra file appears in
    // the test folder.
    p.start("pdftotext", {"-bbox", pdf, "-"});
    EXPECT_TRUE(p.waitForFinished(20000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    std::vector<Word> words;
    // Starts before the first page; each page tag adds one, so pages count from 0 and a word
    // belongs to the last tag read.
    int page = -1;
    static const QRegularExpression pageRe(R"re(<page width="([\d.]+)" height="([\d.]+)">)re");
    static const QRegularExpression wordRe(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    for (const QString& line : out.split('\n')) {
        if (const auto m = pageRe.match(line); m.hasMatch()) {
            ++page;
            // With several pages the size of the last one remains.
            if (pageSize) *pageSize = {m.captured(1).toDouble(), m.captured(2).toDouble()};
        } else if (const auto w = wordRe.match(line); w.hasMatch()) {
            const double x0 = w.captured(1).toDouble(), y0 = w.captured(2).toDouble();
            // The tool gives two corners, QRectF wants a corner and a size.
            words.push_back(
                {w.captured(5), QRectF(x0, y0, w.captured(3).toDouble() - x0, w.captured(4).toDouble() - y0), page});
        }
    }
    return words;
}

bool havePoppler() { return !QStandardPaths::findExecutable("pdftotext").isEmpty(); }

// Turns a box in millimetres into PDF points. `at` shifts the corner only, which places a box
// measured inside a label at that label's slot on the sheet; left out, the box counts from the
// page corner.
QRectF pointsOf(const BoxMm& b, const BoxMm& at = {}) {
    return {(b.x + at.x) * kPointsPerMm, (b.y + at.y) * kPointsPerMm, b.width * kPointsPerMm, b.height * kPointsPerMm};
}

struct LabelsHarness : Harness {
    LabelsHarness() {
        writeLog(crlf(kLines));
        ctx.state.logname = "MixW2.log";
        ctx.state.version = "1.70";
        ctx.state.usercall = "DL0PEL";
        // The window keeps its date style and sheet between runs; cleared here, each test starts
        // from the defaults, whatever an earlier one chose.
        QSettings(QSettings::IniFormat, QSettings::UserScope, "pelmar", "pelmar").clear();
    }
    CardQsos batch() const {
        CardQsos qsos;
        // Pairs each line with its number in the log, which counts from 1.
        for (std::size_t i = 0; i < kLines.size(); ++i) qsos.push_back({static_cast<std::int32_t>(i + 1), kLines[i]});
        return qsos;
    }
    std::unique_ptr<ui::LabelsWindow> open() {
        auto w = std::make_unique<ui::LabelsWindow>(ctx, batch(), [] {});
        // Takes the place of the file dialog: notes the suggested name and answers with `target`
        // in the test folder. The lambda keeps a pointer to the harness, so the harness must
        // outlive the window.
        w->chooseFile = [this](QWidget*, const QString&, const QString& suggested, const QString&) {
            suggestedName = QFileInfo(suggested).fileName();
            return QString::fromStdString(path(target).string());
        };
        return w;
    }
    std::string target = "cards.pdf";
    QString suggestedName;
};

// Where the layout put each text, the PDF has it: the words read back lie in their boxes.
TEST(LabelsWindow, PdfReadBackHoldsEachTextInItsBox) {
    if (!havePoppler()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    LabelsHarness h;
    // Answering No keeps the log unchanged, which the last check relies on.
    h.messages.answerYes = false;
    auto w = h.open();
    w->writePdf();
    const QString pdf = QString::fromStdString(h.path("cards.pdf").string());
    ASSERT_TRUE(QFileInfo::exists(pdf));
    EXPECT_EQ(h.suggestedName, "QSL-cards-20050314.pdf");
    EXPECT_EQ(QDir(QString::fromStdString(h.folder.path().string())).entryList(QDir::Files).size(), 2)
        << "the log and the PDF, no temporary file";
    EXPECT_EQ(w->status(),
              QString::fromStdString("2 labels with 3 QSOs on 1 sheet written to " + displayPath(h.path("cards.pdf"))));

    QSizeF page;
    const std::vector<Word> words = wordsOf(pdf, &page);
    EXPECT_NEAR(page.width(), 595.28, 0.5);  // A4
    EXPECT_NEAR(page.height(), 841.89, 0.5);

    const SheetFormat& f = sheetFormat("a4-3x8");
    const LabelBoxes b = labelBoxes(f);
    struct Expected {
        QString text;
        int slot;
        BoxMm box;
    };
    // A table cell is where a column and a row meet: x and width come from the column, y from the
    // QSO's row.
    auto cell = [&](int row, int column) {
        BoxMm c = b.columns[static_cast<std::size_t>(column)];
        c.y = b.qsos[static_cast<std::size_t>(row)].y;
        return c;
    };
    const std::vector<Expected> expected = {
        {"To", 0, b.toRadio},          {"Radio", 0, b.toRadio}, {"DK1AA", 0, b.call},   {"04.01.2024", 0, cell(0, 0)},
        {"1000", 0, cell(0, 1)},       {"80m", 0, cell(0, 2)},  {"SSB", 0, cell(0, 3)}, {"TNX", 0, cell(0, 4)},
        {"05.01.2024", 0, cell(1, 0)}, {"20m", 0, cell(1, 2)},  {"FT8", 0, cell(1, 3)}, {"PSE", 0, cell(1, 4)},
        {"F5XY", 1, b.call},           {"40m", 1, cell(0, 2)},  {"CW", 1, cell(0, 3)},  {"DL0PEL", 0, b.foot},
        {"DL0PEL", 1, b.foot},         {"UTC", 1, b.heading},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.text.toStdString() + " on label " + std::to_string(e.slot));
        // One point of slack on each side allows for rounding between the layout and the PDF.
        const QRectF box = pointsOf(e.box, f.slot(e.slot)).adjusted(-1, -1, 1, 1);
        const bool found = std::any_of(words.begin(), words.end(), [&](const Word& word) {
            // The text alone isn't enough, since DL0PEL stands on both labels; page and place must
            // fit too.
            return word.page == 0 && word.text == e.text && box.contains(word.box.center());
        });
        EXPECT_TRUE(found);
    }
    // Nothing is drawn outside the two labels.
    const QRectF used = pointsOf(f.slot(0)).united(pointsOf(f.slot(1)));
    for (const Word& word : words) EXPECT_TRUE(used.contains(word.box.center())) << word.text.toStdString();
    // Answered No: the log is as it was.
    EXPECT_EQ(readFile(h.path("MixW2.log")), crlf(kLines));
}

// The page drawn: ink where the first label's call stands, none on the free labels.
TEST(LabelsWindow, PdfRenderedShowsTheLabelsOnly) {
    if (QStandardPaths::findExecutable("pdftoppm").isEmpty()) GTEST_SKIP() << "pdftoppm is not installed";
    LabelsHarness h;
    h.messages.answerYes = false;
    auto w = h.open();
    w->writePdf();
    const QString base = QString::fromStdString(h.path("page").string());
    // At 72 dpi one pixel is one point, so the boxes from pointsOf can be used on the image as
    // they are. With -singlefile the page number is left out of the name, which gives page.png.
    ASSERT_EQ(QProcess::execute("pdftoppm", {"-r", "72", "-png", "-singlefile",
                                             QString::fromStdString(h.path("cards.pdf").string()), base}),
              0);
    const QImage image(base + ".png");
    ASSERT_FALSE(image.isNull());
    const SheetFormat& f = sheetFormat("a4-3x8");
    auto inkIn = [&](const QRectF& r) {
        int dark = 0;
        // Rounds outwards to whole pixels and cuts at the image edge, so pixel() isn't asked for a
        // place outside.
        const QRect pixels = r.toAlignedRect() & image.rect();
        // QRect's bottom() and right() are the last pixels inside, hence <= here and in the inner
        // loop.
        for (int y = pixels.top(); y <= pixels.bottom(); ++y)
            for (int x = pixels.left(); x <= pixels.right(); ++x) dark += qGray(image.pixel(x, y)) < 128;
        return dark;
    };
    EXPECT_GT(inkIn(pointsOf(labelBoxes(f).call, f.slot(0))), 20);
    // Two labels are used, so slot 2 is the first free one and slot 23 the last of the 3 by 8
    // sheet.
    EXPECT_EQ(inkIn(pointsOf(f.slot(2))), 0);
    EXPECT_EQ(inkIn(pointsOf(f.slot(23))), 0);
}

// Printed on a printer that writes a PDF: the same labels, then the question and the save.
TEST(LabelsWindow, PrintedLabelsAreMarkedSentOnYes) {
    LabelsHarness h;
    auto w = h.open();
    const QString printed = QString::fromStdString(h.path("printed.pdf").string());
    // Stands in for the print dialog. The paper size must already be set when it is called;
    // returning true lets the printing go on, here into a PDF file.
    w->choosePrinter = [&](QPrinter& printer, QWidget*) {
        EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::A4);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
        return true;
    };
    w->print();
    ASSERT_TRUE(QFileInfo::exists(printed));
    if (havePoppler()) {
        const std::vector<Word> words = wordsOf(printed);
        EXPECT_TRUE(std::any_of(words.begin(), words.end(), [](const Word& x) { return x.text == "F5XY"; }));
    }
    ASSERT_EQ(h.messages.shown.size(), 1u);
    EXPECT_EQ(h.messages.shown[0].text.rfind("Mark these 2 QSOs as sent today?", 0), 0u);
    std::vector<std::string> after = kLines;
    // The empty sent field lies between the two semicolons; inserting after the first turns
    // ";;20240110" into ";20050314;20240110".
    after[0].insert(after[0].find(";;2024") + 1, "20050314");
    // Here the received date is empty too, so the sent field is the first gap in ";;;".
    after[2].insert(after[2].find(";;;") + 1, "20050314");
    EXPECT_EQ(readFile(h.path("MixW2.log")), crlf(after));
    EXPECT_EQ(w->status(), "2 labels with 3 QSOs on 1 sheet sent to the printer. 2 QSOs marked sent on 14.03.2005.");
    // The window's own copy of the line carries the stamp as well as the file.
    EXPECT_EQ(w->qsos()[2].second, after[2]);
}

// The inner block destroys the first window before the second opens, so the second can know the
// choices only from the settings. Both use one harness, because building another would clear them.
TEST(LabelsWindow, TheDateStyleAndSheetAreKeptInTheSettings) {
    LabelsHarness h;
    {
        auto w = h.open();
        auto* labels = w->findChild<QListWidget*>("LabelList");
        EXPECT_TRUE(labels->item(0)->text().contains("04.01.2024 1000 UTC 80m SSB TNX QSL"));
        w->findChild<QComboBox*>("LabelDates")->setCurrentIndex(1);
        w->findChild<QComboBox*>("LabelSheet")->setCurrentIndex(2);  // the list on A4
    }
    auto w = h.open();
    EXPECT_EQ(w->sheet().format->key, "list-a4");
    auto* labels = w->findChild<QListWidget*>("LabelList");
    // The list has one entry for each QSO, where labels put both DK1AA contacts together.
    ASSERT_EQ(labels->count(), 3);
    EXPECT_EQ(labels->item(0)->text(), "Line 1, page 1: DK1AA 2024-01-04 1000 UTC 80m SSB TNX QSL");
}

TEST(LabelsWindow, KeysReachEveryCommandAndEveryControlIsNamed) {
    LabelsHarness h;
    CardQsos many;
    // Thirty different calls need thirty labels; a sheet of 24 leaves six for a second page, which
    // the page keys need.
    for (int i = 0; i < 30; ++i)
        many.push_back({i + 1, "DL0PEL;S" + std::to_string(i) + ";202401041000;;;;3700000;;;SSB;"});
    ui::LabelsWindow w(h.ctx, many, [] {});
    int chosen = 0;
    w.chooseFile = [&](QWidget*, const QString&, const QString&, const QString&) {
        // Counts the calls, so each shortcut can be seen to reach the file dialog. The empty name
        // stands for a cancelled dialog and must end the command without a message.
        ++chosen;
        return QString();  // cancelled
    };
    w.show();
    w.activateWindow();
    // Shortcuts are matched only in the active window, so the keys have to wait for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    EXPECT_EQ(w.page(), 0);
    QTest::keyClick(&w, Qt::Key_PageDown);
    EXPECT_EQ(w.page(), 1);
    QTest::keyClick(&w, Qt::Key_PageUp);
    EXPECT_EQ(w.page(), 0);
    QTest::keyClick(&w, Qt::Key_W, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return chosen == 1; }, 2000));  // a mnemonic clicks a moment later
    QTest::keyClick(&w, Qt::Key_A, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return chosen == 2; }, 2000));
    EXPECT_TRUE(h.messages.shown.empty());
    // Each control a screen reader reaches says what it is.
    for (QWidget* c : w.findChildren<QWidget*>()) {
        // Passes over what can't take the focus or is hidden, and the inner parts of spin boxes
        // and combo boxes, whose parent is checked in their place.
        if (c->focusPolicy() == Qt::NoFocus || !c->isVisibleTo(&w) ||
            qobject_cast<QAbstractSpinBox*>(c->parentWidget()) || qobject_cast<QComboBox*>(c->parentWidget()))
            continue;
        const auto* button = qobject_cast<QAbstractButton*>(c);
        // A button may do without an accessible name when it has a caption, since that is read out
        // instead.
        EXPECT_TRUE(!c->accessibleName().isEmpty() || (button && !button->text().isEmpty()))
            << c->metaObject()->className() << " " << c->objectName().toStdString();
    }
}

}  // namespace
}  // namespace pelmar
