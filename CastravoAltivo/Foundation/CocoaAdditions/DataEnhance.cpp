/*
 * Turns bytes into a QVariant by trying two parsers in turn. fromData first decodes the bytes as
 * UTF-8 and runs StringsFileReader over the text; when that gives an invalid QVariant, the same
 * bytes go to PropertyList. The reader moves a single position, m_pos, forward through the text,
 * and its helpers share it: one skips blanks and comments, the others take a string and leave
 * m_pos just behind it. A failure at any point abandons the whole read, so a partly filled
 * dictionary is never returned.
 */
#include "Foundation/CocoaAdditions/DataEnhance.h"

#include "Platform/PropertyList.h"

#include <QStringDecoder>
#include <QVariantMap>

#include <optional>

namespace {

// A recursive-descent reader of the strings-file format over one decoded text.
class StringsFileReader {
public:
    explicit StringsFileReader(const QString& text) : m_text(text) {}

    std::optional<QVariantMap> read()
    {
        QVariantMap map;
        while (true) {
            // Skipping comes before the end test, so blanks or comments after the last pair still
            // end in success, and a text with nothing else in it gives an empty map.
            if (!skipSpaceAndComments()) {
                return std::nullopt;
            }
            if (atEnd()) {
                return map;
            }
            std::optional<QString> key = readString();
            // Something must follow a key, if only the ';', so a text that ends right after one is
            // refused.
            if (!key || !skipSpaceAndComments() || atEnd()) {
                return std::nullopt;
            }
            // Stands unless an '=' follows: "Yes"; is stored as Yes = Yes.
            QString value = *key;
            if (peek() == QLatin1Char('=')) {
                ++m_pos;
                if (!skipSpaceAndComments()) {
                    return std::nullopt;
                }
                std::optional<QString> read = readString();
                if (!read || !skipSpaceAndComments()) {
                    return std::nullopt;
                }
                value = *read;
            }
            // The ';' is required after the last pair too: a = b without it fails the whole read.
            if (atEnd() || peek() != QLatin1Char(';')) {
                return std::nullopt;
            }
            ++m_pos;
            map.insert(*key, value);
        }
    }

private:
    bool atEnd() const { return m_pos >= m_text.size(); }
    // Beyond the end this gives a null QChar, which equals none of the characters tested for, so
    // callers can look ahead without a bounds check of their own.
    QChar peek(qsizetype ahead = 0) const { return m_pos + ahead < m_text.size() ? m_text.at(m_pos + ahead) : QChar(); }

    // False on a comment that never closes.
    bool skipSpaceAndComments()
    {
        while (!atEnd()) {
            if (peek().isSpace()) {
                ++m_pos;
            } else if (peek() == QLatin1Char('/') && peek(1) == QLatin1Char('/')) {
                while (!atEnd() && peek() != QLatin1Char('\n') && peek() != QLatin1Char('\r')) {
                    ++m_pos;
                }
            } else if (peek() == QLatin1Char('/') && peek(1) == QLatin1Char('*')) {
                const qsizetype close = m_text.indexOf(QLatin1String("*/"), m_pos + 2);
                if (close < 0) {
                    return false;
                }
                m_pos = close + 2;
            } else {
                // A single '/' also ends up here, since it may begin a bare word such as /usr/lib.
                return true;
            }
        }
        return true;
    }

