#pragma once

#include "Questrel/tagEncodeParamEx.h"
#include "Velmora/ConvertTaskState.h"

#include <QImage>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class EncFormatMgr;
class FormatItem;
class IM_ConvertTask;
class IM_ConvertTaskDelegate;
class IM_MediaItem;

// What the conversion tests share: records, probed items, output folders and ffprobe's view of
// a written file.
namespace ConvertTestSupport {

// MP4 with H.264 at `width`×`height` and `rate`, AAC 44.1 kHz stereo.
tagEncodeParamEx mp4Record(int width, int height, double rate = 25.0);
// The item of a media file's first program; null when it cannot be probed.
std::shared_ptr<IM_MediaItem> probed(const QString& path);
// A folder of the test's home, made when missing.
QString outputFolder(const QString& name);
// Every file of `folder`, hidden ones (temporary files) included.
QStringList folderEntries(const QString& folder);

// Converts `item` to `output` in a worker process and waits for the end: the final state, and the
// task's sentence in `error`. `listener` also hears the task's messages; `prepare` sets the task's
// options before it starts.
ConvertTaskState convert(const std::shared_ptr<IM_MediaItem>& item, const QString& output, QString* error = nullptr,
                         const std::shared_ptr<IM_ConvertTaskDelegate>& listener = nullptr,
                         const std::function<void(IM_ConvertTask&)>& prepare = {});

// The built-in catalogue, loaded as the application loads it.
EncFormatMgr* formats();
// What the application does when the user picks a format: the format's default record, its
// automatic values taken from the source (automatic bit rates left to the encoder's quality
// mode), then fitted to what the encoders take.
void applyFormat(IM_MediaItem& item, const FormatItem& format);

// Runs the ffmpeg tool (quiet, overwriting); false, with its complaint printed, when it fails.
bool ffmpeg(const QStringList& arguments);

// ffprobe's JSON of the format and streams (plus `extra` arguments); empty when it fails.
QJsonObject ffprobe(const QString& path, const QStringList& extra = {});
// The first stream of `type` ("video", "audio", "subtitle"); empty when there is none.
QJsonObject streamOfType(const QJsonObject& probe, const QString& type);
// A stream's duration in seconds.
double duration(const QJsonObject& stream);
// Mean absolute difference of two pictures at a common small size, 0 to 255.
double difference(const QImage& a, const QImage& b);

} // namespace ConvertTestSupport
