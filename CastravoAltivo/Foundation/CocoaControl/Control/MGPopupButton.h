#pragma once

#include "Foundation/ThemeKit/ThemeColor.h"

#include <QAbstractButton>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QVariant>

#include <functional>

// The themed split button of the pages ("Add Files", "Paste URL"): a release on the main area
// sends the button's action, a release on the 30-point arrow strip at the right edge sends the
// pop-up action; the look is three background parts per state, an icon and the title. The
// decision is made on release; a release outside the bounds sends nothing. GUI thread.
class MGPopupButton : public QAbstractButton {
    Q_OBJECT
public:
    using Action = std::function<void(MGPopupButton* sender)>;
    enum class ClickPart { Outside, Main, Arrow };
    static constexpr qreal kArrowWidth = 30;

    explicit MGPopupButton(QWidget* parent = nullptr);

    // Where a release at `point` (the button's own coordinates) lands.
    static ClickPart clickPartAt(const QSizeF& bounds, const QPointF& point);

    // Reloads the background parts (the right part holds the arrow, or only its last 4 points
    // without it) and the icon names.
    void initDefaultImages(bool showArrow, bool showIcon);
    void changeShowArrow(bool showArrow) { changeShowArrow(showArrow, true); }
    void changeShowArrow(bool showArrow, bool showIcon);

    // The main action goes to the target; the arrow strip sends the pop-up action only while the
    // button has a target, and otherwise the main action. Neither target is owned.
    QObject* target() const { return m_target; }
    void setTarget(QObject* target) { m_target = target; }
    void setAction(Action action) { m_action = std::move(action); }
    QObject* popTarget() const { return m_popTarget; }
    void setPopTarget(QObject* target) { m_popTarget = target; }
    void setPopupAction(Action action) { m_popupAction = std::move(action); }
    QVariant popupMenu() const { return m_popupMenu; }
    void setPopupMenu(const QVariant& menu) { m_popupMenu = menu; }

    void setIconImageName(const QString& name) { m_iconImageName = name; }
    void setNormalIconName(const QString& name) { m_normalIconName = name; }
    void setHighlightIconName(const QString& name) { m_highlightIconName = name; }
    void setDownIconName(const QString& name) { m_downIconName = name; }
    QList<QImage> bgImages() const { return m_bgImages; }
    // Recolours the title when a colour is given and the title is not empty.
    void changeTextColor(const ThemeColor& color);
    ThemeColor titleColor() const { return m_titleColor; }

    bool isHighlighted() const { return m_highlight; }
    bool isPressed() const { return m_pressed; }
    // For showing a state without the pointer (the control gallery).
    void setLookState(bool highlight, bool pressed);

    QImage currentIconImage() const;
    // Left, middle and right; empty while fewer than three parts are loaded.
    QList<QImage> currentBgImage() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void sendMainAction();

    QPointer<QObject> m_target;
    Action m_action;
    QPointer<QObject> m_popTarget;
    Action m_popupAction;
    QVariant m_popupMenu;
    bool m_highlight = false;
    bool m_pressed = false;
    QString m_iconImageName;
    QString m_normalIconName;
    QString m_highlightIconName;
    QString m_downIconName;
    QList<QImage> m_bgImages;
    ThemeColor m_titleColor;
};
