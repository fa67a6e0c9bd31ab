/*
 * Tests the process-wide logger by writing messages and then reading its file back as lines. The
 * logger is one shared object and its file keeps growing, while the tests expect exact line
 * counts, so each test needs to start with an empty log. The cases cover the line format, long and
 * concurrent messages, Qt's own messages, moving the file, and the escaping of control characters.
 */
#include "Basterra/IM_Logger.h"

#include "support/TestHome.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

QStringList logLines()
{
    // Flushing first brings what was logged so far into the file before it is read.
    IM_Logger::share().flush();
    QFile file(IM_Logger::share().logFilePath());
    // An unreadable log gives an empty list, so the size checks in the tests report it.
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The function's name is part of the expected output ("worker Enter", "worker Leave"), so renaming
// it breaks the first test. The Leave line is written when the scope ends, after the debug line.
void worker()
{
    IM_LOG_ENTER_LEAVE();
    IM_Logger::share().logDebug("working %d", 3);
}

} // namespace

TEST(IM_Logger, WritesTimedLevelledLinesToTheStateFolder)
{
    EXPECT_EQ(IM_Logger::share().logFilePath(),
              TestHome::path() + QStringLiteral("/.local/state/Ostrelle/CastravoAltivo/logs/CastravoAltivo.log"));
    IM_Logger::share().logInfo("hello %s %d", "world", 42);
    IM_Logger::share().logError("bad %s", qUtf8Printable(QStringLiteral("thing é")));
    worker();

    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 5);
    // Captures the level and the message. The time stamp and the bracketed number between them
    // change from run to run, so just their shape is checked.
    const QRegularExpression timed(QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \[(\w+)\] \[\d+\] (.*)$)"));
    const char* expected[][2] = {{"info", "hello world 42"},
                                 {"error", "bad thing é"},
                                 {"info", "worker Enter"},
                                 {"debug", "working 3"},
                                 {"info", "worker Leave"}};
    for (int i = 0; i < 5; ++i) {
        const auto match = timed.match(lines[i]);
        ASSERT_TRUE(match.hasMatch()) << qPrintable(lines[i]);
        EXPECT_EQ(match.captured(1), QLatin1String(expected[i][0]));
        EXPECT_EQ(match.captured(2), QString::fromUtf8(expected[i][1]));
    }
}

TEST(IM_Logger, LongMessagesAndManyThreads)
{
    // Long enough to show a fixed-size format buffer: the first line must end with all 3000
    // characters.
    const std::string longText(3000, 'x');
    IM_Logger::share().logInfo("%s", longText.c_str());
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 100; ++i) {
                IM_Logger::share().logInfo("thread %d line %d", t, i);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    const QStringList lines = logLines();
    // One long line plus 8 threads with 100 lines each. A lost, split or merged line changes the
    // total.
    ASSERT_EQ(lines.size(), 801);
    EXPECT_TRUE(lines.first().endsWith(QString::fromStdString(longText)));
    for (const QString& line : lines.mid(1)) {
        // The order between threads is left open. The pattern asks for a complete message at the
        // line's end, so text from two threads mixed within a line would fail.
        EXPECT_TRUE(line.contains(QRegularExpression(QStringLiteral("thread \\d line \\d+$")))) << qPrintable(line);
    }
}

TEST(IM_Logger, QtMessagesAndMovedLogFile)
{
    IM_Logger::installQtMessageHandler();
    qWarning("from qt %d", 5);
    EXPECT_TRUE(logLines().last().endsWith(QStringLiteral("[error] [default] from qt 5")) ||
                logLines().last().contains(QStringLiteral("from qt 5")));

    const QString moved = TestHome::path() + QStringLiteral("/elsewhere/Product.log");
    ASSERT_TRUE(IM_Logger::share().setLogFilePath(moved));
    IM_Logger::share().logInfo("in the new file");
    // The new file holds just the message logged after the move; earlier lines are not carried
    // over.
    EXPECT_EQ(logLines().size(), 1);
    // A path that cannot be a file leaves the log where it was.
    EXPECT_FALSE(IM_Logger::share().setLogFilePath(moved + QStringLiteral("/under-a-file.log")));
    EXPECT_EQ(IM_Logger::share().logFilePath(), moved);
    // The handler is global to the process, so Qt's default one is put back.
    qInstallMessageHandler(nullptr);
}

// Outside text inside a message cannot start a line of its own: control characters and the
// Unicode line breaks show as escapes, and other text, multi-byte included, is unchanged.
TEST(IM_Logger, ControlCharactersCannotStartALine)
{
    const struct {
        const char* outside;
        const char* logged;
    } rows[] = {
        {"a\nb", "a\\nb"},
        {"a\r\n2026-01-01 00:00:00.000 [error] forged", "a\\r\\n2026-01-01 00:00:00.000 [error] forged"},
        {"tab\there", "tab\\there"},
        {"bell\x07 esc\x1b[31m del\x7f", "bell\\x07 esc\\x1b[31m del\\x7f"},
        {"next\xc2\x85line", "next\\u0085line"},
        {"sep\xe2\x80\xa8par\xe2\x80\xa9", "sep\\u2028par\\u2029"},
        {"caf\xc3\xa9 \xe2\x80\x94 \xc2\xa0ok", "caf\xc3\xa9 \xe2\x80\x94 \xc2\xa0ok"},
    };
    for (const auto& row : rows) {
        IM_Logger::share().logInfo("link %s", row.outside);
    }
    const QStringList lines = logLines();
    // logLines splits at newlines, so one line per row shows that no message broke into two.
    ASSERT_EQ(lines.size(), int(std::size(rows)));
    for (size_t i = 0; i < std::size(rows); ++i) {
        // Matching from "] link " onward covers the whole message, not merely its tail.
        EXPECT_TRUE(lines[int(i)].endsWith(QStringLiteral("] link ") + QString::fromUtf8(rows[i].logged)))
            << qPrintable(lines[int(i)]);
        EXPECT_FALSE(lines[int(i)].contains(QRegularExpression(QStringLiteral("[\\r\\x{85}\\x{2028}\\x{2029}]"))));
    }
}
