#include "Foundation/Common/SecretRedaction.h"

#include <QRegularExpression>

#include <vector>

namespace {

struct Rule {
    QRegularExpression pattern;
    QString replacement;
};

// Names whose values are secret, as they appear in headers, query strings, JSON and plists.
const QString kSecretNames = QStringLiteral("cookies?|set-cookie|authorization|proxy-authorization|x-api-key|"
                                            "api[_-]?key|passw(?:or)?d|pwd|passphrase|"
                                            "(?:access|refresh|id|auth)?[_-]?token|(?:client[_-]?)?secret|"
                                            "session(?:[_-]?id)?|sid");

const std::vector<Rule>& rules()
{
    static const std::vector<Rule> list = [] {
        const auto options = QRegularExpression::CaseInsensitiveOption;
        const QString redacted = SecretRedaction::kRedacted;
        std::vector<Rule> out;
        // "password": "value" and 'cookie' = 'value'
        out.push_back(
            {QRegularExpression(
                 QStringLiteral("([\"'])(%1)\\1(\\s*[:=]\\s*)([\"'])(?:\\\\.|(?!\\4).)*\\4").arg(kSecretNames),
                 options),
             QStringLiteral("\\1\\2\\1\\3\\4") + redacted + QStringLiteral("\\4")});
        // Header lines: the whole value, which may hold several cookies.
        out.push_back(
            {QRegularExpression(QStringLiteral("(?<![\\w-])(cookie|set-cookie|authorization|proxy-"
                                               "authorization)(\\s*:\\s*)(?!\\s*\\[REDACTED\\])[^\\r\\n]*\\S"),
                                options),
             QStringLiteral("\\1\\2") + redacted});
        // key=value and key: value, in query strings, cookie pairs and log lines.
        out.push_back(
            {QRegularExpression(QStringLiteral("(?<![\\w-])(%1)(\\s*[=:]\\s*)(?!\\s*\\[REDACTED\\])(?!\\s*[\"'])"
                                               "[^\\s&;,\"'<>)\\]}]+")
                                    .arg(kSecretNames),
                                options),
             QStringLiteral("\\1\\2") + redacted});
        // Command-line options of download tools.
        out.push_back(
            {QRegularExpression(QStringLiteral("(?<!\\S)(--(?:video-|ap-)?password|-p)(\\s+|=)(?!\\s*\\[REDACTED\\])"
                                               "(\"[^\"]*\"|'[^']*'|\\S+)"),
                                options),
             QStringLiteral("\\1\\2") + redacted});
        // Bearer and basic credentials outside a header line.
        out.push_back(
            {QRegularExpression(QStringLiteral("\\b(Bearer|Basic)\\s+(?!\\s*\\[REDACTED\\])[A-Za-z0-9._~+/=-]{8,}"),
                                options),
             QStringLiteral("\\1 ") + redacted});
        // scheme://user:password@host
        out.push_back(
            {QRegularExpression(QStringLiteral("\\b([a-z][a-z0-9+.-]*://[^\\s/:@]*):(?!\\s*\\[REDACTED\\])[^\\s/@]*@"),
                                options),
             QStringLiteral("\\1:") + redacted + QStringLiteral("@")});
        return out;
    }();
    return list;
}

} // namespace

namespace SecretRedaction {

QString redact(const QString& text)
{
    QString out = text;
    for (const Rule& rule : rules()) {
        out.replace(rule.pattern, rule.replacement);
    }
    return out;
}

} // namespace SecretRedaction
