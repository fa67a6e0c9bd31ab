/*
 * Stateless helpers on QString: four-character codes, trimming, splitting, comparing, joining
 * paths and finding dates. They return new values and leave their arguments unchanged. Several
 * treat a null string differently from an empty one, or an empty search string as no match, so
 * callers should not swap them for the plain QString calls. The largest, dateValue, runs several
 * patterns, turns matches into dates through the small readers above it and keeps the last one in
 * the text.
 */
#include "Foundation/CocoaAdditions/StringEnhance.h"

#include "Basterra/IM_Logger.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>
#include <vector>

namespace StringEnhance {

QString stringWithFourCharCode(uint32_t code)
{
    QString text;
    // Takes the highest byte first and maps each to one Latin-1 character, so the result has four
    // characters even when some bytes are zero.
    for (int shift = 24; shift >= 0; shift -= 8) {
        text.append(QChar::fromLatin1(static_cast<char>((code >> shift) & 0xFF)));
    }
    return text;
}

uint32_t fourCharCode(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    uint32_t code = 0;
    for (qsizetype i = 0; i < 4; ++i) {
        // Missing bytes are filled with zero and bytes after the fourth are ignored: "ab" gives
        // 0x61620000.
        const uint32_t byte = i < utf8.size() ? static_cast<unsigned char>(utf8.at(i)) : 0;
        code = (code << 8) | byte;
    }
    return code;
}

QString trim(const QString& text)
{
    return text.trimmed();
}

QString trimStart(const QString& text, const QString& prefix)
{
    // Removes the prefix once at most: "aab" without "a" is "ab".
    if (prefix.isEmpty() || !text.startsWith(prefix)) {
        return text;
    }
    return text.mid(prefix.size());
}

QString trimEnd(const QString& text, const QString& suffix)
{
    if (suffix.isEmpty() || !text.endsWith(suffix)) {
        return text;
    }
    return text.left(text.size() - suffix.size());
}

QString trimQuotedString(const QString& text)
{
    QString out = text;
    // Removes each double quote, inner ones too, not just an enclosing pair.
    return out.remove(QLatin1Char('"'));
}

QString split(const QString& text, const QString& start, const QString& end)
{
    if (start.isEmpty() || end.isEmpty()) {
        return text;
    }
    const qsizetype from = text.indexOf(start);
    if (from < 0) {
        return text;
    }
    // The search for `end` starts after `start`, so both may be the same string. For "a[b]c" with
    // "[" and "]", `inner` is 2 and `to` is 3, giving "b". If either marker is missing the whole
    // text comes back.
    const qsizetype inner = from + start.size();
    const qsizetype to = text.indexOf(end, inner);
    if (to < 0) {
        return text;
    }
    return text.mid(inner, to - inner);
}

QStringList split(const QString& text, const QString& separator)
{
    if (separator.isEmpty()) {
        return {text};
    }
    return text.split(separator);
}

bool isMatch(const QString& text, const QString& pattern)
{
    // A null pattern matches nothing, while an empty one goes on and matches empty text.
    if (pattern.isNull()) {
        return false;
    }
    // Anchored at both ends, so the whole text must match: "b+" accepts "bbb" but not "abbb".
    const QRegularExpression expression(QRegularExpression::anchoredPattern(pattern));
    if (!expression.isValid()) {
        IM_Logger::share().logError("isMatch: the pattern \"%s\" is not a valid regular expression: %s",
                                    qUtf8Printable(pattern), qUtf8Printable(expression.errorString()));
        return false;
    }
    return expression.match(text).hasMatch();
}

QString stringReverse(const QString& text)
{
    QString out;
    out.reserve(text.size());
    qsizetype i = text.size();
    while (i > 0) {
        --i;
        // A surrogate pair is copied in its original order, since reversing its halves would
        // destroy the character.
        if (i > 0 && text.at(i).isLowSurrogate() && text.at(i - 1).isHighSurrogate()) {
            out.append(text.at(i - 1));
            out.append(text.at(i));
            --i;
        } else {
            out.append(text.at(i));
        }
    }
    return out;
}

bool isNullOrEmpty(const QString& text)
{
    return text.isEmpty();
}

bool contains(const QString& text, const QString& other)
{
    // An empty search string counts as not contained, unlike in QString::contains.
    return !other.isEmpty() && text.contains(other);
}

bool isOSOfLionLater()
{
    return true;
}

namespace {

struct DateCandidate {
    qsizetype start = 0;
    qsizetype length = 0;
    QDateTime value;
};

// Has exactly one capturing group; the inner groups do not capture. The readers in dateValue
// address day, month and year by group number, so another capturing group here would shift them.
const QString kMonthPattern =
    QStringLiteral("(jan(?:uary)?|feb(?:ruary)?|mar(?:ch)?|apr(?:il)?|may|june?|july?|"
                   "aug(?:ust)?|sep(?:t(?:ember)?)?|oct(?:ober)?|nov(?:ember)?|dec(?:ember)?)");

int monthNumber(const QString& name)
{
    static const QStringList prefixes{QStringLiteral("jan"), QStringLiteral("feb"), QStringLiteral("mar"),
                                      QStringLiteral("apr"), QStringLiteral("may"), QStringLiteral("jun"),
                                      QStringLiteral("jul"), QStringLiteral("aug"), QStringLiteral("sep"),
                                      QStringLiteral("oct"), QStringLiteral("nov"), QStringLiteral("dec")};
    // Three letters identify the month: "Sept" becomes "sep", index 8, month 9. An unknown name
    // gives 0, which QDate rejects.
    return int(prefixes.indexOf(name.left(3).toLower())) + 1;
}

// A date alone stands for noon local time.
QDateTime atNoon(int year, int month, int day)
{
    const QDate date(year, month, day);
    return date.isValid() ? QDateTime(date, QTime(12, 0), Qt::LocalTime) : QDateTime();
}

QDateTime isoValue(const QRegularExpressionMatch& m)
{
    const int year = m.captured(1).toInt();
    const int month = m.captured(2).toInt();
    const int day = m.captured(3).toInt();
    if (!m.hasCaptured(4)) {
        return atNoon(year, month, day);
    }
    const QDate date(year, month, day);
    // The fraction is cut or padded to three digits: ".5" becomes "500", or 500 ms, and ".123456"
    // becomes 123 ms.
    const int msec = m.hasCaptured(7) ? m.captured(7).left(3).leftJustified(3, QLatin1Char('0')).toInt() : 0;
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.hasCaptured(6) ? m.captured(6).toInt() : 0, msec);
    if (!date.isValid()) {
        return {};
    }
    if (!time.isValid()) {
        // An impossible time after a real date still leaves the date.
        return atNoon(year, month, day);
    }
    const QString zone = m.captured(8);
    if (zone.isEmpty()) {
        return QDateTime(date, time, Qt::LocalTime);
    }
    if (zone.compare(QLatin1String("Z"), Qt::CaseInsensitive) == 0) {
        return QDateTime(date, time, QTimeZone::utc());
    }
    // Brings "+05:30", "+0530" and "+05" to plain digits; with two digits the minutes are 0.
    QString digits = zone.mid(1);
    digits.remove(QLatin1Char(':'));
    const int hours = digits.left(2).toInt();
    const int minutes = digits.size() >= 4 ? digits.mid(2, 2).toInt() : 0;
    // An offset out of range discards the whole match, whereas an impossible time still leaves the
    // date.
    if (hours > 14 || minutes > 59) {
        return {};
    }
    const int sign = zone.startsWith(QLatin1Char('-')) ? -1 : 1;
    // The sign covers hours and minutes together: "-05:30" is -(18000 + 1800) = -19800 seconds.
    return QDateTime(date, time, QTimeZone(sign * (hours * 3600 + minutes * 60)));
}

} // namespace

