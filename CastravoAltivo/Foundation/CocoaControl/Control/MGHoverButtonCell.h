#pragma once

#include "Foundation/ThemeKit/ThemeColor.h"

#include <QFont>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

class QWidget;

// 0: momentary; 1: stays pressed after a click until the owner unlocks it.
enum MGHoverButtonType { MGHoverButtonTypeMomentary = 0, MGHoverButtonTypeStayPressed = 1 };

// State and drawing of a hover button: one slice and one title colour per state (normal, hover,
// pressed, disabled), an optional fill, rounded border, icon and red dot. Coordinates are the
// button's own (top-left origin). GUI thread.
class MGHoverButtonCell {
public:
    virtual ~MGHoverButtonCell() = default;

    int drawMode() const { return m_drawMode; }
    void setDrawMode(int mode) { m_drawMode = mode; }
    QString imageName() const { return m_imageName; }
    void setImageName(const QString& name) { m_imageName = name; }
    QString normalSliceName() const { return m_normalSliceName; }
    void setNormalSliceName(const QString& name) { m_normalSliceName = name; }
    QString hoverSliceName() const { return m_hoverSliceName; }
    void setHoverSliceName(const QString& name) { m_hoverSliceName = name; }
    QString downSliceName() const { return m_downSliceName; }
    void setDownSliceName(const QString& name) { m_downSliceName = name; }
    QString disableSliceName() const { return m_disableSliceName; }
    void setDisableSliceName(const QString& name) { m_disableSliceName = name; }

    // Unset reads as the platform's control text colour (black).
    ThemeColor normalColor() const;
    bool hasNormalColor() const { return !m_normalColor.isNull(); }
    void setNormalColor(const ThemeColor& color) { m_normalColor = color; }
    // Unset hover, pressed and disabled colours mean the normal colour.
    ThemeColor overTextColor() const { return m_overTextColor; }
    void setOverTextColor(const ThemeColor& color) { m_overTextColor = color; }
    ThemeColor downTextColor() const { return m_downTextColor; }
    void setDownTextColor(const ThemeColor& color) { m_downTextColor = color; }
    ThemeColor disableColor() const { return m_disableColor; }
    void setDisableColor(const ThemeColor& color) { m_disableColor = color; }
    ThemeColor bgColor() const { return m_bgColor; }
    void setBgColor(const ThemeColor& color) { m_bgColor = color; }
    ThemeColor borderColor() const { return m_borderColor; }
    void setBorderColor(const ThemeColor& color) { m_borderColor = color; }

    bool mouseOver() const { return m_mouseOver; }
    void setMouseOver(bool over) { m_mouseOver = over; }
    bool mouseDown() const { return m_mouseDown; }
    void setMouseDown(bool down) { m_mouseDown = down; }
    int buttonType() const { return m_buttonType; }
    void setButtonType(int type) { m_buttonType = type; }
    bool lockButtonState() const { return m_lockButtonState; }
    void setLockButtonState(bool locked) { m_lockButtonState = locked; }
    bool drawRedOval() const { return m_drawRedOval; }
    void setDrawRedOval(bool draw) { m_drawRedOval = draw; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }

    std::optional<QRectF> textDrawRect() const { return m_textDrawRect; }
    void setTextDrawRect(const std::optional<QRectF>& rect) { m_textDrawRect = rect; }

    QString iconImageName() const { return m_iconImageName; }
    void setIconImageName(const QString& name) { m_iconImageName = name; }
    QString iconSliceName() const { return m_iconSliceName; }
    void setIconSliceName(const QString& name) { m_iconSliceName = name; }
    QString hoverIconSliceName() const { return m_hoverIconSliceName; }
    void setHoverIconSliceName(const QString& name) { m_hoverIconSliceName = name; }
    QString downIconSliceName() const { return m_downIconSliceName; }
    void setDownIconSliceName(const QString& name) { m_downIconSliceName = name; }
    uint iconTitleSpace() const { return m_iconTitleSpace; }
    void setIconTitleSpace(uint space) { m_iconTitleSpace = space; }
    QPointF iconOffset() const { return m_iconOffset; }
    void setIconOffset(const QPointF& offset) { m_iconOffset = offset; }
    // Never less than 0 when read.
    qreal iconPadding() const { return m_iconPadding < 0 ? 0 : m_iconPadding; }
    void setIconPadding(qreal padding) { m_iconPadding = padding; }

    // The colour the title is drawn in now; null means the control text colour.
    ThemeColor titleColor() const { return m_titleColor; }
    void changeTextColor(const ThemeColor& color) { m_titleColor = color; }

    // The slice of the current state, after giving the title that state's colour.
    QString currentSliceNameWithSetTextColor();
    virtual QString curIconImageName() const;

    // Icon width plus paddings and the offset's x, and the view's height; zero without an icon.
    QSizeF iconDrawSize(qreal viewHeight) const;

    void drawWithFrame(QPainter& painter, const QRectF& frame, const QString& title, const QFont& font);
    // Returns the rectangle the title was laid out in.
    QRectF drawTitle(QPainter& painter, const QString& title, const QFont& font, const QRectF& frame);

private:
    QString iconSheet() const { return m_iconImageName.isEmpty() ? m_imageName : m_iconImageName; }

    int m_drawMode = 0;
    QString m_imageName;
    QString m_normalSliceName;
    QString m_hoverSliceName;
    QString m_downSliceName;
    QString m_disableSliceName;
    ThemeColor m_normalColor;
    ThemeColor m_overTextColor;
    ThemeColor m_downTextColor;
    ThemeColor m_disableColor;
    ThemeColor m_bgColor;
    ThemeColor m_borderColor;
    ThemeColor m_titleColor;
    bool m_mouseOver = false;
    bool m_mouseDown = false;
    int m_buttonType = MGHoverButtonTypeMomentary;
    bool m_lockButtonState = false;
    bool m_drawRedOval = false;
    bool m_enabled = true;
    std::optional<QRectF> m_textDrawRect;
    QString m_iconImageName;
    QString m_iconSliceName;
    QString m_hoverIconSliceName;
    QString m_downIconSliceName;
    uint m_iconTitleSpace = 0;
    QPointF m_iconOffset;
    qreal m_iconPadding = 0;
};
