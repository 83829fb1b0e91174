#pragma once

#include "ui/DesignWindow.h"

class QStringListModel;

namespace pelmar {
struct Context;
}

namespace pelmar::ui {

// The backup list: the files of the backup folder as they were when the window opened.
// Every change of the selection shows where backups are deleted.
class BackupFilesWindow : public DesignWindow {
    Q_OBJECT
public:
    explicit BackupFilesWindow(Context& ctx);

private:
    Context& ctx_;
    QStringListModel* names_;
};

}  // namespace pelmar::ui
