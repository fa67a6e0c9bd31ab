/*
 * Edits the clips of one media item on a single track by split, delete, drag and trim, moving the
 * later clips along so that the sections stay joined. A drag takes two calls:
 * removeFocusClipsFromTimeline lifts the focused clips into m_movedClips, then
 * moveFocusClipsOffSetTime puts them back at a clip boundary. Split and delete tell the delegate
 * that the data changed, while drags and trims do not. Until resetMediaItem has built a track, the
 * edits find nothing to change.
 */
#include "CommonTimeline.h"

#include "CommonClip.h"
#include "CommonTimelineDelegate.h"
#include "CommonTrack.h"

#include "Lumivar/IM_WaveformPlot.h"
#include "Questrel/IM_MediaItem.h"

#include <algorithm>

CommonTimeline& CommonTimeline::defaultCommonTimeline()
{
    static CommonTimeline timeline;
    return timeline;
}

CommonTimeline::CommonTimeline() = default;

CommonTimeline::~CommonTimeline() = default;

void CommonTimeline::resetMediaItem(const std::shared_ptr<IM_MediaItem>& item)
{
    m_mediaTrack.reset();
    // Clips lifted from the previous item must not be dropped into the new track.
    m_movedClips.clear();
    if (!item) {
        return;
    }
    auto track = std::make_shared<CommonTrack>(item);
    if (track->waveformPlot()) {
        track->waveformPlot()->start();
    }
    track->initClipsFormMediaItemTrimSections();
    m_mediaTrack = std::move(track);
}

int64_t CommonTimeline::mediaTrackType() const
{
    return m_mediaTrack ? m_mediaTrack->trackType() : CommonTrack::kTrackTypeVideo;
}

QList<std::shared_ptr<CommonTrack>> CommonTimeline::allTrack() const
{
    if (!m_mediaTrack) {
        return {};
    }
    return {m_mediaTrack};
}

const CommonTimeline::ClipList* CommonTimeline::allClipByTrackType(int64_t trackType, int32_t) const
{
    if (!m_mediaTrack || (trackType != CommonTrack::kTrackTypeVideo && trackType != CommonTrack::kTrackTypeAudio)) {
        return nullptr;
    }
    // Either type leads to the one media track, whatever that track's own type and the index asked
    // for. The pointer reaches into the track, so it must not be kept past resetMediaItem.
    return &m_mediaTrack->getAllClips();
}

std::shared_ptr<CommonClip> CommonTimeline::selectedClip() const
{
    if (!m_mediaTrack) {
        return nullptr;
    }
    const ClipList focused = m_mediaTrack->focusClips();
    return focused.size() == 1 ? focused.first() : nullptr;
}

int64_t CommonTimeline::timelineLength()
{
    std::lock_guard lock(m_getInfoFromTimeline);
    int64_t length = 0;
    for (const auto& track : allTrack()) {
        if (!track->getAllClips().isEmpty()) {
            // The last clip in the list stands for the track's end, which relies on list order
            // being time order.
            const auto& last = track->getAllClips().last();
            length = std::max(length, last->position() + last->duration());
        }
    }
    return length;
}

void CommonTimeline::splitFocusClipsAtPosition(int64_t positionMs, bool isPlaying)
{
    for (const auto& track : allTrack()) {
        const ClipList clips = track->getAllClips();
        for (qsizetype i = 0; i < clips.size(); ++i) {
            const auto& clip = clips[i];
            // Both edges are excluded, so neither half can come out empty.
            if (!clip->focus() || positionMs <= clip->position() || positionMs >= clip->position() + clip->duration()) {
                continue;
            }
            const auto second = clip->copy();
            const int64_t duration = clip->duration();
            const int64_t offset = positionMs - clip->position();
            // The copy was made first and still has the old end, and the duration was saved
            // because this line shortens the clip. With position 1000, source 2000 to 6000 and a
            // cut at 2500, the offset is 1500: the first half ends at 3500 and the second starts
            // at 6000 - 4000 + 1500 = 3500.
            clip->setClipEndTime(clip->clipStartTime() + offset);
            second->setClipStartTime(second->clipEndTime() - duration + offset);
            track->addOrMoveClip(second, positionMs, i + 1, true);
            break;
        }
    }
    if (m_delegate) {
        m_delegate->commonTimelineDataChanged(isPlaying);
    }
}

void CommonTimeline::deleteFocusClips()
{
    std::lock_guard lock(m_getInfoFromTimeline);
    for (const auto& track : allTrack()) {
        for (const auto& clip : track->focusClips()) {
            track->removeClip(clip);
        }
    }
    if (m_mediaTrack) {
        m_mediaTrack->layClipsEndToEnd();
    }
    m_movedClips.clear();
    if (m_delegate) {
        m_delegate->commonTimelineDataChanged(false);
    }
}

void CommonTimeline::removeFocusClipsFromTimeline()
{
    m_movedClips.clear();
    for (const auto& track : allTrack()) {
        for (const auto& clip : track->focusClips()) {
            // Held here, the clips stay alive and keep the order in which they go back in.
            m_movedClips.append(clip);
            track->removeClip(clip);
        }
    }
    if (m_mediaTrack) {
        m_mediaTrack->layClipsEndToEnd();
    }
}

