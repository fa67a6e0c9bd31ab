/*
 * Tests the two validators behind typed numbers, one keeping a single decimal place and the other
 * two. Sample texts are run through validate under a chosen default locale, which a scope guard
 * puts back at the end of the test.
 */
#include "MainModule/ToolBox/VideoCompress/DecimalOnlyFormatter.h"
#include "MainModule/ToolBox/VideoCompress/PercentOnlyFormatter.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

// An Intermediate answer counts as a refusal here. The text is copied because validate takes it by
// non-const reference and may change it.
bool accepts(const QValidator& validator, const QString& text)
{
    QString input = text;
    int pos = int(input.size());
    return validator.validate(input, pos) == QValidator::Acceptable;
}

// The user's locale for one test.
struct DefaultLocale {
    explicit DefaultLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~DefaultLocale() { QLocale::setDefault(saved); }
    // Built before the constructor body runs, so it holds the default locale from before the
    // change, which the destructor restores.
    QLocale saved;
};

} // namespace

TEST(NumericFormatters, DecimalPlacesDecideWhatTypingKeeps)
{
    DefaultLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    const DecimalOnlyFormatter decimal;
    const PercentOnlyFormatter percent;
    struct Case {
        const char* text;
        bool decimalTakes;
        bool percentTakes;
    };
    // "12.34" tells the two apart: two places are too many for the decimal check but not for the
    // percent check.
    const Case cases[] = {
        {"", true, true},       {"12", true, true},       {"12.3", true, true},
        {"12.34", false, true}, {"12.345", false, false}, {".5", true, true},
        {"abc", false, false},  {"1a", false, false},     {"-3.5", true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(accepts(decimal, QString::fromLatin1(c.text)), c.decimalTakes) << c.text;
        EXPECT_EQ(accepts(percent, QString::fromLatin1(c.text)), c.percentTakes) << c.text;
    }
    EXPECT_EQ(DecimalOnlyFormatter::decimalPlacesForDecimalString(QStringLiteral(".5")), 1);
    EXPECT_EQ(DecimalOnlyFormatter::decimalPlacesForDecimalString(QStringLiteral("5.")), 0);
    EXPECT_EQ(DecimalOnlyFormatter::decimalPlacesForDecimalString(QStringLiteral("5")), 0);
    EXPECT_EQ(decimal.stringForValue(2.24), QStringLiteral("2.2"));
}

TEST(NumericFormatters, OnlyThePercentCheckFollowsTheUsersLocale)
{
    DefaultLocale german(QLocale(QLocale::German, QLocale::Germany));
    const DecimalOnlyFormatter decimal;
    const PercentOnlyFormatter percent;
    // "12,5" is a German number but not an en_US one with one decimal.
    EXPECT_TRUE(accepts(percent, QStringLiteral("12,5")));
    EXPECT_TRUE(accepts(decimal, QStringLiteral("12.5")));
    // The text is written with a point even under the German locale.
    EXPECT_EQ(percent.stringForValue(12.5), QStringLiteral("12.5"));
}
