#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>

// One entry of a CMMenu: a title with a tag, a payload and an action sent to a target when the
// user picks it. Items are shared (a pull-down keeps its selected item after the item left the
// menu), so they are made and held as std::shared_ptr. GUI thread.
class CMMenuItem {
public:
    using Action = std::function<void(CMMenuItem* sender)>;

    // Button-like states of `state`.
    enum State { OffState = 0, OnState = 1, MixedState = -1 };

    static std::shared_ptr<CMMenuItem> menuItemWithTitle(const QString& title, Action action = {},
                                                         const QString& keyEquivalent = {});
    static std::shared_ptr<CMMenuItem> separatorItem();

    CMMenuItem() = default;
    CMMenuItem(const CMMenuItem&) = delete;
    CMMenuItem& operator=(const CMMenuItem&) = delete;

    QString title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }
    QString keyEquivalent() const { return m_keyEquivalent; }
    void setKeyEquivalent(const QString& key) { m_keyEquivalent = key; }
    int64_t tag() const { return m_tag; }
    void setTag(int64_t tag) { m_tag = tag; }
    QVariant representedObject() const { return m_representedObject; }
    void setRepresentedObject(const QVariant& object) { m_representedObject = object; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    int state() const { return m_state; }
    void setState(int state) { m_state = state; }
    bool isSeparatorItem() const { return m_separator; }
    QImage image() const { return m_image; }
    void setImage(const QImage& image) { m_image = image; }

    // Not owned. An action whose target was set and has gone away is not sent.
    QObject* target() const { return m_target; }
    void setTarget(QObject* target);
    const Action& action() const { return m_action; }
    void setAction(Action action) { m_action = std::move(action); }

    // Sends the action (with this item as the sender) when there is one and its target, if any,
    // is alive. Answers whether it was sent.
    bool performAction();

private:
    QString m_title;
    QString m_keyEquivalent;
    int64_t m_tag = 0;
    QVariant m_representedObject;
    bool m_enabled = true;
    int m_state = OffState;
    bool m_separator = false;
    QImage m_image;
    bool m_hasTarget = false;
    QPointer<QObject> m_target;
    Action m_action;
};
