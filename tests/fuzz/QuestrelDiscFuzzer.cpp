// libFuzzer target: the first byte picks which table of a real two-title disc the remaining bytes
// replace (0: VIDEO_TS.IFO, 1: VTS_01_0.IFO, each with its BUP); the disc is then read as the
// loader does. The disc comes from QUESTREL_FUZZ_DISC (a DVD folder), copied into a private folder.

#include "FuzzFolder.h"

#include "Questrel/IM_MediaItem.h"
#include "Questrel/QVIFOFileInfo.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

QString g_disc;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzFolder::holdHome();
    const QString home = QString::fromStdString(FuzzFolder::path());
    const QString source = qEnvironmentVariable("QUESTREL_FUZZ_DISC") + QStringLiteral("/VIDEO_TS");
    g_disc = home + QStringLiteral("/DISC");
    QDir().mkpath(g_disc + QStringLiteral("/VIDEO_TS"));
    const QStringList files = QDir(source).entryList(QDir::Files);
    if (files.isEmpty()) {
        std::fprintf(stderr, "Set QUESTREL_FUZZ_DISC to a DVD folder.\n");
        std::abort();
    }
    for (const QString& name : files) {
        QFile::copy(source + QLatin1Char('/') + name, g_disc + QStringLiteral("/VIDEO_TS/") + name);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) {
        return 0;
    }
    // The IFO and its backup (BUP) both get the bytes, so a broken table cannot be read around.
    const char* bases[] = {"VIDEO_TS", "VTS_01_0"};
    const QString base = g_disc + QStringLiteral("/VIDEO_TS/") + QLatin1String(bases[data[0] & 1]);
    const QStringList targets{base + QStringLiteral(".IFO"), base + QStringLiteral(".BUP")};
    for (const QString& target : targets) {
        if (!QFile::exists(target + QStringLiteral(".orig"))) {
            QFile::copy(target, target + QStringLiteral(".orig"));
        }
        QFile file(target);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            std::abort();
        }
        file.write(reinterpret_cast<const char*>(data + 1), qint64(size - 1));
    }
    if (const auto disc = QVIFOFileInfo::create(g_disc)) {
        for (const auto& title : disc->programInfos()) {
            (void)IM_MediaItem::createDVDItemWithTitleInfo(title, disc);
        }
    }
    for (const QString& target : targets) {
        QFile::remove(target);
        QFile::copy(target + QStringLiteral(".orig"), target);
    }
    return 0;
}
