/*
 * Translates between a property-list dictionary and a job, checking every value on the way in. A
 * file is read into a map and goes through the same checks as a map given directly. The error
 * pointer is written without a test on failure, so callers must pass one.
 */
#include "Animora/AnimoraJob.h"

#include "Platform/PropertyList.h"

#include <QDir>
#include <QFileInfo>

using namespace AnimoraJobKeys;

bool AnimoraJob::fromMap(const QVariantMap& map, AnimoraJob* job, QString* error)
{
    const auto fail = [error](const QString& sentence) {
        *error = sentence;
        return false;
    };
    if (map.value(kType).toString() != kTypePhoto) {
        return fail(QStringLiteral("The job file does not ask for a GIF of pictures."));
    }
    const QVariant content = map.value(kContent);
    // A QStringList converts too, so the map made by toMap() passes here as well as a list read
    // from a file.
    if (!content.canConvert<QVariantList>()) {
        return fail(QStringLiteral("The job file lists no frames."));
    }
    QStringList frames;
    for (const QVariant& entry : content.toList()) {
        const QString path = entry.toString();
        if (path.isEmpty() || QDir::isRelativePath(path)) {
            return fail(QStringLiteral("A frame path is not absolute: \"%1\".").arg(path));
        }
        frames << path;
    }
    if (frames.isEmpty()) {
        return fail(QStringLiteral("The job file lists no frames."));
    }
    bool numeric = false;
    const double delay = map.value(kDelayTime).toDouble(&numeric);
    // The negated comparison also refuses NaN. The limits fit GIF's 16-bit count of hundredths:
    // 0.005 s rounds up to 1, and 655.35 s is 65535.
    if (!numeric || !(delay >= 0.005) || delay > 655.35) {
        return fail(QStringLiteral("The frame delay must lie between 0.01 and 655.35 seconds."));
    }
    const QString dst = map.value(kDstPath).toString();
    // A path ending in a slash has an empty file name and is refused as a folder.
    if (dst.isEmpty() || QDir::isRelativePath(dst) || QFileInfo(dst).fileName().isEmpty()) {
        return fail(QStringLiteral("The GIF's path is not an absolute file path: \"%1\".").arg(dst));
    }
    // Assigned only after every check, so a refused map leaves the caller's job untouched.
    job->framePaths = frames;
    job->delaySeconds = delay;
    job->dstPath = QDir::cleanPath(dst);
    return true;
}

bool AnimoraJob::read(const QString& path, AnimoraJob* job, QString* error)
{
    const QVariant value = PropertyList::readFile(path);
    if (value.typeId() != QMetaType::QVariantMap) {
        *error = QStringLiteral("The job file \"%1\" cannot be read as a property list.").arg(path);
        return false;
    }
    return fromMap(value.toMap(), job, error);
}

QVariantMap AnimoraJob::toMap() const
{
    return {{kType, kTypePhoto}, {kContent, framePaths}, {kDelayTime, delaySeconds}, {kDstPath, dstPath}};
}
