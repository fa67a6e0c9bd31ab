// libFuzzer target: bytes as the deployment's feedback configuration file (key = value lines),
// written as a private file of this user and loaded as the feedback reporter loads it.

#include "FuzzFolder.h"

#include "Tellwick/TellwickConfig.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

std::string g_path;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzFolder::holdHome();
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    g_path = FuzzFolder::file("feedback.conf");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Only a file no one else may read is loaded at all.
    const int fd = ::open(g_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || ::write(fd, data, size) != ssize_t(size) || ::close(fd) != 0) {
        std::perror("cannot write the configuration");
        std::abort();
    }
    if (const auto config = TellwickConfig::load(QString::fromStdString(g_path))) {
        (void)config->settingsUrl.size();
    }
    return 0;
}
