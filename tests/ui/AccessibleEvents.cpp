// Built into the test program as a static plugin, which Qt finds beside the platform.
#define QT_STATICPLUGIN

#include "AccessibleEvents.h"

#include <QAccessibleBridge>
#include <QAccessibleBridgePlugin>
#include <algorithm>

namespace pelmar::testing {

namespace {

std::vector<AccessibleEvent>* recording = nullptr;

QString textOf(QAccessibleEvent* event) {
    QAccessibleInterface* target = event->accessibleInterface();
    switch (event->type()) {
        case QAccessible::NameChanged: return target ? target->text(QAccessible::Name) : QString();
        case QAccessible::DescriptionChanged: return target ? target->text(QAccessible::Description) : QString();
        case QAccessible::ValueChanged: return static_cast<QAccessibleValueChangeEvent*>(event)->value().toString();
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
        case QAccessible::Announcement: return static_cast<QAccessibleAnnouncementEvent*>(event)->message();
#endif
        default: return {};
    }
}

class RecordingBridge : public QAccessibleBridge {
public:
    void setRootObject(QAccessibleInterface*) override {}
    void notifyAccessibilityUpdate(QAccessibleEvent* event) override {
        if (!recording) return;
        QAccessibleInterface* target = event->accessibleInterface();
        recording->push_back({event->type(), event->object() ? event->object()->objectName() : QString(),
                              target ? target->role() : QAccessible::NoRole, textOf(event)});
    }
};

}  // namespace

// Found by Qt's plugin loader among the program's static plugins.
class RecordingBridgePlugin : public QAccessibleBridgePlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QAccessibleBridgeFactoryInterface_iid FILE "AccessibleEvents.json")
public:
    // Qt never deletes the bridges it asks for: this one lives as long as the program.
    QAccessibleBridge* create(const QString&) override {
        static RecordingBridge bridge;
        return &bridge;
    }
};

AccessibleEvents::AccessibleEvents() { recording = &events_; }

AccessibleEvents::~AccessibleEvents() { recording = nullptr; }

std::vector<AccessibleEvent> AccessibleEvents::carrying(const QString& words) const {
    std::vector<AccessibleEvent> found;
    std::copy_if(events_.begin(), events_.end(), std::back_inserter(found),
                 [&](const AccessibleEvent& e) { return e.text == words; });
    return found;
}

}  // namespace pelmar::testing

Q_IMPORT_PLUGIN(RecordingBridgePlugin)

#include "AccessibleEvents.moc"
