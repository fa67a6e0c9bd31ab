/*
 * Checks the URL helpers: escaping and unescaping, recognising addresses, rewriting them, and
 * turning symbols or capitals into spaces. Most tests are tables of input and expected text run
 * through one shared loop, which takes the helper as a function pointer. Helpers that return a
 * bool or take two arguments are checked directly or with a loop of their own. The rows also fix
 * which steps respect letter case, since the helpers differ in that.
 */
#include "Foundation/CocoaAdditions/StringURL.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace StringURL;

namespace {

struct Case {
    QString input;
    QString expected;
};

// The pointer type admits only functions that take one const QString& and return a QString.
// EXPECT_EQ lets the loop go on after a failure, so one run reports every bad row by its input.
void expectEach(const std::vector<Case>& cases, QString (*function)(const QString&))
{
    for (const Case& c : cases) {
        EXPECT_EQ(function(c.input), c.expected) << qPrintable(c.input);
    }
}

} // namespace

TEST(StringURL, Escaping)
{
    // Letters and the marks - . _ ~ stay as they are. Reserved characters are all escaped, so the
    // result fits inside a single query value but would ruin a complete address.
    EXPECT_EQ(encodeURI(QStringLiteral("a b!*'();:@&=+$,/?%#[]-._~é")),
              QStringLiteral("a%20b%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D-._~%C3%A9"));
    // A plus sign decodes to a space, while %2B decodes to a real plus. Broken escapes, such as
    // %zz or a cut-off %4, stay as literal text.
    EXPECT_EQ(decodeURL(QStringLiteral("a+b%20c%C3%A9%2B%zz%4")), QStringLiteral("a b cé+%zz%4"));
    // The round trip works because encodeURI writes the plus as %2B, which the decoder does not
    // mistake for a space.
    EXPECT_EQ(decodeURL(encodeURI(QStringLiteral("x+y = 1/2 ü"))), QStringLiteral("x+y = 1/2 ü"));

    // UTF8URL takes a whole address, so delimiters such as : / ? & # stay. A percent sign is
    // escaped only when no two hex digits follow it: %C3 is kept, but "100% sure%" gains two %25.
    expectEach(
        {
            {QStringLiteral("http://a.com/p?q=1&r=[2]#frag"), QStringLiteral("http://a.com/p?q=1&r=[2]#frag")},
            {QStringLiteral("http://a.com/a b\"<>\\^`{|}"),
             QStringLiteral("http://a.com/a%20b%22%3C%3E%5C%5E%60%7B%7C%7D")},
            {QStringLiteral("http://a.com/f%C3%A9"), QStringLiteral("http://a.com/f%C3%A9")}, // not escaped twice
            {QStringLiteral("100% sure%"), QStringLiteral("100%25%20sure%25")},
            {QStringLiteral("http://a.com/é"), QStringLiteral("http://a.com/%C3%A9")},
        },
        UTF8URL);
}

TEST(StringURL, IsValidURL)
{
    // With a known scheme, spaces and letter case around it do not matter. Without one, the text
    // must end in a known ending, in lower case: "example.COM" fails, and so does
    // "example.com/path", whose ending is not last.
    const std::vector<std::pair<QString, bool>> cases{
        {QStringLiteral("  HTTPS://x"), true},       {QStringLiteral("ftp://host"), true},
        {QStringLiteral("file:///tmp/a"), true},     {QStringLiteral("example.com"), true},
        {QStringLiteral("www.example.co.uk"), true}, {QStringLiteral("site/page.html"), true},
        {QStringLiteral("example.COM"), false},      {QStringLiteral("example.com/path"), false},
        {QStringLiteral("example."), false},         {QStringLiteral("example"), false},
        {QStringLiteral("example.xyz"), false},      {QString(), false},
    };
    for (const auto& [text, valid] : cases) {
        EXPECT_EQ(isValidURL(text), valid) << qPrintable(text);
    }
}

TEST(StringURL, AddressRewriting)
{
    expectEach(
        {
            {QStringLiteral("example.com"), QStringLiteral("http://www.example.com/")},
            {QStringLiteral("https://www.example.com"), QStringLiteral("https://www.example.com/")},
            {QStringLiteral("HTTP://Example.com/"), QStringLiteral("HTTP://www.Example.com/")},
        },
        httpURL);
    expectEach(
        {
            {QStringLiteral("http://www.example.com/a"), QStringLiteral("example")},
            {QStringLiteral("https://news.site.org"), QStringLiteral("site")},
            {QStringLiteral("example.com"), QStringLiteral("example")},
            {QStringLiteral("http://localhost"), QStringLiteral("http://localhost")},
        },
        urlTitle);
    // With an http or https scheme, only the scheme is lowered and the host keeps its case.
    // Without a scheme, the host itself is lowered. Other schemes come back unchanged.
    expectEach(
        {
            {QStringLiteral("HTTPS://Www.Example.com/Path/x"), QStringLiteral("https://Www.Example.com")},
            {QStringLiteral("Example.COM/Path"), QStringLiteral("example.com")},
            {QStringLiteral("ftp://Host"), QStringLiteral("ftp://Host")},
        },
        urlDomain);
    expectEach(
        {
            {QStringLiteral("http://a.com"), QStringLiteral("a.com")},
            {QStringLiteral("https://a.com"), QStringLiteral("a.com")},
            {QStringLiteral("HTTP://a.com"), QStringLiteral("HTTP://a.com")},
        },
        removeHttpPrefix);
}

TEST(StringURL, DomainLevelAndComparison)
{
    // One closing slash still counts as the bare domain, but a second slash or a path does not.
    const std::vector<std::pair<QString, bool>> cases{
        {QStringLiteral("https://www.example.com/"), true},
        {QStringLiteral("example.com"), true},
        {QStringLiteral("http://example.com/watch"), false},
        {QStringLiteral("http://example.com/watch/"), false},
        {QStringLiteral("example.com//"), false},
    };
    for (const auto& [text, first] : cases) {
        EXPECT_EQ(isFirstDomain(text), first) << qPrintable(text);
    }

    EXPECT_TRUE(urlCompare(QStringLiteral("Example.com"), QStringLiteral("http://www.example.com/")));
    EXPECT_TRUE(urlCompare(QStringLiteral("https://www.a.com"), QStringLiteral("a.com")));
    EXPECT_FALSE(urlCompare(QStringLiteral("a.com"), QStringLiteral("a.com/x")));
    EXPECT_FALSE(urlCompare(QStringLiteral("a.com"), QString()));
}

TEST(StringURL, SymbolsAndCamelCase)
{
    // Each of the 17 symbols becomes its own space and runs are not merged, while hyphen and dot
    // survive.
    EXPECT_EQ(stringByReplaceSymbolsWithSpace(QStringLiteral("%:;,'()*!~+/=?&\"_a-b.c")),
              QString(17, QLatin1Char(' ')) + QStringLiteral("a-b.c"));
    // A space goes before each capital, except at the start or where one already stands. Text with
    // a capital loses its trailing space, while " plain ", which has none, returns untouched.
    expectEach(
        {
            {QStringLiteral("helloWorldFoo"), QStringLiteral("hello World Foo")},
            {QStringLiteral("HTMLParser"), QStringLiteral("H T M L Parser")},
            {QStringLiteral("two Words"), QStringLiteral("two Words")},
            {QStringLiteral("Hello "), QStringLiteral("Hello")},
            {QStringLiteral(" plain "), QStringLiteral(" plain ")},
            {QString(), QString()},
        },
        stringSeparatedByUpperCharacter);
}
