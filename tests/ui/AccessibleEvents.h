#pragma once

#include <QAccessible>
#include <QString>
#include <vector>

namespace pelmar::testing {

// An accessibility event as the platform's bridge receives it, with the text it carries.
struct AccessibleEvent {
    QAccessible::Event type;
    QString object;  // the object's name
    QAccessible::Role role;
    QString text;  // the new name, description, value or announced words
};

// Records the accessibility events that Qt hands to the platform's bridges while it lives.
// The off-screen platform has no bridge of its own: the tests add one.
class AccessibleEvents {
public:
    AccessibleEvents();
    ~AccessibleEvents();
    AccessibleEvents(const AccessibleEvents&) = delete;
    AccessibleEvents& operator=(const AccessibleEvents&) = delete;

    // The events that carried these words, in order.
    std::vector<AccessibleEvent> carrying(const QString& words) const;

private:
    std::vector<AccessibleEvent> events_;
};

}  // namespace pelmar::testing
