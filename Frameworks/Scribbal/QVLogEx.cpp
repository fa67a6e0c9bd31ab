/*
 * Formats a message, puts the local time in front and appends it to the log file as UTF-8. QVLogEx
 * does the formatting before it takes the mutex; folder creation, opening, writing and closing
 * happen under it. The path is worked out and the file opened anew on each call, so the log may be
 * removed or moved between calls.
 */
#include "Scribbal/QVLogEx.h"

#include "Scribbal/WideText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <cwchar>
#include <mutex>
#include <vector>

namespace {

std::mutex g_logMutex;

// Makes every missing folder of `path` (not its last part), private to the user.
void makeParentFolders(const std::string& path)
{
    // The search starts at 1 to skip the root slash: "/a/b/c.log" makes "/a", then "/a/b". The
    // result of mkdir is ignored because the folder usually exists; a real failure shows when the
    // file is opened.
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        mkdir(path.substr(0, slash).c_str(), 0700);
    }
}

// The formatted text, grown until it fits; the format itself when it cannot be formatted.
std::wstring format(const wchar_t* text, va_list arguments)
{
    // vswprintf reports a buffer that is too small only as a negative value, without the size it
    // needs, so the capacity grows from 1024 by factors of 4 up to 1048576 characters.
    for (std::size_t capacity = 1024; capacity <= 1u << 20; capacity *= 4) {
        std::vector<wchar_t> buffer(capacity);
        va_list copy;
        // Formatting uses up a va_list, so each try works on a fresh copy.
        va_copy(copy, arguments);
        const int length = std::vswprintf(buffer.data(), capacity, text, copy);
        va_end(copy);
        if (length >= 0) {
            return std::wstring(buffer.data(), std::size_t(length));
        }
    }
    return text;
}

std::string timePrefix()
{
    timeval now{};
    gettimeofday(&now, nullptr);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    char text[64];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    // Appends the milliseconds, padded to three digits: 45678 microseconds give ".045 ".
    std::snprintf(text + length, sizeof text - length, ".%03d ", int(now.tv_usec / 1000));
    return text;
}

} // namespace

namespace Scribbal {

std::string LogFilePath()
{
    std::string base;
    // Only absolute values are accepted, since a relative one would make the log's place depend on
    // the working directory.
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && state[0] == '/') {
        base = state;
    } else if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
        base = std::string(home) + "/.local/state";
    } else {
        base = "/tmp";
    }
    return base + "/Ostrelle/CastravoAltivo/logs/capture.log";
}

} // namespace Scribbal

void QVLogEx(const wchar_t* text, ...)
{
    if (!text) {
        return;
    }
    va_list arguments;
    va_start(arguments, text);
    std::wstring message = format(text, arguments);
    va_end(arguments);
    // Strips line ends from the end of the message, so "done\r\n" is logged as "done" plus the one
    // newline added below.
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r')) {
        message.pop_back();
    }
    const std::string line = timePrefix() + Scribbal::WideToUtf8(message.c_str()) + "\n";

    std::lock_guard lock(g_logMutex);
    const std::string path = Scribbal::LogFilePath();
    makeParentFolders(path);
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (file < 0) {
        return;
    }
    // One write per line: with O_APPEND, lines of other processes do not cut into it either.
    std::size_t written = 0;
    // write may take fewer bytes than offered; the loop then goes on with the rest and gives up on
    // an error.
    while (written < line.size()) {
        const ssize_t n = write(file, line.data() + written, line.size() - written);
        if (n <= 0) {
            break;
        }
        written += std::size_t(n);
    }
    close(file);
}
