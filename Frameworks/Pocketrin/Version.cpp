/*
 * Splits a version text at its dots into numbers once, at construction, and compares two versions
 * part by part from the left; the first differing part decides.
 */
#include "Pocketrin/Version.h"

#include <QStringList>

#include <limits>

namespace {

uint64_t leadingNumber(const QString& part)
{
    uint64_t value = 0;
    // Trimming first lets " 4" read as 4; a sign is no digit, so "-3" reads as 0.
    for (const QChar c : part.trimmed()) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            break;
        }
        const uint64_t digit = uint64_t(c.unicode() - '0');
        // Saturate rather than wrap: a hostile text never compares lower than it reads.
        if (value > (std::numeric_limits<uint64_t>::max() - digit) / 10) {
            return std::numeric_limits<uint64_t>::max();
        }
        value = value * 10 + digit;
    }
    return value;
}

} // namespace

std::shared_ptr<Version> Version::createFromString(const QString& text)
{
    return std::make_shared<Version>(text);
}

Version::Version(const QString& text) : m_text(text)
{
    // Empty parts are kept, so "4..1" becomes 4, 0, 1 and later parts hold their place.
    for (const QString& part : text.split(QLatin1Char('.'))) {
        m_parts.append(leadingNumber(part));
    }
}

int Version::compare(const std::shared_ptr<Version>& other) const
{
    return compare(other ? *other : Version(QString()));
}

int Version::compare(const Version& other) const
{
    const qsizetype count = std::max(m_parts.size(), other.m_parts.size());
    for (qsizetype i = 0; i < count; ++i) {
        // Numbers are compared, not text: "4.10" is later than "4.9".
        const uint64_t mine = i < m_parts.size() ? m_parts.at(i) : 0;
        const uint64_t theirs = i < other.m_parts.size() ? other.m_parts.at(i) : 0;
        if (mine != theirs) {
            return mine > theirs ? 1 : -1;
        }
    }
    return 0;
}
