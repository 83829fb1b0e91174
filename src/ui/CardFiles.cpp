/*
 * Asks where to save, then exports the current log to that file as ADIF and announces the result.
 * The chooser is passed in as a function, so writeLogAdif also runs without a dialog;
 * chooseSaveFile is a chooser that shows one. An empty path ends the job at once, and mayWriteTo
 * must agree before the progress window opens and the export starts.
 */
#include "ui/CardFiles.h"

#include <QFileDialog>
#include <QFileInfo>

#include "commands/Cards.h"
#include "commands/Events.h"
#include "core/Context.h"
#include "platform/Cp1252.h"
#include "ui/ProgressWindow.h"
#include "ui/ShownText.h"

namespace pelmar::ui {

QString chooseSaveFile(QWidget* parent, const QString& caption, const QString& suggested, const QString& filter) {
    QFileDialog dialog(parent, caption, suggested, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // A name typed without a suffix takes the suggestion's: "june" becomes "june.adi".
    dialog.setDefaultSuffix(QFileInfo(suggested).suffix());
    // Qt's own dialog, as for the log's folder: the same under Wine as on Linux.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.selectFile(suggested);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first();
}

void writeLogAdif(Context& ctx, QWidget* parent, const FileChooser& choose) {
    const QString log = shownPath(ctx.logPath());
    // Just the last suffix is replaced: "a.b.log" suggests "a.b.adi" in the same folder.
    const QString suggested = QFileInfo(log).dir().filePath(QFileInfo(log).completeBaseName() + ".adi");
    const QString path = choose(parent, "Export the log as ADIF", suggested, "ADIF files (*.adi)");
    if (path.isEmpty()) return;
    handleEvent(ctx, [&] {
        const std::filesystem::path target(path.toStdU16String());
        if (!mayWriteTo(ctx, target)) return;
        ProgressWindow progress(parent, "Writing the log as ADIF\u2026");
        const CardsReport report = exportLogAdif(ctx, target, progress.progress());
        if (report.done) ctx.win.announcement.say(utf8ToCp1252(report.spoken));
    });
}

}  // namespace pelmar::ui
