// libFuzzer target: bytes as the user's custom-format file, loaded the way the catalogue loads it
// at start. The built-in catalogue comes from CASTRAVO_FUZZ_FORMATS (the build's format file) and
// is read once per process; each input gets a manager of its own over it.

#include "FuzzFolder.h"

#include "Velmora/EncFormatMgr.h"
#include "Velmora/FormatCatalogue.h"
#include "Velmora/FormatItem.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

std::shared_ptr<const FormatCatalogue> g_catalogue;
QString g_folder;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    FuzzFolder::holdHome();
    g_folder = QString::fromStdString(FuzzFolder::path());
    const QString builtIn = qEnvironmentVariable("CASTRAVO_FUZZ_FORMATS");
    QString error;
    g_catalogue = builtIn.isEmpty() ? nullptr : FormatCatalogue::load(builtIn, &error);
    if (!g_catalogue) {
        std::fprintf(stderr, "CASTRAVO_FUZZ_FORMATS must name a readable built-in format file %s\n", qPrintable(error));
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString folder = g_folder + QStringLiteral("/formats");
    const QString custom = folder + QStringLiteral("/CustomFormat2.pro");
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    QFile file(custom);
    if (!file.open(QIODevice::WriteOnly)) {
        std::abort();
    }
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    file.close();
    EncFormatMgr manager(g_catalogue, custom);
    for (const auto& item : manager.customFormats()) {
        tagEncodeParamEx param;
        item->getDefaultSettings(&param);
    }
    return 0;
}
