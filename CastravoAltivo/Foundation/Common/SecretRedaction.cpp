#include "Foundation/Common/SecretRedaction.h"

#include "Basterra/LoggedValue.h"

#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

#include <vector>

namespace {

struct Rule {
    QRegularExpression pattern;
    QString replacement;
};

// Names whose values are secret, as they appear in headers, query strings, JSON, plists and the
// download engine's argument lists. Header names ending in -token, -key or -secret count too.
const QString kSecretNames = QStringLiteral("cookies?|set-cookie|authorization|proxy-authorization|x-api-key|"
                                            "api[_-]?key|passw(?:or)?d|pwd|passphrase|"
                                            "(?:access|refresh|id|auth)?[_-]?token|(?:client[_-]?)?secret|"
                                            "j?session(?:[_-]?id)?|sid|jwt|"
                                            "[a-z0-9]+(?:-[a-z0-9]+)*-(?:token|key|secret)");

// Names whose whole value is secret: a cookie header holds several cookies, an authorization
// header a scheme and a credential.
const QString kWholeValueNames = QStringLiteral("cookies?|set-cookie|authorization|proxy-authorization");

// The download engine joins its arguments with this marker; a value ends before it.
const QString kArgumentSeparator = QStringLiteral("-QV-GUES-");

const std::vector<Rule>& rules()
{
    static const std::vector<Rule> list = [] {
        const auto options = QRegularExpression::CaseInsensitiveOption;
        const QString redacted = SecretRedaction::kRedacted;
        // Not yet redacted (so a second pass changes nothing), with a value that starts here.
        const QString fresh = QStringLiteral("(?![\"']?\\[REDACTED\\])(?=\\S)");
        std::vector<Rule> out;
        // "password": "value" and 'cookie' = 'value'
        out.push_back(
            {QRegularExpression(
                 QStringLiteral("([\"'])(%1)\\1(\\s*[:=]\\s*)([\"'])(?:\\\\.|(?!\\4).)*\\4").arg(kSecretNames),
                 options),
             QStringLiteral("\\1\\2\\1\\3\\4") + redacted + QStringLiteral("\\4")});
        // password="value", Cookies = "a=b; c=d" (a printed dictionary); an unclosed quote runs to
        // the end of the line.
        out.push_back(
            {QRegularExpression(
                 QStringLiteral("(?<!\\w)(%1)(\\s*[=:]\\s*)([\"'])(?:\\\\.|(?!\\3).)*(?:\\3|$)").arg(kSecretNames),
                 options | QRegularExpression::MultilineOption),
             QStringLiteral("\\1\\2\\3") + redacted + QStringLiteral("\\3")});
        // 'Cookie: a=b; c=d' inside a quoted argument: the value ends at the closing quote.
        out.push_back({QRegularExpression(QStringLiteral("([\"'])(%1)(\\s*[=:]\\s*)%2(?:\\\\.|(?!\\1|%3)[^\\r\\n])+")
                                              .arg(kWholeValueNames, fresh, kArgumentSeparator),
                                          options),
                       QStringLiteral("\\1\\2\\3") + redacted});
        // Cookie: a=b; c=d, cookies=a=b; c=d, -QV-GUES-cookies=a=b: the value runs to the end of
        // the line or the next argument.
        out.push_back({QRegularExpression(QStringLiteral("(?<![\\w\"'])(%1)(\\s*[=:]\\s*)%2(?:(?!%3)[^\\r\\n])+")
                                              .arg(kWholeValueNames, fresh, kArgumentSeparator),
                                          options),
                       QStringLiteral("\\1\\2") + redacted});
        // key=value and key: value, in query strings, cookie pairs and log lines.
        out.push_back({QRegularExpression(QStringLiteral("(?<!\\w)(%1)(\\s*[=:]\\s*)(?!\\s*\\[REDACTED\\])(?!\\s*[\"'])"
                                                         "[^\\s&;,\"'<>)\\]}]+")
                                              .arg(kSecretNames),
                                          options),
                       QStringLiteral("\\1\\2") + redacted});
        // Command-line options of download tools and curl. An unquoted cookie list printed with
        // its blanks ("a=b; c=d") is one value.
        out.push_back(
            {QRegularExpression(QStringLiteral("(?<!\\S)(--(?:video-|ap-)?password|-p)(\\s+|=)(?!\\s*\\[REDACTED\\])"
                                               "(\"[^\"]*\"|'[^']*'|\\S+)"),
                                options),
             QStringLiteral("\\1\\2") + redacted});
        out.push_back({QRegularExpression(QStringLiteral("(?<!\\S)(--cookies?|-b)(\\s+|=)(?!\\s*\\[REDACTED\\])"
                                                         "(\"[^\"]*\"|'[^']*'|[^\\s;]+(?:;\\s*[^\\s;]+)*;?)"),
                                          options),
                       QStringLiteral("\\1\\2") + redacted});
        // Bearer and basic credentials outside a header line.
        out.push_back(
            {QRegularExpression(QStringLiteral("\\b(Bearer|Basic)\\s+(?!\\s*\\[REDACTED\\])[A-Za-z0-9._~+/=-]{8,}"),
                                options),
             QStringLiteral("\\1 ") + redacted});
        for (const Rule& rule : out) {
            Q_ASSERT_X(rule.pattern.isValid(), "SecretRedaction", qPrintable(rule.pattern.errorString()));
        }
        return out;
    }();
    return list;
}

// Query, fragment and path-parameter keys whose values are secret in a web address: tokens, keys,
// signatures, credentials, passwords and sessions of every spelling ("X-Amz-Signature", "api_key",
// "sid", "jwt"), and the signed policy of a signed address ("Policy").
bool isSecretQueryKey(const QString& key)
{
    static const QRegularExpression secret(
        QStringLiteral("token|key|sig|auth|pass|pwd|secret|session|sid|credential|cookie|code|ticket|nonce|jwt|"
                       "policy"),
        QRegularExpression::CaseInsensitiveOption);
    return secret.match(QUrl::fromPercentEncoding(key.toUtf8())).hasMatch();
}

// `text` with the secret values of the key=value pairs `pair` finds (separator, key, value) replaced.
QString redactPairs(const QString& text, const QRegularExpression& pair)
{
    QString out;
    qsizetype last = 0;
    for (auto it = pair.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        out += text.mid(last, match.capturedStart() - last);
        const bool secret = isSecretQueryKey(match.captured(2)) && match.captured(3) != SecretRedaction::kRedacted;
        out += match.captured(1) + match.captured(2) + QLatin1Char('=') +
               (secret && !match.captured(3).isEmpty() ? SecretRedaction::kRedacted : match.captured(3));
        last = match.capturedEnd();
    }
    return out + text.mid(last);
}

// One address with its user information dropped and its secret query and fragment values replaced.
QString redactAddress(const QString& address)
{
    const qsizetype schemeEnd = address.indexOf(QStringLiteral("://")) + 3;
    qsizetype authorityEnd = address.size();
    for (const QChar end : {QLatin1Char('/'), QLatin1Char('?'), QLatin1Char('#')}) {
        const qsizetype at = address.indexOf(end, schemeEnd);
        if (at >= 0) {
            authorityEnd = std::min(authorityEnd, at);
        }
    }
    QString out = address.left(schemeEnd);
    const QString authority = address.mid(schemeEnd, authorityEnd - schemeEnd);
    out += authority.mid(authority.lastIndexOf(QLatin1Char('@')) + 1); // user:password@ goes
    const qsizetype queryStart = address.indexOf(QLatin1Char('?'), authorityEnd);
    const qsizetype fragmentStart = address.indexOf(QLatin1Char('#'), authorityEnd);
    const qsizetype pathEnd = queryStart >= 0 ? queryStart : fragmentStart >= 0 ? fragmentStart : address.size();
    // Path parameters (";jsessionid=..."), then the query and the fragment (where sign-in answers
    // put their tokens), pair by pair.
    static const QRegularExpression pathPair(QStringLiteral("(;)([^=;/]*)=([^;/]*)"));
    static const QRegularExpression queryPair(QStringLiteral("([?#&;])([^=&;#]*)=([^&;#]*)"));
    return out + redactPairs(address.mid(authorityEnd, pathEnd - authorityEnd), pathPair) +
           redactPairs(address.mid(pathEnd), queryPair);
}

} // namespace

namespace SecretRedaction {

QString redact(const QString& text)
{
    // Web addresses first, as a whole: their parts are found by position, not by name.
    static const QRegularExpression address(QStringLiteral("\\b[a-z][a-z0-9+.-]*://[^\\s\"'<>]+"),
                                            QRegularExpression::CaseInsensitiveOption);
    QString out;
    qsizetype last = 0;
    for (auto it = address.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        out += text.mid(last, match.capturedStart() - last) + redactAddress(match.captured());
        last = match.capturedEnd();
    }
    out += text.mid(last);
    for (const Rule& rule : rules()) {
        out.replace(rule.pattern, rule.replacement);
    }
    return out;
}

QString forLog(const QString& text)
{
    return LoggedValue::capped(redact(text));
}

} // namespace SecretRedaction
