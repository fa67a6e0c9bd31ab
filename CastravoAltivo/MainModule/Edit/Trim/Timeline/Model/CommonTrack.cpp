/*
 * Keeps a list of clips in step with the item's trim sections. Loading turns each usable section
 * into an audio or video clip and drops the rest from the item; later insertions and removals
 * change both lists at the same index, under one lock. Trims change only the clip they are given,
 * and a removal leaves a gap, so positions join up again only once the clips are laid end to end.
 * Focus is a flag on the clips themselves, and the list order decides what a focus query returns.
 */
#include "CommonTrack.h"

#include "AudioClip.h"
#include "VideoClip.h"

#include "Basterra/IM_Logger.h"
#include "Lumivar/IM_WaveformPlot.h"
#include "Questrel/IM_MediaItem.h"
#include "Questrel/TrimSection.h"

#include <cmath>
#include <utility>

CommonTrack::CommonTrack(std::shared_ptr<IM_MediaItem> mediaItem) : ComObject(std::move(mediaItem))
{
    // The parameter has been moved from by now and hides the method of the same name, so the item
    // is read back through this.
    const auto& item = this->mediaItem();
    m_trackType = item && item->hasVideo() ? kTrackTypeVideo : kTrackTypeAudio;
    if (item && m_trackType == kTrackTypeAudio) {
        m_waveformPlot = std::make_shared<IM_WaveformPlot>(item);
    }
}

CommonTrack::~CommonTrack() = default;

bool CommonTrack::isUsable(const TrimSection* section) const
{
    // Non-finite values have to go first, as they have no integer millisecond value. The bounds
    // are then compared in whole milliseconds, and a section of zero length passes. The item must
    // not be null here.
    if (!section || !std::isfinite(section->start()) || !std::isfinite(section->length())) {
        return false;
    }
    const int64_t start = TimelineTime::msFromSeconds(section->start());
    const int64_t end = TimelineTime::msFromSeconds(section->end());
    const int64_t itemLength = TimelineTime::msFromSeconds(mediaItem()->length());
    return start >= 0 && start <= end && end <= itemLength;
}

void CommonTrack::initClipsFormMediaItemTrimSections()
{
    const auto item = mediaItem();
    if (!item) {
        return;
    }
    std::lock_guard lock(m_clipsLock);
    m_clips.clear();
    if (item->trimSections().isEmpty()) {
        item->addTrimSection(std::make_shared<TrimSection>(0.0, std::max(0.0, item->length())));
    }
    // Summed in fractions and cut only for each position, so errors don't build up: three sections
    // of 0.3336 s start at 0, 333 and 667, where adding cut lengths would put the third at 666.
    double runningMs = 0.0;
    // A copy, because the loop takes unusable sections out of the item while it walks.
    const auto sections = item->trimSections();
    for (const auto& section : sections) {
        std::shared_ptr<CommonClip> clip = isUsable(section.get()) ? createClipWithMediaItem(item, section) : nullptr;
        if (!clip) {
            IM_Logger::share().logError("%s TrimSection to CommonClip:trackType=%d failed!", __func__,
                                        int(m_trackType));
            item->removeTrimSection(section);
            continue;
        }
        clip->setPosition(int64_t(std::trunc(runningMs)));
        runningMs += section->length() * 1000.0;
        m_clips.append(std::move(clip));
    }
    if (!m_clips.isEmpty()) {
        m_clips.first()->setFocus(true);
    }
}

CommonTrack::ClipList CommonTrack::focusClips() const
{
    ClipList focused;
    for (const auto& clip : m_clips) {
        if (clip->focus()) {
            focused.append(clip);
        }
    }
    return focused;
}

std::shared_ptr<CommonClip> CommonTrack::createClipWithMediaItem(const std::shared_ptr<IM_MediaItem>& item,
                                                                 const std::shared_ptr<TrimSection>& section) const
{
    if (!item || !section) {
        return nullptr;
    }
    std::shared_ptr<CommonClip> clip;
    if (m_trackType == kTrackTypeAudio) {
        clip = std::make_shared<AudioClip>(item, section, m_waveformPlot);
        clip->setClipType(CommonClip::kClipTypeAudio);
    } else {
        clip = std::make_shared<VideoClip>(item, section);
        clip->setClipType(CommonClip::kClipTypeVideo);
    }
    return clip;
}

void CommonTrack::removeClip(const std::shared_ptr<CommonClip>& clip)
{
    std::lock_guard lock(m_clipsLock);
    if (!clip || !m_clips.contains(clip)) {
        return;
    }
    if (mediaItem()) {
        mediaItem()->removeTrimSection(clip->trimSection());
    }
    m_clips.removeOne(clip);
}

void CommonTrack::addOrMoveClip(const std::shared_ptr<CommonClip>& clip, int64_t position, qsizetype index,
                                bool isAddClip)
{
    if (!clip) {
        return;
    }
    if (!isAddClip) {
        clip->setPosition(position);
        return;
    }
    std::lock_guard lock(m_clipsLock);
    for (const auto& other : m_clips) {
        other->setFocus(false);
    }
    clip->setFocus(true);
    // The same clamped index serves both lists, which keeps them parallel. With three clips, -1
    // becomes 0 and 9 becomes 3, an append.
    const qsizetype at = std::clamp<qsizetype>(index, 0, m_clips.size());
    if (mediaItem()) {
        mediaItem()->insertTrimSection(clip->trimSection(), at);
    }
    clip->setPosition(position);
    m_clips.insert(at, clip);
}

void CommonTrack::setClipStartTime(CommonClip& clip, int64_t ms)
{
    clip.setClipStartTime(ms);
}

void CommonTrack::setClipEndTime(CommonClip& clip, int64_t ms)
{
    clip.setClipEndTime(ms);
}

void CommonTrack::leftTrimClip(CommonClip& clip, int64_t offsetMs)
{
    // End minus duration gives the present start: with end 5000, duration 3000 and offset 500 the
    // start goes from 2000 to 2500, and a position of 1000 becomes 1500.
    setClipStartTime(clip, clip.clipEndTime() - clip.duration() + offsetMs);
    clip.setPosition(clip.position() + offsetMs);
}

void CommonTrack::rightTrimClip(CommonClip& clip, int64_t offsetMs)
{
    setClipEndTime(clip, clip.clipStartTime() + clip.duration() + offsetMs);
}

void CommonTrack::resetAllFocusClips()
{
    for (const auto& clip : m_clips) {
        clip->setFocus(false);
    }
}

// Compares addresses, so a copy of a clip is not found and gives -1.
qsizetype CommonTrack::indexOfClip(const CommonClip* clip) const
{
    for (qsizetype i = 0; i < m_clips.size(); ++i) {
        if (m_clips[i].get() == clip) {
            return i;
        }
    }
    return -1;
}

// Closes gaps and overlaps alike. When the first of clips lasting 1000, 2000 and 500 ms is gone,
// the others move from 1000 and 3000 to 0 and 2000.
void CommonTrack::layClipsEndToEnd()
{
    int64_t expected = 0;
    for (const auto& clip : m_clips) {
        if (clip->position() != expected) {
            clip->setPosition(expected);
        }
        expected = clip->position() + clip->duration();
    }
}
