#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// Attribute names of AttributedString, spelt as the platform's attribute keys.
inline const QString kFontAttributeName = QStringLiteral("NSFont");                     // QFont
inline const QString kForegroundColorAttributeName = QStringLiteral("NSColor");         // QColor
inline const QString kParagraphStyleAttributeName = QStringLiteral("NSParagraphStyle"); // Qt::Alignment as int
inline const QString kUnderlineStyleAttributeName = QStringLiteral("NSUnderline");      // int, 1 single

// A text with one set of attributes over its whole length: what the application's titles and
// labels are made of. Controls read the attributes when they draw.
class AttributedString {
public:
    AttributedString() = default;
    explicit AttributedString(QString string, QVariantMap attributes = {});

    const QString& string() const { return m_string; }
    const QVariantMap& attributes() const { return m_attributes; }
    qsizetype length() const { return m_string.size(); }
    bool isEmpty() const { return m_string.isEmpty(); }

    QVariant attribute(const QString& name) const { return m_attributes.value(name); }
    void addAttribute(const QString& name, const QVariant& value);
    void removeAttribute(const QString& name);

    std::optional<QFont> font() const;
    std::optional<QColor> foregroundColor() const;
    // Qt::AlignLeft when no paragraph style is set.
    Qt::Alignment alignment() const;
    bool isUnderlined() const;

    friend bool operator==(const AttributedString& a, const AttributedString& b)
    {
        return a.m_string == b.m_string && a.m_attributes == b.m_attributes;
    }

private:
    QString m_string;
    QVariantMap m_attributes;
};
