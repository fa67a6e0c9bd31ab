/*
 * Carries SIGTERM and SIGINT from signal context to the event loop through a pipe. The pipe and
 * the earlier handlers are file-level state because the static onSignal has no object to reach, so
 * a second instance would overwrite those of the first.
 */
#include "MainModule/AppEntry/QuitSignalHandler.h"

#include "Basterra/IM_Logger.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <unistd.h>

namespace {

// The pipe from the handler to the GUI thread: [0] read there, [1] written by the handler.
int g_pipe[2] = {-1, -1};
struct sigaction g_previous[2] = {};
constexpr int kSignals[2] = {SIGTERM, SIGINT};

} // namespace

QuitSignalHandler::QuitSignalHandler(QObject* parent) : QObject(parent)
{
    // Non-blocking at both ends: a full pipe cannot hang the handler, and readSignal's loop ends
    // once the pipe is empty instead of stopping the GUI thread.
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        IM_Logger::share().logError("SIGTERM and SIGINT cannot be followed: %s", std::strerror(errno));
        return;
    }
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignalHandler::readSignal);
    struct sigaction action = {};
    action.sa_handler = &QuitSignalHandler::onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(kSignals); ++i) {
        ::sigaction(kSignals[i], &action, &g_previous[i]);
    }
}

QuitSignalHandler::~QuitSignalHandler()
{
    if (!m_notifier) {
        return;
    }
    // The earlier handlers come back before the pipe closes, so onSignal is no longer installed
    // when its descriptor goes.
    for (size_t i = 0; i < std::size(kSignals); ++i) {
        ::sigaction(kSignals[i], &g_previous[i], nullptr);
    }
    delete m_notifier;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void QuitSignalHandler::onSignal(int signal)
{
    // Only what is safe in a signal handler: one write, errno left as it was.
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &number, 1);
    errno = saved;
}

void QuitSignalHandler::readSignal()
{
    unsigned char number = 0;
    bool received = false;
    // Draining the pipe turns several signals into one quit. `number` keeps the last byte read:
    // after SIGINT and then SIGTERM, 15 is logged.
    while (::read(g_pipe[0], &number, 1) == 1) {
        received = true;
    }
    if (received) {
        IM_Logger::share().logInfo("signal %d received: quitting", int(number));
        QCoreApplication::quit();
    }
}
