/*
 * Runs ffmpeg to write metadata onto a stream copy of a fixture, and ffprobe to read tags and
 * cover streams back as JSON. The functions share only the file path, so a test can make a copy,
 * change it and probe it again. Each process is waited for with a time limit.
 */
#include "support/TagFixtures.h"

#include "support/MediaFixtures.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace TagFixtures {

QString taggedCopy(const QString& folder, const QString& name, bool video, const QStringList& tags)
{
    const QString source =
        video ? MediaFixtures::videoWithAudio() : MediaFixtures::audioOnly(1.0, QStringLiteral("mp3"));
    if (source.isEmpty()) {
        return {};
    }
    const QString path = QDir(folder).filePath(name);
    // "-y" replaces an existing file without asking, and "-c copy" keeps the streams as they are,
    // so only the metadata changes.
    QStringList arguments{
        QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-i"), source,
        QStringLiteral("-c"), QStringLiteral("copy")};
    // Each tag becomes its own pair of arguments, so two tags add four. No shell is involved, so
    // spaces in a value need no quoting.
    for (const QString& tag : tags) {
        arguments << QStringLiteral("-metadata") << tag;
    }
    arguments << path;
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), arguments);
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0
               ? path
               : QString();
}

QVariantMap probedTags(const QString& path)
{
    QProcess ffprobe;
    ffprobe.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-of"),
                                              QStringLiteral("json"), QStringLiteral("-show_format"), path});
    if (!ffprobe.waitForFinished(30000)) {
        return {};
    }
    const QJsonObject format =
        QJsonDocument::fromJson(ffprobe.readAllStandardOutput()).object().value(QStringLiteral("format")).toObject();
    const QVariantMap tags = format.value(QStringLiteral("tags")).toObject().toVariantMap();
    // Keys that differ only in case fall together and the later one in map order wins: "TITLE"
    // sorts before "title", so the value of "title" stays.
    QVariantMap lower;
    for (auto it = tags.begin(); it != tags.end(); ++it) {
        lower.insert(it.key().toLower(), it.value());
    }
    return lower;
}

int attachedPictures(const QString& path)
{
    QProcess ffprobe;
    ffprobe.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-of"),
                                              QStringLiteral("json"), QStringLiteral("-show_streams"), path});
    // The exit code is checked because 0 is a valid count, so a failed probe must not look like a
    // file without a cover.
    if (!ffprobe.waitForFinished(30000) || ffprobe.exitCode() != 0) {
        return -1;
    }
    int pictures = 0;
    const QJsonArray streams =
        QJsonDocument::fromJson(ffprobe.readAllStandardOutput()).object().value(QStringLiteral("streams")).toArray();
    for (const QJsonValue& stream : streams) {
        const QJsonObject disposition = stream.toObject().value(QStringLiteral("disposition")).toObject();
        pictures += disposition.value(QStringLiteral("attached_pic")).toInt() == 1 ? 1 : 0;
    }
    return pictures;
}

} // namespace TagFixtures
