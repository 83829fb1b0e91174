#include "ui/ProgressWindow.h"

namespace pelmar::ui {

namespace {

constexpr int kSteps = 1000;

}  // namespace

ProgressWindow::ProgressWindow(QWidget* parent, const QString& what) : QProgressDialog(parent) {
    setObjectName("Progress");
    setWindowTitle("Pelmar");
    setLabelText(what);
    setAccessibleName(what);
    setWindowModality(Qt::WindowModal);
    setMinimumDuration(500);
    setRange(0, kSteps);
    setValue(0);
}

WorkProgress ProgressWindow::progress() {
    return [this](std::uint64_t done, std::uint64_t whole) {
        // Painting a modal progress dialog's value runs the event loop: Cancel is seen here.
        setValue(whole == 0 ? 0 : static_cast<int>(std::min<std::uint64_t>(done, whole) * kSteps / whole));
        return !wasCanceled();
    };
}

}  // namespace pelmar::ui
