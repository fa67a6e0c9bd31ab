/*
 * Stores a text with a map of attributes and reads them back as typed values. Adding an attribute
 * replaces one of the same name, and the typed readers fall back to a default when the attribute
 * is missing.
 */
#include "Foundation/Common/AttributedString.h"

#include <utility>

AttributedString::AttributedString(QString string, QVariantMap attributes)
    : m_string(std::move(string)), m_attributes(std::move(attributes))
{
}

void AttributedString::addAttribute(const QString& name, const QVariant& value)
{
    m_attributes.insert(name, value);
}

void AttributedString::removeAttribute(const QString& name)
{
    m_attributes.remove(name);
}

std::optional<QFont> AttributedString::font() const
{
    const QVariant value = m_attributes.value(kFontAttributeName);
    // The stored type must be exactly QFont; a font description kept as text is not converted and
    // counts as no font.
    if (value.typeId() != QMetaType::QFont) {
        return std::nullopt;
    }
    return value.value<QFont>();
}

std::optional<QColor> AttributedString::foregroundColor() const
{
    const QVariant value = m_attributes.value(kForegroundColorAttributeName);
    if (value.typeId() != QMetaType::QColor) {
        return std::nullopt;
    }
    return value.value<QColor>();
}

Qt::Alignment AttributedString::alignment() const
{
    const QVariant value = m_attributes.value(kParagraphStyleAttributeName);
    return value.isValid() ? Qt::Alignment(value.toInt()) : Qt::AlignLeft;
}

bool AttributedString::isUnderlined() const
{
    return m_attributes.value(kUnderlineStyleAttributeName).toInt() != 0;
}
