#pragma once

#include "Foundation/ThemeKit/ThemeColor.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QString>

// Presets of `iconStyle`; values above 5 behave as 0.
enum MGPullDownIconStyle {
    MGPullDownIconStyleCustom = 0,
    MGPullDownIconStyleDevice1 = 1,
    MGPullDownIconStyleDevice2 = 2,
    MGPullDownIconStyleDevice3 = 3,
    MGPullDownIconStyleMain = 4,
    MGPullDownIconStyleRecorder = 5,
};

// Components of frameForComponents.
enum MGPullDownComponent { MGPullDownComponentIcon = 0, MGPullDownComponentArrow = 1, MGPullDownComponentTitle = 2 };

// State and drawing of a pull-down button: background, icon and arrow slices per state from one
// sheet, and a title colour per state. The getters answer for the preset (`iconStyle`); the value
// stored under the same name is used where the preset gives none. Colours resolve at every read.
// Coordinates are the button's own (top-left). GUI thread.
class MGPullDownButtonCell {
public:
    int drawMode() const;
    void setDrawMode(int mode) { m_drawMode = mode; }
    QString imageName() const;
    void setImageName(const QString& name) { m_imageName = name; }
    QString normalIconSliceName() const;
    void setNormalIconSliceName(const QString& name) { m_normalIconSliceName = name; }
    QString hoveredIconSliceName() const;
    void setHoveredIconSliceName(const QString& name) { m_hoveredIconSliceName = name; }
    QString highlightIconSliceName() const;
    void setHighlightIconSliceName(const QString& name) { m_highlightIconSliceName = name; }
    QString disabledIconSliceName() const { return m_disabledIconSliceName; }
    void setDisabledIconSliceName(const QString& name) { m_disabledIconSliceName = name; }
    QString normalArrowSliceName() const;
    void setNormalArrowSliceName(const QString& name) { m_normalArrowSliceName = name; }
    QString hoveredArrowSliceName() const;
    void setHoveredArrowSliceName(const QString& name) { m_hoveredArrowSliceName = name; }
    QString highlightArrowSliceName() const;
    void setHighlightArrowSliceName(const QString& name) { m_highlightArrowSliceName = name; }
    QString disabledArrowSliceName() const;
    void setDisabledArrowSliceName(const QString& name) { m_disabledArrowSliceName = name; }
    QString normalBGImageSliceName() const;
    void setNormalBGImageSliceName(const QString& name) { m_normalBGImageSliceName = name; }
    QString hoveredBGImageSliceName() const;
    void setHoveredBGImageSliceName(const QString& name) { m_hoveredBGImageSliceName = name; }
    QString highlightBGImageSliceName() const;
    void setHighlightBGImageSliceName(const QString& name) { m_highlightBGImageSliceName = name; }
    QString disabledBGImageSliceName() const;
    void setDisabledBGImageSliceName(const QString& name) { m_disabledBGImageSliceName = name; }
    int iconStyle() const { return m_iconStyle; }
    void setIconStyle(int style) { m_iconStyle = style; }
    void setIconStyleLink(int style) { setIconStyle(style); }
    ThemeColor titleColor() const;
    void setTitleColor(const ThemeColor& color) { m_titleColor = color; }
    ThemeColor highlightTitleColor() const;
    void setHighlightTitleColor(const ThemeColor& color) { m_highlightTitleColor = color; }
    ThemeColor disabledTitleColor() const;
    void setDisabledTitleColor(const ThemeColor& color) { m_disabledTitleColor = color; }
    bool isHovered() const { return m_hovered; }
    void setHovered(bool hovered) { m_hovered = hovered; }
    bool showArrow() const { return m_showArrow; }
    void setShowArrow(bool show) { m_showArrow = show; }
    bool iconOnly() const { return m_iconOnly; }
    void setIconOnly(bool iconOnly) { m_iconOnly = iconOnly; }

    // Mirrors of the button's state, set by the button before it draws.
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted) { m_highlighted = highlighted; }

    // The pieces of the present state (disabled, then pressed, then hovered, then at rest).
    QImage currentIconImage() const;
    QImage currentArrowImage() const;
    QString currentBackgroundSliceName() const;
    // The title colour of the state, or the theme's text field colour when that is unset.
    QColor currentTitleColor() const;

    QRectF frameForComponents(int component, const QRectF& cellFrame) const;

    void drawWithFrame(QPainter& painter, const QRectF& frame, const QString& title, const QFont& font) const;
    void drawBackgroundWithSliceName(QPainter& painter, const QString& slice, const QString& sheet,
                                     const QRectF& frame) const;

private:
    int m_drawMode = 1;
    QString m_imageName;
    QString m_normalIconSliceName;
    QString m_hoveredIconSliceName;
    QString m_highlightIconSliceName;
    QString m_disabledIconSliceName;
    QString m_normalArrowSliceName;
    QString m_hoveredArrowSliceName;
    QString m_highlightArrowSliceName;
    QString m_disabledArrowSliceName;
    QString m_normalBGImageSliceName;
    QString m_hoveredBGImageSliceName;
    QString m_highlightBGImageSliceName;
    QString m_disabledBGImageSliceName;
    int m_iconStyle = MGPullDownIconStyleMain;
    ThemeColor m_titleColor;
    ThemeColor m_highlightTitleColor;
    ThemeColor m_disabledTitleColor;
    bool m_hovered = false;
    bool m_showArrow = true;
    bool m_iconOnly = false;
    bool m_enabled = true;
    bool m_highlighted = false;
};
