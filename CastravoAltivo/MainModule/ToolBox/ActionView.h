#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

// A view that sends an action to a target when a mouse button is released inside it. Its enabled
// state is the widget's: disabled, it sends nothing and draws at 0.9 opacity. It paints itself
// white; subclasses draw over it. GUI thread.
class ActionView : public QWidget {
    Q_OBJECT
public:
    using Action = std::function<void(QObject* sender)>;

    explicit ActionView(QWidget* parent = nullptr);

    // Not owned; the action is sent only while the target lives.
    QObject* target() const { return m_target; }
    void setTarget(QObject* target) { m_target = target; }
    const Action& clickAction() const { return m_clickAction; }
    void setClickAction(Action action) { m_clickAction = std::move(action); }
    void setIsEnabled(bool enabled) { setEnabled(enabled); }

protected:
    // Sends the action with this view as sender when target and action are set.
    void sendAction();
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<QObject> m_target;
    Action m_clickAction;
};
