#pragma once

#include "MainModule/Edit/Trim/Timeline/Model/ComObject.h"

#include <QList>

#include <cstdint>
#include <memory>
#include <mutex>

class CommonClip;
class IM_WaveformPlot;
class TrimSection;

// The one track of the timeline: the clips of the item's sections in the item's order. Every
// insertion and removal changes the item's section list and the clip list together, under the
// track's lock (readers take none). GUI thread.
class CommonTrack : public ComObject {
public:
    static constexpr int64_t kTrackTypeVideo = 0;
    static constexpr int64_t kTrackTypeAudio = 1;

    using ClipList = QList<std::shared_ptr<CommonClip>>;

    // initTrackWithMediaItem: type 0 when the item has video, else 1; an audio track makes the
    // item's waveform source (not started yet).
    explicit CommonTrack(std::shared_ptr<IM_MediaItem> mediaItem);
    ~CommonTrack() override;

    int64_t trackType() const { return m_trackType; }
    const std::shared_ptr<IM_WaveformPlot>& waveformPlot() const { return m_waveformPlot; }

    // One clip per usable section of the item (an item without sections gets one over its whole
    // length), laid at the running total of the exact section lengths; the first is focused.
    // Sections no clip can be made of are logged and taken out of the item, so the clip list and
    // the item's list keep standing for each other.
    void initClipsFormMediaItemTrimSections();

    const ClipList& getAllClips() const { return m_clips; }
    // The focused clips in order; empty when none is.
    ClipList focusClips() const;

    // An audio clip (with the track's waveform) on an audio track, a video clip on a video track;
    // null without an item or a section.
    std::shared_ptr<CommonClip> createClipWithMediaItem(const std::shared_ptr<IM_MediaItem>& item,
                                                        const std::shared_ptr<TrimSection>& section) const;
    // Takes the clip's section out of the item and the clip out of the list; nothing for a clip
    // the track does not hold.
    void removeClip(const std::shared_ptr<CommonClip>& clip);
    // With `isAddClip`: every focus off, the clip focused, its section inserted into the item and
    // the clip into the list at `index`, at `position`. Without: only the position is set.
    void addOrMoveClip(const std::shared_ptr<CommonClip>& clip, int64_t position, qsizetype index, bool isAddClip);
    void setClipStartTime(CommonClip& clip, int64_t ms);
    void setClipEndTime(CommonClip& clip, int64_t ms);
    // The clip's own edge only: the start moves by `offsetMs` (and the position with it) or the
    // end does. Neither limits the offset nor moves other clips.
    void leftTrimClip(CommonClip& clip, int64_t offsetMs);
    void rightTrimClip(CommonClip& clip, int64_t offsetMs);
    void resetAllFocusClips();

    qsizetype indexOfClip(const CommonClip* clip) const;
    // Clips laid end to end from 0 in list order (moveForwardClipsAfterRemovedClips).
    void layClipsEndToEnd();

private:
    bool isUsable(const TrimSection* section) const;

    int64_t m_trackType = kTrackTypeVideo;
    std::shared_ptr<IM_WaveformPlot> m_waveformPlot;
    ClipList m_clips;
    std::mutex m_clipsLock;
};
