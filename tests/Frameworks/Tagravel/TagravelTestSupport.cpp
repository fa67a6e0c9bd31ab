/*
 * Gives tag tests a media file of their own to change, and turns the item's asynchronous reads and
 * saves into blocking calls. RecordingDelegate appends one event per callback; readAndWait and
 * saveAndWait attach it, start the work and let waitFor poll its list for the outcome. What was
 * written is checked through ffprobe, whose JSON from probe feeds formatTags and
 * hasAttachedPicture, so the tag code is not used to verify itself.
 */
#include "TagravelTestSupport.h"

#include "support/MediaFixtures.h"
#include "support/TestWait.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <gtest/gtest.h>

namespace TagravelTestSupport {

QString copyOfFixture(const QString& folder, bool video, const QString& extension, const QStringList& arguments,
                      const QString& name)
{
    MediaFixtures::Request request;
    request.video = video;
    request.audio = true;
    request.extension = extension;
    request.outputArguments = arguments;
    const QString fixture = MediaFixtures::make(request);
    if (fixture.isEmpty()) {
        return {};
    }
    const QString copy = QDir(folder).filePath(name.isEmpty() ? QStringLiteral("media.") + extension : name);
    // QFile::copy refuses to overwrite, so an earlier copy under the same name has to go first. A
    // copy that fails gives an empty path, just as a failed fixture does.
    QFile::remove(copy);
    return QFile::copy(fixture, copy) ? copy : QString();
}

QImage writePicture(const QString& path, QSize size, bool noisy)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 90));
    if (noisy) {
        auto* random = QRandomGenerator::global();
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                // The OR forces the top byte, alpha, to opaque and leaves 24 random colour bits:
                // 0x00123456 becomes 0xFF123456.
                image.setPixel(x, y, random->generate() | 0xFF000000u);
            }
        }
    }
    image.save(path, "PNG");
    return image;
}

QJsonObject probe(const QString& path)
{
    QProcess ffprobe;
    ffprobe.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_format"),
                                              QStringLiteral("-show_streams"), QStringLiteral("-of"),
                                              QStringLiteral("json"), path});
    // If ffprobe is absent, fails or runs past 30 seconds, its output does not parse and the
    // result is an empty object. Callers then see missing tags, not an error.
    ffprobe.waitForFinished(30000);
    return QJsonDocument::fromJson(ffprobe.readAllStandardOutput()).object();
}

QVariantMap formatTags(const QJsonObject& probe)
{
    QVariantMap tags;
    auto add = [&](const QJsonObject& object) {
        for (auto it = object.begin(); it != object.end(); ++it) {
            // insert replaces an older value, so the order of the calls below decides which one
            // wins. Lower case makes TITLE and title one entry.
            tags.insert(it.key().toLower(), it.value().toString());
        }
    };
    // Ogg keeps its comments with the stream.
    for (const QJsonValue& stream : probe.value(QStringLiteral("streams")).toArray()) {
        add(stream.toObject().value(QStringLiteral("tags")).toObject());
    }
    add(probe.value(QStringLiteral("format")).toObject().value(QStringLiteral("tags")).toObject());
    return tags;
}

bool hasAttachedPicture(const QJsonObject& probe)
{
    for (const QJsonValue& stream : probe.value(QStringLiteral("streams")).toArray()) {
        if (stream.toObject().value(QStringLiteral("disposition")).toObject().value(QStringLiteral("attached_pic")).toInt() == 1) {
            return true;
        }
    }
    return false;
}

void RecordingDelegate::record(const QString& event)
{
    // Callbacks are expected on the thread of the application object. The flag is sticky: one
    // stray callback sets it for the delegate's whole life.
    if (QThread::currentThread() != QCoreApplication::instance()->thread()) {
        offGuiThread = true;
    }
    events.append(event);
}

void RecordingDelegate::mediaFileDidStart(MediaFileItem&)
{
    record(QStringLiteral("start"));
}

void RecordingDelegate::mediaFileLoadFinish(MediaFileItem&)
{
    record(QStringLiteral("load"));
}

void RecordingDelegate::mediaFileSaveFinish(MediaFileItem&)
{
    record(QStringLiteral("save"));
}

void RecordingDelegate::mediaFileDidFailed(MediaFileItem&, const MediaFileError& error)
{
    // Nothing here resets the code after a later success. A test that waits for lastCode >= 0
    // therefore needs a delegate that has not yet heard a failure.
    lastCode = error.code();
    record(QStringLiteral("failed %1").arg(error.code()));
}

namespace {

bool waitFor(RecordingDelegate& delegate, const QString& success)
{
    // Events already in the list are passed over, so the "load" of an earlier read cannot end a
    // later wait. The count is taken after the work was started, which relies on the final event
    // arriving later and not from within the starting call.
    const qsizetype before = delegate.events.size();
    const bool ended = TestWait::until([&] {
        for (qsizetype i = before; i < delegate.events.size(); ++i) {
            if (delegate.events.at(i) == success || delegate.events.at(i).startsWith(QLatin1String("failed"))) {
                return true;
            }
        }
        return false;
    }, 60000);
    // An ended wait has seen at least one new event, so last() is valid. Success must also be the
    // last event; a failure reported after it makes the result false.
    const bool ok = ended && delegate.events.last() == success;
    if (!ok) {
        ADD_FAILURE() << "events: " << qPrintable(delegate.events.join(QLatin1Char(',')));
    }
    return ok;
}

} // namespace

bool readAndWait(MediaFileItem& item, RecordingDelegate& delegate)
{
    item.setDelegate(&delegate);
    item.readMetaInfo();
    return waitFor(delegate, QStringLiteral("load"));
}

bool saveAndWait(MediaFileItem& item, RecordingDelegate& delegate)
{
    item.setDelegate(&delegate);
    item.saveMetaInfo();
    return waitFor(delegate, QStringLiteral("save"));
}

} // namespace TagravelTestSupport
