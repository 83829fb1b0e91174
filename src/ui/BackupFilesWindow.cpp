#include "ui/BackupFilesWindow.h"

#include <QLabel>
#include <QListView>
#include <QStringListModel>

#include "commands/BackupList.h"
#include "commands/Events.h"
#include "ui/ShownText.h"

namespace pelmar::ui {

BackupFilesWindow::BackupFilesWindow(Context& ctx) : DesignWindow(backupFilesDesign(), false), ctx_(ctx) {
    QStringList names;
    // The names are the file system's own, so they are decoded as the file system writes them.
    for (const std::string& name : loadBackupFiles(ctx_)) names << shownLine(name, TextSource::FileSystem);
    names_ = new QStringListModel(names, this);
    auto* list = static_cast<QListView*>(control("BackupDir"));
    list->setModel(names_);
    // The heading names the parts of the names below it.
    static_cast<QLabel*>(control("Label1"))->setBuddy(list);
    // The selection, not the current row: a list that takes the focus gets a current row
    // without anything being selected.
    connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this, list](const QItemSelection&, const QItemSelection&) {
                if (list->selectionModel()->hasSelection()) handleEvent(ctx_, [this] { BackupDir_Click(ctx_); });
            });
    list->setFocus();
}

}  // namespace pelmar::ui
