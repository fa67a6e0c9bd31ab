#pragma once

#include "Tagravel/MediaFileError.h"
#include "Tagravel/MediaFileItem.h"

#include <QImage>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <memory>

// Shared by the tag service tests: fixtures copied into a private folder, a delegate that records
// what it hears, and blocking read and save helpers.
namespace TagravelTestSupport {

// A fresh copy of a fixture made by ffmpeg (audio and/or video, extension, extra arguments)
// in `folder`; empty when ffmpeg failed.
QString copyOfFixture(const QString& folder, bool video, const QString& extension, const QStringList& arguments,
                      const QString& name = QString());

// A PNG picture of `size` written to `path`; noisy pictures compress badly, so they are large.
QImage writePicture(const QString& path, QSize size, bool noisy = false);

// ffprobe's -show_format -show_streams as JSON.
QJsonObject probe(const QString& path);
// The tags of the format and of its streams (the format's win), keys in lower case.
QVariantMap formatTags(const QJsonObject& probe);
bool hasAttachedPicture(const QJsonObject& probe);

class RecordingDelegate : public MediaFileItemDelegate {
public:
    void mediaFileDidStart(MediaFileItem&) override;
    void mediaFileLoadFinish(MediaFileItem&) override;
    void mediaFileSaveFinish(MediaFileItem&) override;
    void mediaFileDidFailed(MediaFileItem&, const MediaFileError& error) override;

    QStringList events; // "start", "load", "save", "failed <code>"
    bool offGuiThread = false;
    int lastCode = -1;

private:
    void record(const QString& event);
};

// Reads the item and waits for the end; false (with the event list in the test output) when it
// failed or timed out.
bool readAndWait(MediaFileItem& item, RecordingDelegate& delegate);
bool saveAndWait(MediaFileItem& item, RecordingDelegate& delegate);

} // namespace TagravelTestSupport
