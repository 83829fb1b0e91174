#include "ui/Announcer.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <mutex>

#include "ui/DesignWindow.h"

namespace pelmar::ui {

namespace {

class AnnouncerAccessible : public QAccessibleWidget {
public:
    explicit AnnouncerAccessible(Announcer* a) : QAccessibleWidget(a, QAccessible::Notification) {}
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return static_cast<const Announcer*>(widget())->words();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* pelmarAccessible(const QString&, QObject* object) {
    if (auto* announcer = qobject_cast<Announcer*>(object)) return new AnnouncerAccessible(announcer);
    // A window of fixed texts is read as a dialog: its title, then its text.
    if (auto* window = qobject_cast<DesignWindow*>(object)) return new QAccessibleWidget(window, QAccessible::Dialog);
    return nullptr;
}

}  // namespace

void useAccessibleRoles() {
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(pelmarAccessible); });
}

Announcer::Announcer(QWidget* parent, QWidget* mainBox) : QWidget(parent), mainBox_(mainBox) {
    useAccessibleRoles();
    setObjectName("announcer");
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(0, 0, 0, 0);
    hide();
}

void Announcer::speak(const QString& words) {
    words_ = words;
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    // The announcement alone: the same words as the focused box's new description would be
    // said a second time by a reader that speaks such changes.
    QAccessibleAnnouncementEvent event(this, words);
    QAccessible::updateAccessibility(&event);
#else
    // Kept on the main box for a reader that reads the box again. Not spoken from there: Qt
    // 6.4's bridge hands the object, not the text, with a changed description.
    if (mainBox_) mainBox_->setAccessibleDescription(words);
    hide();
    QAccessibleEvent named(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&named);
    show();
#ifdef Q_OS_WIN
    // UI Automation reads nothing into a notification that shows; a text value that changed
    // it raises as a notification event, which Narrator and NVDA speak.
    QAccessibleValueChangeEvent changed(this, words);
    QAccessible::updateAccessibility(&changed);
#endif
#endif
}

}  // namespace pelmar::ui
