#pragma once

// What a bench program that runs the conversion engine in its own process sets up first: the
// build's resources and worker (unless the caller names others) and the format catalogue.

#include "Velmora/EncFormatMgr.h"

#include <QByteArray>
#include <QFileInfo>
#include <QString>

#include <cstdio>

namespace BenchEngine {

inline void useBuildEngine(const char* resources, const char* worker)
{
    if (qEnvironmentVariableIsEmpty("CASTRAVO_RESOURCES")) {
        qputenv("CASTRAVO_RESOURCES", resources);
    }
    if (qEnvironmentVariableIsEmpty("VELMORA_WORKER") && QFileInfo::exists(QString::fromLocal8Bit(worker))) {
        qputenv("VELMORA_WORKER", worker);
    }
}

// The catalogue the engine reads muxers and encoders from, with no custom formats (their file is
// kept in `customFolder`); null, with the reason printed, when it cannot be read.
inline EncFormatMgr* loadCatalogue(const QString& customFolder, const char* program)
{
    EncFormatMgr* formats = EncFormatMgr::sharedManager(QString::fromLocal8Bit(qgetenv("CASTRAVO_RESOURCES")) +
                                                            QLatin1Char('/') + kBuiltInFormatFileName,
                                                        customFolder + QLatin1Char('/') + kCustomFormatFileName);
    if (!formats->isLoaded()) {
        std::fprintf(stderr, "%s: no format catalogue: %s\n", program, qPrintable(formats->loadError()));
        return nullptr;
    }
    return formats;
}

} // namespace BenchEngine
