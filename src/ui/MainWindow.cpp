#include "ui/MainWindow.h"

#include <QLabel>
#include <QListView>
#include <QVBoxLayout>

#include "core/Context.h"
#include "platform/Cp1252.h"
#include "ui/ListBoxModel.h"

namespace pelmar::ui {

namespace {

QString fromModel(std::string_view text) { return QString::fromStdString(cp1252ToUtf8(text)); }

}  // namespace

MainWindow::MainWindow(Context& ctx, QWidget* parent) : QWidget(parent), ctx_(ctx) {
    auto* layout = new QVBoxLayout(this);
    dispFilename_ = new QLabel(this);
    loginfo_ = new QLabel(this);
    callsModel_ = new ListBoxModel(ctx.win.callslist, this);
    callslist_ = new QListView(this);
    callslist_->setUniformItemSizes(true);
    callslist_->setModel(callsModel_);
    for (QLabel* l : {dispFilename_, loginfo_}) l->setTextFormat(Qt::PlainText);
    layout->addWidget(dispFilename_);
    layout->addWidget(loginfo_);
    layout->addWidget(callslist_);
    refresh();
}

void MainWindow::refresh() {
    setWindowTitle(fromModel(ctx_.win.caption));
    dispFilename_->setText(fromModel(ctx_.win.DispFilename.caption));
    loginfo_->setText(fromModel(ctx_.win.loginfo.caption));
    callsModel_->sync();
}

}  // namespace pelmar::ui
