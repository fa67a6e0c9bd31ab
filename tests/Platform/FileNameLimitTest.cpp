/*
 * Checks how a title and extension are cut to a file name that fits the limit, which is counted in
 * UTF-8 bytes, not in characters. One table drives both entry points: fitted gives the whole name
 * and fittedTitle the title part alone, and the two have to agree.
 */
#include "Platform/FileNameLimit.h"

#include <gtest/gtest.h>

namespace {

QString repeated(const QString& text, int times)
{
    QString out;
    for (int i = 0; i < times; ++i) {
        out += text;
    }
    return out;
}

TEST(FileNameLimit, NamesAreCutToTheFileSystemsLimitKeepingExtensionAndNumber)
{
    const QString e = QString::fromUtf8("\xc3\xa9");            // 2 bytes
    const QString film = QString::fromUtf8("\xf0\x9f\x8e\xac"); // 4 bytes, two UTF-16 units
    // With a limit of 255 bytes, ".mp4" takes 4 and leaves 251, so 252 letters lose one. A
    // trailing "(12)" is kept by cutting before it: 247 + 4 + 4 = 255. With the two-byte letter,
    // 125 * 2 + 4 = 254 leaves one byte unused.
    const struct {
        QString title;
        QString extension;
        QString name;
    } cases[] = {
        {QStringLiteral("clip"), QStringLiteral("mp4"), QStringLiteral("clip.mp4")},
        {QString(251, QLatin1Char('a')), QStringLiteral("mp4"),
         QString(251, QLatin1Char('a')) + QStringLiteral(".mp4")},
        {QString(252, QLatin1Char('a')), QStringLiteral("mp4"),
         QString(251, QLatin1Char('a')) + QStringLiteral(".mp4")},
        {QString(1024 * 1024, QLatin1Char('t')), QStringLiteral("mkv"),
         QString(251, QLatin1Char('t')) + QStringLiteral(".mkv")},
        {QString(300, QLatin1Char('a')) + QStringLiteral("(12)"), QStringLiteral("mp4"),
         QString(247, QLatin1Char('a')) + QStringLiteral("(12).mp4")},
        {QString(300, QLatin1Char('a')) + QStringLiteral(" (3)"), QString(),
         QString(251, QLatin1Char('a')) + QStringLiteral(" (3)")},
        // Whole characters only: 125 two-byte letters fill 250 of the 251 bytes left.
        {repeated(e, 200), QStringLiteral("m4a"), repeated(e, 125) + QStringLiteral(".m4a")},
        // Never half of a surrogate pair: 37 four-byte characters fit the 151 bytes left.
        {QString(100, QLatin1Char('x')) + repeated(film, 60), QStringLiteral("mp4"),
         QString(100, QLatin1Char('x')) + repeated(film, 37) + QStringLiteral(".mp4")},
    };
    for (const auto& c : cases) {
        const QString name = FileNameLimit::fitted(c.title, c.extension);
        EXPECT_EQ(name, c.name) << c.title.left(40).toStdString();
        // Measured in UTF-8, because size() of the QString counts UTF-16 units and could hide a
        // name that is too long.
        EXPECT_LE(name.toUtf8().size(), FileNameLimit::kMaxNameBytes);
        EXPECT_EQ(FileNameLimit::fittedTitle(c.title, c.extension) +
                      (c.extension.isEmpty() ? QString() : QLatin1Char('.') + c.extension),
                  name);
    }
    // Room left for what the caller appends.
    EXPECT_EQ(FileNameLimit::fittedTitle(QString(300, QLatin1Char('a')), QStringLiteral("mp4"), 10).size(), 241);
}

} // namespace
