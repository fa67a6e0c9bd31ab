/*
 * Gives row tests a delegate that writes each call into one string list and answers the two
 * yes-or-no questions from flags the test sets. A test makes an item, puts a row on it, lets the
 * row call the delegate, then checks the list's content or order.
 */
#pragma once

#include "DataModule/Converter/Controller/MediaItemViewCtrDelegate.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <memory>

class IM_MediaItem;
class MediaItemViewCtr;
class QLabel;

// What the row tests share: a list stand-in that notes every call, and rows on items.
namespace RowTestSupport {

class RecordingList : public MediaItemViewCtrDelegate {
public:
    // In call order. The row pointer is not noted, so calls from several rows sharing one list
    // cannot be told apart.
    QStringList calls;
    // Answer given by mediaitemShouldChange; set it before the row asks.
    bool allowChange = true;
    bool acceptTitle = true;

    void mediaItemStartConverter(MediaItemViewCtr*) override { calls << QStringLiteral("start"); }
    void mediaItemwillPause(MediaItemViewCtr*) override { calls << QStringLiteral("pause"); }
    void mediaItemwillResume(MediaItemViewCtr*) override { calls << QStringLiteral("resume"); }
    void mediaItemwillCancel(MediaItemViewCtr*) override { calls << QStringLiteral("cancel"); }
    void mediaItemWillDelete(MediaItemViewCtr*) override { calls << QStringLiteral("delete"); }
    void mediaItemwillPlay(MediaItemViewCtr*) override { calls << QStringLiteral("play"); }
    // The type becomes part of the entry: type 2 is noted as "edit2".
    void mediaItemwillEdit(MediaItemViewCtr*, int type) override { calls << QStringLiteral("edit%1").arg(type); }
    void mediaItemWillChangeFormat(MediaItemViewCtr*) override { calls << QStringLiteral("format"); }
    void mediaItemWillSearchMetaDataInfo(MediaItemViewCtr*) override { calls << QStringLiteral("metadata"); }
    void mediaItemWillCompress(MediaItemViewCtr*) override { calls << QStringLiteral("compress"); }
    void mediaItemWillResetWhenFinish(MediaItemViewCtr*) override { calls << QStringLiteral("reset"); }
    void mediaItemDidChangeSubtitle(MediaItemViewCtr*) override { calls << QStringLiteral("subtitle"); }
    void mediaItemTrackDidChange(MediaItemViewCtr*) override { calls << QStringLiteral("track"); }
    bool mediaitemShouldChange(MediaItemViewCtr*) override
    {
        calls << QStringLiteral("shouldChange");
        return allowChange;
    }
    bool mediaitemDidChange(MediaItemViewCtr*, const QString& name) override
    {
        // Noted before answering, so a refused name is in the list too.
        calls << QStringLiteral("didChange:") + name;
        return acceptTitle;
    }
    // Counts whole entries only: after "edit2", count("edit") is 0 and count("edit2") is 1.
    int count(const QString& call) const { return static_cast<int>(calls.count(call)); }
};

// An MP4-format item without a file: 640×360 video and stereo sound, 10 s.
std::shared_ptr<IM_MediaItem> plainItem();
std::shared_ptr<MediaItemViewCtr> makeRow(const std::shared_ptr<IM_MediaItem>& item);
QColor textColour(const QLabel* label);

} // namespace RowTestSupport
