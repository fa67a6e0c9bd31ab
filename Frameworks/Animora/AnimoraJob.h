#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

// The job file the GIF maker hands to the Animora tool: an XML property list of one dictionary.
namespace AnimoraJobKeys {
inline const QString kType = QStringLiteral("type");
inline const QString kContent = QStringLiteral("content");
inline const QString kDelayTime = QStringLiteral("DelayTime");
inline const QString kDstPath = QStringLiteral("dstPath");
inline const QString kTypePhoto = QStringLiteral("photo");
} // namespace AnimoraJobKeys

// One GIF to write: frame files in order, each shown `delaySeconds`, written at `dstPath`.
struct AnimoraJob {
    QStringList framePaths;
    double delaySeconds = 0.0;
    QString dstPath;

    // The job of a dictionary; false with a sentence in `error` when it is not one Animora can do
    // (no frames, a relative path, no positive delay).
    static bool fromMap(const QVariantMap& map, AnimoraJob* job, QString* error);
    // The job of a job file, as above.
    static bool read(const QString& path, AnimoraJob* job, QString* error);
    QVariantMap toMap() const;
};
