/*
 * Checks a printf-style wide-character logger, the lookup of the executable's folder and the UTF-8
 * conversions. The log tests write through QVLogEx, read the file back with logLines and cut off
 * the time prefix with textOf. They compare exact line counts, so they need a log that is empty
 * when the test begins.
 */
#include "Scribbal/GetAppPath.h"
#include "Scribbal/QVLogEx.h"
#include "Scribbal/WideText.h"

#include "support/TestHome.h"

#include <QCoreApplication>
#include <QFile>

#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A file that cannot be opened gives an empty list. The newline ending the last line leaves an
// empty piece after the split, which is dropped so the size equals the lines written; blank lines
// elsewhere still count.
QList<QByteArray> logLines()
{
    QFile file(QString::fromStdString(Scribbal::LogFilePath()));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QList<QByteArray> lines = file.readAll().split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    return lines;
}

// The text of a line after its time prefix ("2024-01-02 03:04:05.678 ").
QByteArray textOf(const QByteArray& line)
{
    // The date takes 10 characters, the time 12, and a space follows each: 24 in all. A shorter
    // line gives an empty text.
    return line.mid(24);
}

} // namespace

TEST(QVLogEx, AppendsFormattedUtf8LinesUnderTheStateHome)
{
    EXPECT_EQ(QString::fromStdString(Scribbal::LogFilePath()),
              TestHome::path() + QStringLiteral("/.local/state/Ostrelle/CastravoAltivo/logs/capture.log"));

    // The caller's own line ending must neither stay in the text nor add a blank line.
    QVLogEx(L"[CCaptureEngineEx] Stop begin\r\n");
    QVLogEx(L"[CCaptureBase]Resetting video param framerate:%lf", 29.97);
    QVLogEx(L"%d %ls 0x%08x", -5, L"caf\u00e9 \u2713", 0xBEEFu);
    // A null format writes nothing, so these four calls leave three lines.
    QVLogEx(nullptr);

    const QList<QByteArray> lines = logLines();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(textOf(lines[0]), QByteArray("[CCaptureEngineEx] Stop begin"));
    EXPECT_EQ(textOf(lines[1]), QByteArray("[CCaptureBase]Resetting video param framerate:29.970000"));
    EXPECT_EQ(QString::fromUtf8(textOf(lines[2])), QStringLiteral("-5 caf\u00e9 \u2713 0x0000beef"));
    EXPECT_EQ(lines[0].at(4), '-');
    EXPECT_EQ(lines[0].at(23), ' ');

    // A text longer than the first buffer is kept whole.
    const std::wstring longText(5000, L'x');
    QVLogEx(L"%ls", longText.c_str());
    EXPECT_EQ(textOf(logLines().last()).size(), 5000);
}

TEST(QVLogEx, LinesFromSeveralThreadsNeverInterleave)
{
    // Four threads of 100 lines must give exactly 400. A torn line would lose its opening word or
    // its closing dots, which the loop below looks for.
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 100; ++i) {
                QVLogEx(L"thread %d line %d %ls", t, i, L"................................................");
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    const QList<QByteArray> lines = logLines();
    ASSERT_EQ(lines.size(), 400);
    for (const QByteArray& line : lines) {
        EXPECT_TRUE(textOf(line).startsWith("thread ") && line.endsWith("...")) << line.constData();
    }
}

TEST(GetAppPath, TheExecutablesFolderWithoutSeparator)
{
    wchar_t buffer[1024];
    const int length = GetAppPath(buffer, 1024);
    ASSERT_GT(length, 0);
    const QString path = QString::fromWCharArray(buffer);
    EXPECT_EQ(path.size(), length);
    EXPECT_EQ(path, QCoreApplication::applicationDirPath());
    EXPECT_FALSE(path.endsWith(QLatin1Char('/')));

    // Filled beforehand, so the test can tell that the first element was cleared on failure and
    // not merely zero from the start.
    wchar_t small[4] = {L'a', L'b', L'c', L'd'};
    EXPECT_EQ(GetAppPath(small, 4), -1);
    EXPECT_EQ(small[0], L'\0') << "left empty when it does not fit";
}

TEST(WideText, Utf8BothWays)
{
    // The cases cover sequences of one to four UTF-8 bytes. The last one puts a code point above
    // U+FFFF into a single wchar_t, which takes the 32-bit wchar_t of Linux.
    const struct {
        std::wstring wide;
        std::string utf8;
    } cases[] = {
        {L"", ""},
        {L"plain", "plain"},
        {L"caf\u00e9", "caf\xc3\xa9"},
        {L"\u20ac", "\xe2\x82\xac"},
        {std::wstring(1, wchar_t(0x1F600)), "\xf0\x9f\x98\x80"},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(Scribbal::WideToUtf8(entry.wide.c_str()), entry.utf8);
        EXPECT_EQ(Scribbal::Utf8ToWide(entry.utf8), entry.wide);
    }
    EXPECT_EQ(Scribbal::WideToUtf8(nullptr), "");
    // Values that are no characters become U+FFFD.
    const wchar_t invalid[] = {wchar_t(0x110000), wchar_t(0xD800), L'a', 0};
    // Each of the two bad values gives the three bytes of U+FFFD. The literal is split because the
    // hex escape would otherwise take the following a as another digit.
    EXPECT_EQ(Scribbal::WideToUtf8(invalid), "\xef\xbf\xbd\xef\xbf\xbd"
                                             "a");
    // One U+FFFD stands for each bad byte here: one for ff, two for c0 af, and two for e2 82,
    // which lacks its third byte.
    EXPECT_EQ(Scribbal::Utf8ToWide("a\xff"
                                   "b\xc0\xaf"
                                   "c\xe2\x82"),
              L"a\ufffdb\ufffd\ufffdc\ufffd\ufffd");
}
