/*
 * Escapes, decodes, classifies and normalises URL texts with prefix tests and splits on "." or
 * "/", without parsing a full URL. Escaping and decoding work on UTF-8 bytes, the rest on
 * characters. urlCompare chains httpURL and removeHttpPrefix so that different spellings of one
 * address meet in one form; isFirstDomain builds on removeHttpPrefix too, and
 * looksLikeDownloadLink on linkPrefix. Some tests ignore case by reading a lower-case copy while
 * others need the exact case, so check which one applies before reusing a helper.
 */
#include "Foundation/CocoaAdditions/StringURL.h"

#include <QByteArray>
#include <QStringList>
#include <QUrl>

#include <algorithm>
#include <array>

namespace {

// The schemes that make a text a URL by themselves; urlDomain looks them up in this order.
constexpr std::array kKnownSchemes{"http://", "https://", "ftp://", "smtp://", "telnet://", "pop3://", "file://"};

// Last labels that make a dotted text a URL: top-level names and page extensions, as written.
const QStringList& knownSuffixes()
{
    // Built on the first call, which C++ guards against concurrent threads, and only read
    // afterwards.
    static const QStringList suffixes{
        QStringLiteral("com"),    QStringLiteral("edu"),  QStringLiteral("gov"),  QStringLiteral("int"),
        QStringLiteral("mil"),    QStringLiteral("net"),  QStringLiteral("org"),  QStringLiteral("biz"),
        QStringLiteral("info"),   QStringLiteral("tv"),   QStringLiteral("pro"),  QStringLiteral("name"),
        QStringLiteral("museum"), QStringLiteral("coop"), QStringLiteral("aero"), QStringLiteral("xxx"),
        QStringLiteral("idv"),    QStringLiteral("top"),  QStringLiteral("cn"),   QStringLiteral("hk"),
        QStringLiteral("travel"), QStringLiteral("uk"),   QStringLiteral("us"),   QStringLiteral("tw"),
        QStringLiteral("th"),     QStringLiteral("jp"),   QStringLiteral("ca"),   QStringLiteral("de"),
        QStringLiteral("es"),     QStringLiteral("fr"),   QStringLiteral("pt"),   QStringLiteral("it"),
        QStringLiteral("html"),   QStringLiteral("php"),  QStringLiteral("jps"),  QStringLiteral("shtml"),
        QStringLiteral("asp"),
    };
    return suffixes;
}

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

bool isUrlSafe(char c)
{
    // "%" is left out on purpose: UTF8URL decides for each one whether it starts an escape.
    static const QByteArray reserved(":/?#[]@!$&'()*+,;=-._~");
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || reserved.contains(c);
}

} // namespace

namespace StringURL {

QString encodeURI(const QString& text)
{
    // Qt leaves exactly the unreserved characters unescaped.
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString decodeURL(const QString& text)
{
    // Decoding collects bytes first because one character may span several escapes: "%C3%A9" gives
    // two bytes that become one "é" in the final conversion.
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    out.reserve(utf8.size());
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char c = utf8.at(i);
        if (c == '+') {
            // Only a literal "+" becomes a blank; "%2B" yields a "+" that stays, since decoded
            // bytes are not looked at again.
            out.append(' ');
        } else if (c == '%' && i + 2 < utf8.size() && isHexDigit(utf8.at(i + 1)) && isHexDigit(utf8.at(i + 2))) {
            out.append(char(QByteArray::fromHex(utf8.mid(i + 1, 2)).at(0)));
            // Skips the two digits, and the loop steps on from there. Decoding is therefore
            // single: "%2541" gives "%41", not "A".
            i += 2;
        } else {
            out.append(c);
        }
    }
    return QString::fromUtf8(out);
}

QString UTF8URL(const QString& text)
{
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    out.reserve(utf8.size());
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char c = utf8.at(i);
        // Both digits must lie inside the text: the "%" ending "100%" has none after it, so it is
        // escaped to "%25", while the "%20" in "a%20b" is kept.
        const bool startsEscape =
            c == '%' && i + 2 < utf8.size() && isHexDigit(utf8.at(i + 1)) && isHexDigit(utf8.at(i + 2));
        if (isUrlSafe(c) || startsEscape) {
            out.append(c);
        } else {
            // char may be signed, and a negative value would give a negative table index. As
            // unsigned, 0xC3 splits into 12 and 3 and gives "%C3".
            const auto byte = static_cast<unsigned char>(c);
            out.append('%').append(hex[byte >> 4]).append(hex[byte & 0x0F]);
        }
    }
    return QString::fromLatin1(out);
}

