/*
 * Turns comma-separated slice names into a button style and reads them back by state. The
 * factories store the pieces untrimmed by position; the getters trim them and choose the fallback
 * at reading time.
 */
#include "Foundation/UIManager/UIStyle.h"

#include "Foundation/CocoaAdditions/StringEnhance.h"

std::optional<UIStyle> UIStyle::styleWithSlice(const QString& sliceText, const QString& stringValue,
                                               const QString& toolTip)
{
    // Only a null text is refused. An empty one still gives a style, with a single empty name.
    if (sliceText.isNull()) {
        return std::nullopt;
    }
    UIStyle style;
    style.m_sliceArray = StringEnhance::trim(sliceText).split(QLatin1Char(','));
    style.m_stringValue = stringValue;
    style.m_toolTip = toolTip;
    return style;
}

std::optional<UIStyle> UIStyle::styleWithSliceToolTip(const QString& sliceText, const QString& toolTip)
{
    return styleWithSlice(sliceText, QString(), toolTip);
}

std::optional<UIStyle> UIStyle::styleWithSliceTextColor(const QString& sliceText, const ThemeColor& textColor)
{
    auto style = styleWithSlice(sliceText);
    if (style) {
        style->m_textColor = textColor;
    }
    return style;
}

UIStyle UIStyle::styleWithSliceArray(const QStringList& slices)
{
    UIStyle style;
    style.m_sliceArray = slices;
    return style;
}

UIStyle UIStyle::styleWithSliceNames(std::initializer_list<QString> slices)
{
    return styleWithSliceArray(QStringList(slices));
}

QString UIStyle::normalSlice() const
{
    return m_sliceArray.isEmpty() ? QString() : StringEnhance::trim(m_sliceArray.first());
}

QString UIStyle::pieceOrNormal(qsizetype index) const
{
    // The fallback depends on the piece being absent, not empty. With "a, b" hover gives "b" and
    // pressed gives "a"; with "a,,c" hover stays empty.
    return index < m_sliceArray.size() ? StringEnhance::trim(m_sliceArray.at(index)) : normalSlice();
}

QString UIStyle::hoverSlice() const
{
    return pieceOrNormal(1);
}

QString UIStyle::downSlice() const
{
    return pieceOrNormal(2);
}

QString UIStyle::disableSlice() const
{
    return pieceOrNormal(3);
}
