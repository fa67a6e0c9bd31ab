#pragma once

struct Notification;

// Told when a CustomLevelIndicator's integer value changes. GUI thread. The notification is
// handed over only, never posted: name "IntValueDidChangeNotification", object the indicator
// (a QObject*).
class CustomLevelIndicatorDelegate {
public:
    virtual ~CustomLevelIndicatorDelegate() = default;
    virtual void levelIndicatorIntValueDidChange(const Notification& /*notification*/) {}
};
