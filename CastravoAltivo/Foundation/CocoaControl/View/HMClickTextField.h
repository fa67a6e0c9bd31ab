#pragma once

#include <QLabel>
#include <QPointer>

#include <functional>

// A label that sends its action to its target on a single click. Double clicks do nothing; with
// clicks off the label's normal handling runs. GUI thread.
class HMClickTextField : public QLabel {
    Q_OBJECT
public:
    using Action = std::function<void(QObject* sender)>;

    // Clicks on, as the interface files set it up.
    explicit HMClickTextField(QWidget* parent = nullptr);

    // The target is not owned; the action runs only while it lives.
    void setClickTarget(QObject* target, Action action);
    bool enableClick() const { return m_enableClick; }
    void setEnableClick(bool enable) { m_enableClick = enable; }
    // A null text is stored as "".
    void setStringValue(const QString& value);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool m_enableClick = true;
    QPointer<QObject> m_target;
    Action m_action;
};