bool isValidURL(const QString& text)
{
    // The trimmed, lower-case copy serves the scheme test only; the suffix test below reads the
    // text as given.
    const QString lower = text.trimmed().toLower();
    for (const char* scheme : kKnownSchemes) {
        if (lower.startsWith(QLatin1String(scheme))) {
            return true;
        }
    }
    const QStringList parts = text.split(QLatin1Char('.'));
    // Without a dot there is one part and no suffix to look up; a text ending in "." has an empty
    // last part.
    if (parts.size() < 2 || parts.last().isEmpty()) {
        return false;
    }
    return knownSuffixes().contains(parts.last(), Qt::CaseSensitive);
}

QString httpURL(const QString& text)
{
    QString url = text;
    // The copy is for testing only, so the result keeps the caller's case.
    const QString lower = url.toLower();
    if (!lower.startsWith(QLatin1String("http://")) && !lower.startsWith(QLatin1String("https://")) &&
        !lower.startsWith(QLatin1String("file://"))) {
        url = QStringLiteral("http://%1/").arg(url);
    }
    if (!url.endsWith(QLatin1Char('/'))) {
        url.append(QLatin1Char('/'));
    }
    if (!url.contains(QLatin1String("://www."))) {
        url.replace(QLatin1String("://"), QLatin1String("://www."));
    }
    return url;
}

QString urlTitle(const QString& text)
{
    QString rest = text;
    if (rest.startsWith(QLatin1String("http://"))) {
        rest.remove(0, 7);
    } else if (rest.startsWith(QLatin1String("https://"))) {
        rest.remove(0, 8);
    }
    const QStringList parts = rest.split(QLatin1Char('.'));
    if (parts.size() < 2) {
        return text;
    }
    return parts.at(parts.size() - 2);
}

QString urlDomain(const QString& text)
{
    const QString lower = text.toLower();
    QString scheme;
    for (const char* known : kKnownSchemes) {
        if (lower.startsWith(QLatin1String(known))) {
            scheme = QLatin1String(known);
            break;
        }
    }
    QString rest = scheme.isEmpty() ? lower : text.mid(scheme.size());
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    if (slash >= 0) {
        rest.truncate(slash);
    }
    return scheme + rest;
}

QString removeHttpPrefix(const QString& text)
{
    if (text.startsWith(QLatin1String("http://"))) {
        return text.mid(7);
    }
    if (text.startsWith(QLatin1String("https://"))) {
        return text.mid(8);
    }
    return text;
}

bool urlCompare(const QString& text, const QString& other)
{
    if (other.isNull()) {
        return false;
    }
    const auto normal = [](const QString& url) { return removeHttpPrefix(httpURL(url)).toLower(); };
    return normal(text) == normal(other);
}

bool isFirstDomain(const QString& text)
{
    const QStringList parts = removeHttpPrefix(text).split(QLatin1Char('/'));
    if (parts.size() < 2) {
        return true;
    }
    // One trailing "/" leaves an empty second part: "example.com/" splits into "example.com" and
    // "", whereas "example.com/a" has a path and fails.
    return parts.size() == 2 && parts.at(1).isEmpty();
}

QString stringByReplaceSymbolsWithSpace(const QString& text)
{
    static const QString symbols = QStringLiteral("%:;,'()*!~+/=?&\"_");
    QString out = text;
    for (QChar& c : out) {
        if (symbols.contains(c)) {
            c = QLatin1Char(' ');
        }
    }
    return out;
}

QString stringSeparatedByUpperCharacter(const QString& text)
{
    // Returning early also keeps blanks at the ends, which the trimming below would remove, and
    // handles an empty text.
    if (std::none_of(text.begin(), text.end(), [](QChar c) { return c.isUpper(); })) {
        return text;
    }
    QStringList pieces;
    qsizetype start = 0;
    // Starts at 1 so that a leading capital does not produce an empty first piece.
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (text.at(i).isUpper()) {
            // Trimming stops existing blanks from doubling when joined: "Hello World" stays "Hello
            // World".
            pieces << text.mid(start, i - start).trimmed();
            start = i;
        }
    }
    pieces << text.mid(start).trimmed();
    return pieces.join(QLatin1Char(' '));
}

LinkPrefix linkPrefix(const QString& text)
{
    const auto startsWith = [&text](QLatin1String prefix) { return text.startsWith(prefix, Qt::CaseInsensitive); };
    if (startsWith(QLatin1String("http://")) || startsWith(QLatin1String("https://"))) {
        return LinkPrefix::WebScheme;
    }
    return startsWith(QLatin1String("www.")) ? LinkPrefix::Www : LinkPrefix::None;
}

bool looksLikeDownloadLink(const QString& text)
{
    return text.size() >= 9 && linkPrefix(text) != LinkPrefix::None;
}

} // namespace StringURL