QDateTime dateValue(const QString& text)
{
    using Reader = QDateTime (*)(const QRegularExpressionMatch&);
    struct Form {
        QRegularExpression expression;
        Reader read;
    };
    static const QRegularExpression::PatternOptions options = QRegularExpression::CaseInsensitiveOption;
    // Built once, on the first call. Each pattern is paired with a reader that knows its group
    // order, so the two must change together.
    static const std::vector<Form> forms{
        {QRegularExpression(QStringLiteral("\\b(\\d{4})-(\\d{2})-(\\d{2})"
                                           "(?:[T ](\\d{2}):(\\d{2})(?::(\\d{2})(?:[.,](\\d{1,9}))?)?"
                                           "(Z|[+-]\\d{2}(?::?\\d{2})?)?)?\\b"),
                            options),
         isoValue},
        {QRegularExpression(QStringLiteral("\\b(\\d{4})/(\\d{1,2})/(\\d{1,2})\\b"), options),
         [](const QRegularExpressionMatch& m) {
             return atNoon(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
         }},
        {QRegularExpression(QStringLiteral("\\b(\\d{1,2})/(\\d{1,2})/(\\d{4})\\b"), options),
         [](const QRegularExpressionMatch& m) {
             // With the year last, the month comes first: "3/4/2023" is 4 March.
             return atNoon(m.captured(3).toInt(), m.captured(1).toInt(), m.captured(2).toInt());
         }},
        {QRegularExpression(
             QStringLiteral("\\b%1\\.?\\s+(\\d{1,2})(?:st|nd|rd|th)?,?\\s+(\\d{4})\\b").arg(kMonthPattern), options),
         [](const QRegularExpressionMatch& m) {
             return atNoon(m.captured(3).toInt(), monthNumber(m.captured(1)), m.captured(2).toInt());
         }},
        {QRegularExpression(
             QStringLiteral("\\b(\\d{1,2})(?:st|nd|rd|th)?\\s+%1\\.?,?\\s+(\\d{4})\\b").arg(kMonthPattern), options),
         [](const QRegularExpressionMatch& m) {
             return atNoon(m.captured(3).toInt(), monthNumber(m.captured(2)), m.captured(1).toInt());
         }},
    };

    std::vector<DateCandidate> candidates;
    for (const Form& form : forms) {
        auto it = form.expression.globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            QDateTime value = form.read(m);
            // Impossible dates are dropped before the overlap check, so they cannot hide a valid
            // match at the same place.
            if (value.isValid()) {
                candidates.push_back({m.capturedStart(0), m.capturedLength(0), std::move(value)});
            }
        }
    }
    // Orders by position, the longer match first at the same start, so that it wins in the walk
    // below.
    std::sort(candidates.begin(), candidates.end(), [](const DateCandidate& a, const DateCandidate& b) {
        return a.start != b.start ? a.start < b.start : a.length > b.length;
    });

    // Walk the matches in text order, skipping any that overlaps one already taken.
    QDateTime last;
    qsizetype takenEnd = 0;
    for (const DateCandidate& candidate : candidates) {
        // In "1/2/2023/4/5" the first match covers 0 to 8 and "2023/4/5" starts at 4, so it is
        // skipped and 2 January 2023 remains. Without a match the result stays a null QDateTime.
        if (candidate.start >= takenEnd) {
            last = candidate.value;
            takenEnd = candidate.start + candidate.length;
        }
    }
    return last;
}

