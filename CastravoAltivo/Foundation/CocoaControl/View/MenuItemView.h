#pragma once

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>

// One self-drawn menu-like row (the after-tasks menu): icon, title and a themed background for
// at rest, hovered or selected, and disabled. A press selects the row and sends its action; the
// owner deselects the other rows. Colours are read from the theme at every draw. GUI thread.
class MenuItemView : public QWidget {
    Q_OBJECT
public:
    using Action = std::function<void(MenuItemView* sender)>;

    explicit MenuItemView(QWidget* parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }
    QImage icon() const { return m_icon; }
    void setIcon(const QImage& icon) { m_icon = icon; }
    QImage alterIcon() const { return m_alterIcon; }
    void setAlterIcon(const QImage& icon) { m_alterIcon = icon; }
    // The colour of the last draw.
    QColor bgColor() const { return m_bgColor; }
    void setBgColor(const QColor& color) { m_bgColor = color; }
    bool isSelected() const { return m_selected; }
    void setIsSelected(bool selected) { m_selected = selected; }
    bool isEnable() const { return m_enable; }
    void setIsEnable(bool enable) { m_enable = enable; }
    bool isHovered() const { return m_hover; }
    QObject* target() const { return m_target; }
    // Not owned; an action whose target has gone away is not sent.
    void setTarget(QObject* target);
    void setSelector(Action action) { m_action = std::move(action); }
    int32_t tagValue() const { return m_tagValue; }
    void setTagValue(int32_t tag) { m_tagValue = tag; }

    void sendTargetAction();
    // The background colour and the icon of the present state.
    QColor currentBackgroundColor() const;
    QImage currentIcon() const;
    // Where the title goes (top-left coordinates of the row).
    QRectF titleRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString m_title;
    QImage m_icon;
    QImage m_alterIcon;
    QColor m_bgColor;
    bool m_selected = false;
    bool m_enable = true;
    bool m_hover = false;
    QPointer<QObject> m_target;
    bool m_hasTarget = false;
    Action m_action;
    int32_t m_tagValue = 0;
};