    static bool isBareChar(QChar c)
    {
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
               (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || QStringLiteral("_$+/:.-").contains(c);
    }

    std::optional<QString> readString()
    {
        if (peek() == QLatin1Char('"')) {
            return readQuoted();
        }
        const qsizetype start = m_pos;
        while (!atEnd() && isBareChar(peek())) {
            // A bare word ends where a comment starts.
            if (peek() == QLatin1Char('/') && (peek(1) == QLatin1Char('/') || peek(1) == QLatin1Char('*'))) {
                break;
            }
            ++m_pos;
        }
        // No character was taken, as when the text stands at '=' or ';'. An empty string can
        // therefore only be written with quotes.
        if (m_pos == start) {
            return std::nullopt;
        }
        return m_text.mid(start, m_pos - start);
    }

    std::optional<QString> readQuoted()
    {
        ++m_pos; // opening quote
        QString out;
        while (!atEnd()) {
            const QChar c = m_text.at(m_pos++);
            if (c == QLatin1Char('"')) {
                return out;
            }
            if (c != QLatin1Char('\\')) {
                out.append(c);
                continue;
            }
            if (atEnd()) {
                return std::nullopt;
            }
            const QChar e = m_text.at(m_pos++);
            switch (e.unicode()) {
            case 'n':
                out.append(QLatin1Char('\n'));
                break;
            case 't':
                out.append(QLatin1Char('\t'));
                break;
            case 'r':
                out.append(QLatin1Char('\r'));
                break;
            case 'b':
                out.append(QLatin1Char('\b'));
                break;
            case 'f':
                out.append(QLatin1Char('\f'));
                break;
            case 'v':
                out.append(QLatin1Char('\v'));
                break;
            case 'a':
                out.append(QLatin1Char('\a'));
                break;
            case 'U':
            case 'u': {
                // mid() would quietly return fewer than four characters near the end of the text,
                // so the length is tested first.
                if (m_pos + 4 > m_text.size()) {
                    return std::nullopt;
                }
                bool ok = false;
                const ushort unit = m_text.mid(m_pos, 4).toUShort(&ok, 16);
                if (!ok) {
                    return std::nullopt;
                }
                m_pos += 4;
                // Each escape adds one UTF-16 unit. A character above U+FFFF takes two of them:
                // \UD83D\UDE00 puts both halves side by side, and together they form one
                // character.
                out.append(QChar(unit));
                break;
            }
            default:
                if (e >= QLatin1Char('0') && e <= QLatin1Char('7')) {
                    int value = e.unicode() - '0';
                    // Takes at most three octal digits, the first already in value: \101 goes 1,
                    // 8, 65, which is 'A'. It stops early at any other character, so \18 is code 1
                    // followed by the digit 8.
                    for (int digits = 1; digits < 3 && peek() >= QLatin1Char('0') && peek() <= QLatin1Char('7');
                         ++digits) {
                        value = value * 8 + (m_text.at(m_pos++).unicode() - '0');
                    }
                    out.append(QChar(value));
                } else {
                    out.append(e); // \" \\ and any other character stand for themselves
                }
            }
        }
        return std::nullopt; // no closing quote
    }

    // Held by reference, so the text must outlive the reader; in fromXmlData it is a local that
    // does.
    const QString& m_text;
    qsizetype m_pos = 0;
};

} // namespace

namespace DataEnhance {

QVariant fromXmlData(const QByteArray& data)
{
    // Stateless makes a sequence cut off at the end of the data an error, where a stateful decoder
    // would keep it for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(data);
    // Ask only after the result has become a QString: decode() returns a proxy, and the conversion
    // runs on that assignment.
    if (decoder.hasError()) {
        return {};
    }
    // A byte order mark is neither a space nor a bare character, so one left in front would make
    // the first readString fail.
    if (text.startsWith(QChar(0xFEFF))) {
        text.remove(0, 1);
    }
    std::optional<QVariantMap> map = StringsFileReader(text).read();
    return map ? QVariant(*map) : QVariant();
}

QVariant fromBinData(const QByteArray& data)
{
    return PropertyList::fromData(data);
}

QVariant fromData(const QByteArray& data)
{
    QVariant value = fromXmlData(data);
    // An XML property list starts with '<', which cannot begin a string here, so it falls through
    // to fromBinData. Empty data does not: it is already a valid, empty dictionary.
    return value.isValid() ? value : fromBinData(data);
}

} // namespace DataEnhance