QString hexString(const QString& text)
{
    // Two upper-case digits per UTF-8 byte, not per character: "é" gives "C3A9".
    return QString::fromLatin1(text.toUtf8().toHex().toUpper());
}

bool strCompare(const QString& text, const QString& other)
{
    // A null `other` equals nothing, not even a null `text`. Outer white space is ignored here,
    // but not in inCaseCompare.
    if (other.isNull()) {
        return false;
    }
    return text.trimmed().toLower() == other.trimmed().toLower();
}

bool inCaseCompare(const QString& text, const QString& other)
{
    if (other.isNull()) {
        return false;
    }
    return text.compare(other, Qt::CaseInsensitive) == 0;
}

bool hasChineseChar(const QString& text)
{
    // Every UTF-16 unit must lie in the range, so a single space or Latin letter makes this false.
    // The empty check is needed because all_of is true for an empty range.
    return !text.isEmpty() && std::all_of(text.begin(), text.end(),
                                          [](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FA5; });
}

QString pathCombine(const QString& text, const QString& component)
{
    if (component.isEmpty()) {
        return text;
    }
    QString head = text;
    // Slashes at the joint are stripped on both sides, so "a//" and "/b" give "a/b". A root "/"
    // becomes empty here and regains its slash in the join.
    while (head.endsWith(QLatin1Char('/'))) {
        head.chop(1);
    }
    QString tail = component;
    while (tail.startsWith(QLatin1Char('/'))) {
        tail.remove(0, 1);
    }
    // With nothing in front, the component is returned untouched, leading slashes included.
    if (text.isEmpty()) {
        return component;
    }
    return head + QLatin1Char('/') + tail;
}

bool startsWith(const QString& text, const QString& prefix)
{
    // Ignores case, unlike `contains`, and an empty prefix gives false.
    return !prefix.isEmpty() && text.toLower().startsWith(prefix.toLower());
}

QString stringByTruncatingMiddleToLength(const QString& text, int length, bool wholeWords)
{
    (void)wholeWords;
    if (length <= 0) {
        return QString();
    }
    if (text.size() <= length) {
        return text;
    }
    // The tail gets about a third of the room and the head the rest, less one for the ellipsis.
    // Length 10 gives a tail of 2 and a head of 7, so 7 + 1 + 2 = 10. For lengths 1 and 2 the
    // division rounds towards zero, so the tail is 0, not negative.
    const int tail = (length - 3) / 3;
    return text.left(length - tail - 1) + QChar(0x2026) + text.right(tail);
}

} // namespace StringEnhance
