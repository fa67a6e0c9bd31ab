#pragma once

#include <QList>

#include <cstdint>
#include <memory>
#include <mutex>

class CommonClip;
class CommonTimelineDelegate;
class CommonTrack;
class IM_MediaItem;

// The trim window's timeline: the kept sections of one item as clips on one track, in
// milliseconds of the joined sections. Every edit writes straight into the item's section list,
// so the preview and the conversion follow it. GUI thread; the length and the delete hold the
// re-entrant lock "GetInfoFromTimeline", as the delete's change notice asks for the length again
// on the same thread.
class CommonTimeline {
public:
    using ClipList = QList<std::shared_ptr<CommonClip>>;

    static CommonTimeline& defaultCommonTimeline();

    CommonTimeline();
    ~CommonTimeline();
    CommonTimeline(const CommonTimeline&) = delete;
    CommonTimeline& operator=(const CommonTimeline&) = delete;

    // Not owned; clears with nullptr.
    void setDelegate(CommonTimelineDelegate* delegate) { m_delegate = delegate; }
    CommonTimelineDelegate* delegate() const { return m_delegate; }

    // Drops the old track and loads the item's sections.
    void resetMediaItem(const std::shared_ptr<IM_MediaItem>& item);
    int64_t mediaTrackType() const;
    QList<std::shared_ptr<CommonTrack>> allTrack() const;
    // The media track's live list for type 0 or 1; null for other types or without a track.
    const ClipList* allClipByTrackType(int64_t trackType, int32_t trackIndex) const;
    // The focused clip when exactly one is focused.
    std::shared_ptr<CommonClip> selectedClip() const;
    int64_t timelineLength();

    void splitFocusClipsAtPosition(int64_t positionMs, bool isPlaying);
    void deleteFocusClips();
    // The two halves of a move: take the focused clips out when the drag starts, put them back
    // moved by the drag offset when it ends.
    void removeFocusClipsFromTimeline();
    void moveFocusClipsOffSetTime(int64_t offsetMs, int32_t offsetTrackIndex);
    void leftTrimClip(const std::shared_ptr<CommonClip>& clip, int64_t offsetMs);
    void rightTrimClip(const std::shared_ptr<CommonClip>& clip, int64_t offsetMs);
    void setIndexClipFocus(int32_t index, bool focus, int64_t trackType, int32_t trackIndex, bool resetPreFocus);
    void resetAllFocusClips();
    std::shared_ptr<CommonTrack> ownerOfClip(const std::shared_ptr<CommonClip>& clip) const;

    // The clips taken out by the first half of a move, until the second half.
    const ClipList& movedClips() const { return m_movedClips; }

private:
    void trimClip(const std::shared_ptr<CommonClip>& clip, int64_t offsetMs, bool left);

    std::shared_ptr<CommonTrack> m_mediaTrack;
    ClipList m_movedClips;
    CommonTimelineDelegate* m_delegate = nullptr;
    std::recursive_mutex m_getInfoFromTimeline;
};
