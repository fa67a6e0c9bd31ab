// One conversion in a process of its own, so a decoder that crashes on hostile media takes down
// this process only. Usage: VelmoraWorker <job.json>. Standard output carries the protocol and
// nothing else; logs go to standard error; commands arrive on standard input.

#include "WorkerCommandReader.h"
#include "WorkerOutput.h"

#include "Velmora/ConvertJobCodec.h"
#include "Velmora/ConvertJobPaths.h"
#include "Velmora/TranscodeControl.h"
#include "Velmora/TranscodePipeline.h"
#include "Velmora/WorkerProtocol.h"

#include <QElapsedTimer>
#include <QFile>

extern "C" {
#include <libavutil/log.h>
}

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

void onTerminate(int)
{
    const int saved = errno;
    const char byte = 't';
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
    errno = saved;
}

// Dies with the parent; refuses to run when the parent is already gone.
bool tieToParent()
{
    if (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0) {
        return false;
    }
    const QByteArray expected = qgetenv("VELMORA_PARENT_PID");
    if (!expected.isEmpty()) {
        return ::getppid() == pid_t(expected.toLongLong());
    }
    return ::getppid() != 1;
}

WorkerProtocol::Event endEvent(WorkerProtocol::Event::Result result, const QString& error)
{
    WorkerProtocol::Event event;
    event.kind = WorkerProtocol::Event::Kind::End;
    event.result = result;
    event.error = error;
    return event;
}

} // namespace

int main(int argc, char** argv)
{
    // The protocol gets a descriptor of its own; whatever a library prints to standard output
    // lands in the log instead.
    const int protocolFd = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (protocolFd < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        return 3;
    }
    if (!tieToParent()) {
        return 4;
    }
    std::signal(SIGPIPE, SIG_IGN);
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return 3;
    }
    struct sigaction action = {};
    action.sa_handler = &onTerminate;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    av_log_set_level(AV_LOG_WARNING); // the default callback writes to standard error

    WorkerOutput output(protocolFd);
    WorkerProtocol::Event hello;
    hello.kind = WorkerProtocol::Event::Kind::Hello;
    output.send(hello);

    if (argc != 2) {
        output.send(endEvent(WorkerProtocol::Event::Result::Failed, QStringLiteral("The conversion job is missing.")));
        return 0;
    }
    QFile file(QFile::decodeName(argv[1]));
    QString error;
    std::optional<ConvertJob> job;
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("The conversion job could not be opened.");
    } else {
        job = ConvertJobCodec::fromJson(file.read(64 * 1024 * 1024), &error);
    }
    if (!job) {
        output.send(endEvent(WorkerProtocol::Event::Result::Failed, error));
        return 0;
    }

    TranscodeControl control;
    WorkerCommandReader reader(control, STDIN_FILENO, g_signalPipe[0]);
    bool accelerated = false;
    QElapsedTimer sinceProgress;
    TranscodePipeline::Callbacks callbacks;
    const auto sendState = [&] {
        WorkerProtocol::Event event;
        event.kind = WorkerProtocol::Event::Kind::State;
        event.state = 3;
        event.accelerated = accelerated;
        output.send(event);
    };
    callbacks.converting = sendState;
    callbacks.accelerated = [&](bool on) {
        accelerated = on;
        sendState();
    };
    callbacks.progress = [&](double done, double total) {
        // The parent shows at most four updates a second; many more would only cost pipe traffic.
        if (sinceProgress.isValid() && sinceProgress.elapsed() < 125) {
            return;
        }
        sinceProgress.start();
        WorkerProtocol::Event event;
        event.kind = WorkerProtocol::Event::Kind::Progress;
        event.done = done;
        event.total = total;
        output.send(event);
    };
    callbacks.fileDone = [&](int index) {
        WorkerProtocol::Event event;
        event.kind = WorkerProtocol::Event::Kind::FileDone;
        event.index = index;
        output.send(event);
    };
    callbacks.cutShort = [&](int index, double at) {
        WorkerProtocol::Event event;
        event.kind = WorkerProtocol::Event::Kind::CutShort;
        event.index = index;
        event.at = at;
        output.send(event);
    };

    TranscodePipeline::Result result = TranscodePipeline::run(*job, control, callbacks, &error);
    if (result == TranscodePipeline::Result::Succeeded && !ConvertJobPaths::placeOutput(*job, &error)) {
        result = TranscodePipeline::Result::Failed;
    }
    switch (result) {
    case TranscodePipeline::Result::Succeeded:
        output.send(endEvent(WorkerProtocol::Event::Result::Succeeded, {}));
        break;
    case TranscodePipeline::Result::Cancelled:
        output.send(endEvent(WorkerProtocol::Event::Result::Cancelled, {}));
        break;
    case TranscodePipeline::Result::Failed:
        output.send(endEvent(WorkerProtocol::Event::Result::Failed, error));
        break;
    }
    return 0;
}
