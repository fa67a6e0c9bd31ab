/*
 * Evaluates a text condition on encode parameters to true, false or no answer with a reason. The
 * text is first cut into tokens, and the parser then computes the result while it reads them,
 * without building a tree. OR binds loosest, then AND, then NOT, then a single comparison, with
 * one method for each level calling the next. The token list must end with an End token, which the
 * parser relies on to stop.
 */
#include "DataModule/Converter/Model/External/ParameterRuleCondition.h"

#include "DataModule/Converter/Model/External/EncodeParamWrapper.h"

#include <QList>

namespace ParameterRuleCondition {

namespace {

enum class Kind { Number, Key, Compare, And, Or, Not, Open, Close, End };

// The text serves key lookup, operator matching and messages; the number has a meaning for
// Kind::Number alone.
struct Token {
    Kind kind = Kind::End;
    QString text;
    double number = 0.0;
};

// Both output pointers must be valid. On failure the list holds the tokens read so far and has no
// End, so it must not be parsed.
bool tokenize(const QString& text, QList<Token>* tokens, QString* error)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    // Past the end this yields a null character, so a "-" at the very end is not taken for a sign.
    auto at = [&](qsizetype k) { return k < n ? text.at(k) : QChar(); };
    while (i < n) {
        const QChar c = text.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (c.isDigit() || c == QLatin1Char('.') ||
                   (c == QLatin1Char('-') && (at(i + 1).isDigit() || at(i + 1) == QLatin1Char('.')))) {
            // A minus is a sign whenever a digit or point follows; there is no subtraction. "a-1"
            // becomes the key a and the number -1, which the parser refuses for lack of a
            // comparison.
            qsizetype end = i + 1;
            while (end < n && (text.at(end).isDigit() || text.at(end) == QLatin1Char('.'))) {
                ++end;
            }
            bool ok = false;
            // The whole run of digits and points is converted at once, so "1.2.3" is refused
            // instead of being split into two numbers.
            const double value = text.mid(i, end - i).toDouble(&ok);
            if (!ok) {
                *error = QStringLiteral("\"%1\" is not a number").arg(text.mid(i, end - i));
                return false;
            }
            tokens->append({Kind::Number, text.mid(i, end - i), value});
            i = end;
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            qsizetype end = i + 1;
            while (end < n && (text.at(end).isLetterOrNumber() || text.at(end) == QLatin1Char('_'))) {
                ++end;
            }
            const QString word = text.mid(i, end - i);
            // Connectives match in any case, but as whole words: "and" is a connective, "android"
            // a key. The word itself keeps its spelling for the lookup.
            const QString upper = word.toUpper();
            if (upper == QLatin1String("AND")) {
                tokens->append({Kind::And, word});
            } else if (upper == QLatin1String("OR")) {
                tokens->append({Kind::Or, word});
            } else if (upper == QLatin1String("NOT")) {
                tokens->append({Kind::Not, word});
            } else {
                tokens->append({Kind::Key, word});
            }
            i = end;
        } else if (c == QLatin1Char('(') || c == QLatin1Char(')')) {
            tokens->append({c == QLatin1Char('(') ? Kind::Open : Kind::Close, QString(c)});
            ++i;
        } else {
            // Longer symbols stand before their own beginnings; with "<" ahead of "<=", the "="
            // would be left over as a second operator. A single "&" matches nothing and is an
            // error.
            static const char* const kSymbols[] = {
                "&&", "||", "<=", "=<", ">=", "=>", "==", "!=", "<>", "<", ">", "=", "!"};
            bool matched = false;
            for (const char* symbol : kSymbols) {
                const QString s = QString::fromLatin1(symbol);
                if (text.mid(i, s.size()) == s) {
                    Kind kind = Kind::Compare;
                    if (s == QLatin1String("&&")) {
                        kind = Kind::And;
                    } else if (s == QLatin1String("||")) {
                        kind = Kind::Or;
                    } else if (s == QLatin1String("!")) {
                        kind = Kind::Not;
                    }
                    tokens->append({kind, s});
                    i += s.size();
                    matched = true;
                    break;
                }
            }
            if (!matched) {
                *error = QStringLiteral("unexpected \"%1\"").arg(c);
                return false;
            }
        }
    }
    tokens->append({Kind::End, QString()});
    return true;
}

// Recursive descent over the whole text; both sides of every connective are read, so a fault is
// found whatever the values are.
class Parser {
public:
    // Tokens and values are held by reference and must outlive the parser. The list must not be
    // empty, since peek reads from it unconditionally.
    Parser(const QList<Token>& tokens, const EncodeParamWrapper& values) : m_tokens(tokens), m_values(values) {}