void CommonTimeline::moveFocusClipsOffSetTime(int64_t offsetMs, int32_t)
{
    if (m_movedClips.isEmpty() || !m_mediaTrack) {
        m_movedClips.clear();
        return;
    }
    const auto& first = m_movedClips.first();
    const auto& last = m_movedClips.last();
    const int64_t firstOldPosition = first->position();
    const int64_t target = firstOldPosition + offsetMs;
    const ClipList& remaining = m_mediaTrack->getAllClips();

    int64_t insertTime = target;
    qsizetype index = 0;
    bool decided = remaining.isEmpty();
    for (qsizetype i = 0; i < remaining.size() && !decided; ++i) {
        const int64_t position = remaining[i]->position();
        const int64_t duration = remaining[i]->duration();
        const int64_t half = duration / 2;
        const bool isLast = i == remaining.size() - 1;
        // The half of the clip under the target picks the side. With a clip from 1000 to 3000, a
        // target of 1800 inserts at 1000 and 2200 inserts at 3000; the exact middle, 2000, counts
        // as the later half.
        if (position <= target && target < position + half) {
            insertTime = position;
            index = i;
            decided = true;
        } else if (position + half <= target &&
                   (target < position + duration || (isLast && target == position + duration))) {
            insertTime = position + duration;
            index = i + 1;
            decided = true;
        }
    }
    if (!decided) {
        // The views keep the target within the remaining clips; anything else goes to the nearer end.
        const auto& end = remaining.last();
        const bool before = target < remaining.first()->position();
        insertTime = before ? remaining.first()->position() : end->position() + end->duration();
        index = before ? 0 : remaining.size();
    }

    const int64_t shift = insertTime - firstOldPosition;
    if (index < remaining.size()) {
        // Room is made for the whole stretch from the first moved clip's start to the last one's
        // end. The follower's position is copied before the loop because the follower itself is
        // shifted in it.
        const int64_t span = last->position() + last->duration() - firstOldPosition;
        const int64_t followerPosition = remaining[index]->position();
        for (qsizetype i = remaining.size() - 1; i >= 0; --i) {
            if (remaining[i]->position() >= followerPosition) {
                remaining[i]->setPosition(remaining[i]->position() + span);
            }
        }
    }
    const ClipList moved = m_movedClips;
    for (qsizetype k = 0; k < moved.size(); ++k) {
        // One shift for all moved clips keeps their order and the distances between them until the
        // layout below closes the gaps.
        m_mediaTrack->addOrMoveClip(moved[k], moved[k]->position() + shift, index + k, true);
    }
    m_movedClips.clear();
    // Clips that were not neighbours would otherwise leave gaps no section stands for, while the
    // preview plays the sections joined.
    m_mediaTrack->layClipsEndToEnd();
}

void CommonTimeline::trimClip(const std::shared_ptr<CommonClip>& clip, int64_t offsetMs, bool left)
{
    if (!clip) {
        return;
    }
    const auto track = ownerOfClip(clip);
    if (!track) {
        return;
    }
    const int64_t lowest = left ? clip->minLeftTrim() : clip->minRightTrim();
    const int64_t highest = left ? clip->maxLeftTrim() : clip->maxRightTrim();
    // The upper limit is applied last and so wins if the two limits cross. With a source start of
    // 500 and a duration of 2000, a left trim may run from -500 to 1960, so -800 becomes -500.
    const int64_t offset = std::min(std::max(offsetMs, lowest), highest);
    if (left) {
        track->leftTrimClip(*clip, offset);
    } else {
        track->rightTrimClip(*clip, offset);
    }
    const bool mediaClip =
        clip->clipType() == CommonClip::kClipTypeVideo || clip->clipType() == CommonClip::kClipTypeAudio;
    if (!mediaClip) {
        return;
    }
    // A left trim keeps the clip where it is and pulls the later clips in; a right trim pushes them.
    const qsizetype at = track->indexOfClip(clip.get());
    const ClipList& clips = track->getAllClips();
    if (left) {
        clip->setPosition(clip->position() - offset);
    }
    // ownerOfClip may return a track that does not hold the clip, hence the check on the index.
    // Cutting 200 off the left is offset 200 and cutting 200 off the right is offset -200; both
    // pull the later clips in by 200.
    for (qsizetype i = at + 1; at >= 0 && i < clips.size(); ++i) {
        clips[i]->setPosition(clips[i]->position() + (left ? -offset : offset));
    }
}

void CommonTimeline::leftTrimClip(const std::shared_ptr<CommonClip>& clip, int64_t offsetMs)
{
    trimClip(clip, offsetMs, true);
}

void CommonTimeline::rightTrimClip(const std::shared_ptr<CommonClip>& clip, int64_t offsetMs)
{
    trimClip(clip, offsetMs, false);
}

void CommonTimeline::setIndexClipFocus(int32_t index, bool focus, int64_t trackType, int32_t trackIndex,
                                       bool resetPreFocus)
{
    const ClipList* clips = allClipByTrackType(trackType, trackIndex);
    // A bad index returns before the reset, so the current focus survives.
    if (!clips || index < 0 || index >= clips->size()) {
        return;
    }
    if (resetPreFocus) {
        resetAllFocusClips();
    }
    clips->at(index)->setFocus(focus);
}

void CommonTimeline::resetAllFocusClips()
{
    for (const auto& track : allTrack()) {
        track->resetAllFocusClips();
    }
}

std::shared_ptr<CommonTrack> CommonTimeline::ownerOfClip(const std::shared_ptr<CommonClip>& clip) const
{
    for (const auto& track : allTrack()) {
        // Shared pointers compare by address, so a copy of a clip with equal fields does not
        // match.
        if (track->getAllClips().contains(clip)) {
            return track;
        }
    }
    return m_mediaTrack;
}
