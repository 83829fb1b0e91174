/*
 * Runs the redraw hook, if set, then blocks in a modal Qt box until the user dismisses it.
 */
#include "ui/QtMessageBoxes.h"

#include <QApplication>
#include <QMessageBox>

#include "ui/ShownText.h"

namespace pelmar::ui {

namespace {

// Messages are made of file paths and the system's reasons.
QString fromModel(std::string_view text) { return shownText(text, TextSource::FileSystem); }

}  // namespace

QWidget* QtMessageBoxes::owner() const { return parent ? parent : QApplication::activeWindow(); }

void QtMessageBoxes::information(std::string_view text, std::string_view title) {
    if (beforeShow) beforeShow();
    QMessageBox box(QMessageBox::Information, fromModel(title), fromModel(text), QMessageBox::Ok, owner());
    // Left to detect the format itself, Qt could take a path or reason containing tags for rich
    // text.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool QtMessageBoxes::askYesNo(std::string_view text, std::string_view title) {
    if (beforeShow) beforeShow();
    QMessageBox box(QMessageBox::NoIcon, fromModel(title), fromModel(text), QMessageBox::Yes | QMessageBox::No,
                    owner());
    box.setTextFormat(Qt::PlainText);
    // Escape and closing the box also yield No, its only button with a rejecting role.
    return box.exec() != QMessageBox::No;
}

}  // namespace pelmar::ui