    std::optional<bool> parse(QString* error)
    {
        const std::optional<bool> result = orExpression();
        // Catches text after a complete condition: "1 < 2 3" stops at the 3. The result is then
        // discarded because m_error is set.
        if (result && peek().kind != Kind::End) {
            fail(QStringLiteral("unexpected \"%1\"").arg(peek().text));
        }
        if (!m_error.isEmpty()) {
            *error = m_error;
            return std::nullopt;
        }
        return result;
    }

private:
    const Token& peek() const { return m_tokens.at(m_position); }
    // Stays on the last token instead of running off the list, so End can be read again and again.
    const Token& next() { return m_tokens.at(m_position < m_tokens.size() - 1 ? m_position++ : m_position); }
    // The first reason is kept, as later ones may just follow from it.
    std::optional<bool> fail(const QString& reason)
    {
        if (m_error.isEmpty()) {
            m_error = reason;
        }
        return std::nullopt;
    }

    // AND groups first: "1=1 OR 1=1 AND 1=2" is true, where plain left-to-right reading would give
    // false.
    std::optional<bool> orExpression()
    {
        std::optional<bool> left = andExpression();
        while (left && peek().kind == Kind::Or) {
            next();
            // Parsed into a variable before the values are combined, so that short-circuiting
            // cannot leave its tokens unread.
            const std::optional<bool> right = andExpression();
            if (!right) {
                return std::nullopt;
            }
            left = *left || *right;
        }
        return left;
    }

    std::optional<bool> andExpression()
    {
        std::optional<bool> left = notExpression();
        while (left && peek().kind == Kind::And) {
            next();
            const std::optional<bool> right = notExpression();
            if (!right) {
                return std::nullopt;
            }
            left = *left && *right;
        }
        return left;
    }

    // NOT covers a whole comparison or bracket: "NOT a = 1" negates the result of a = 1. Calling
    // itself allows repeated NOTs.
    std::optional<bool> notExpression()
    {
        if (peek().kind == Kind::Not) {
            next();
            const std::optional<bool> operand = notExpression();
            return operand ? std::optional<bool>(!*operand) : std::nullopt;
        }
        // Brackets hold conditions, not operands, so "(a) > 1" fails with a missing comparison.
        if (peek().kind == Kind::Open) {
            next();
            const std::optional<bool> inner = orExpression();
            if (!inner) {
                return std::nullopt;
            }
            if (next().kind != Kind::Close) {
                return fail(QStringLiteral("a \")\" is missing"));
            }
            return inner;
        }
        return comparison();
    }

    std::optional<double> operand()
    {
        // An empty condition ends here as well: its sole token is End, reported as a missing
        // operand.
        const Token& token = next();
        if (token.kind == Kind::Number) {
            return token.number;
        }
        if (token.kind == Kind::Key) {
            if (const std::optional<double> value = m_values.valueForKey(token.text)) {
                return value;
            }
            fail(QStringLiteral("\"%1\" is no parameter").arg(token.text));
            return std::nullopt;
        }
        fail(token.kind == Kind::End ? QStringLiteral("an operand is missing")
                                     : QStringLiteral("unexpected \"%1\"").arg(token.text));
        return std::nullopt;
    }

    // Takes exactly two operands. A lone key is no condition, and in "1 < a < 5" the second "<" is
    // reported as unexpected.
    std::optional<bool> comparison()
    {
        const std::optional<double> left = operand();
        if (!left) {
            return std::nullopt;
        }
        const Token& op = next();
        if (op.kind != Kind::Compare) {
            return fail(QStringLiteral("a comparison is missing"));
        }
        const std::optional<double> right = operand();
        if (!right) {
            return std::nullopt;
        }
        const QString& o = op.text;
        if (o == QLatin1String("<")) {
            return *left < *right;
        }
        if (o == QLatin1String("<=") || o == QLatin1String("=<")) {
            return *left <= *right;
        }
        if (o == QLatin1String(">")) {
            return *left > *right;
        }
        if (o == QLatin1String(">=") || o == QLatin1String("=>")) {
            return *left >= *right;
        }
        if (o == QLatin1String("==") || o == QLatin1String("=")) {
            // Exact equality of doubles with no tolerance: 29.97 does not equal a stored
            // 30000/1001.
            return *left == *right;
        }
        return *left != *right; // "!=" and "<>"
    }

    const QList<Token>& m_tokens;
    const EncodeParamWrapper& m_values;
    qsizetype m_position = 0;
    QString m_error;
};

} // namespace

// An empty result means the condition could not be read or names an unknown parameter, which
// callers must keep apart from false. The error pointer may be null, and it is written on failure
// only.
std::optional<bool> evaluate(const QString& condition, const EncodeParamWrapper& values, QString* error)
{
    QString reason;
    QList<Token> tokens;
    std::optional<bool> result;
    if (tokenize(condition, &tokens, &reason)) {
        result = Parser(tokens, values).parse(&reason);
    }
    if (!result && error) {
        *error = reason;
    }
    return result;
}

} // namespace ParameterRuleCondition
