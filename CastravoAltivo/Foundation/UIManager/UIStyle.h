#pragma once

#include "Foundation/ThemeKit/ThemeColor.h"

#include <QString>
#include <QStringList>

#include <optional>

// The look of a slice-drawn button: slice names for normal, hover, pressed and disabled, and
// optionally a title, a tool tip and a title colour to give it.
class UIStyle {
public:
    // "normal,hover,pressed,disabled" (any count; pieces are trimmed when read, empty pieces
    // kept). A null text gives no style. Title and tool tip may be null (leave them).
    static std::optional<UIStyle> styleWithSlice(const QString& sliceText, const QString& stringValue = QString(),
                                                 const QString& toolTip = QString());
    static std::optional<UIStyle> styleWithSliceToolTip(const QString& sliceText, const QString& toolTip);
    static std::optional<UIStyle> styleWithSliceTextColor(const QString& sliceText, const ThemeColor& textColor);
    static UIStyle styleWithSliceArray(const QStringList& slices);
    static UIStyle styleWithSliceNames(std::initializer_list<QString> slices);

    QStringList sliceArray() const { return m_sliceArray; }
    QString stringValue() const { return m_stringValue; }
    QString toolTip() const { return m_toolTip; }
    ThemeColor textColor() const { return m_textColor; }
    int drawMode() const { return m_drawMode; }
    void setDrawMode(int mode) { m_drawMode = mode; }
    void setTextColor(const ThemeColor& color) { m_textColor = color; }

    // Empty array: a null normal name. Missing later pieces fall back to the normal name; a
    // present but empty piece stays empty.
    QString normalSlice() const;
    QString hoverSlice() const;
    QString downSlice() const;
    QString disableSlice() const;

private:
    QString pieceOrNormal(qsizetype index) const;

    QStringList m_sliceArray;
    QString m_stringValue;
    QString m_toolTip;
    ThemeColor m_textColor;
    int m_drawMode = 0;
};
