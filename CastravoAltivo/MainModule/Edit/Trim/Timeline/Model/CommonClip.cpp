/*
 * Turns a section's seconds into timeline milliseconds and writes edits back into that same
 * section, so the position is the one time the clip stores itself. The trim limits are offsets
 * from the present edges, computed from the section and the item's length, and they change as the
 * clip is trimmed. The start reads as 0 until a video or audio type is set.
 */
#include "CommonClip.h"

#include "Foundation/UIManager/UIManager.h"
#include "Questrel/IM_MediaItem.h"
#include "Questrel/TrimSection.h"

#include <cmath>
#include <utility>

namespace TimelineTime {

int64_t msFromSeconds(double seconds)
{
    const double ms = seconds * 1000.0;
    // Converting NaN or infinity to int64_t is undefined, so both become 0. Truncation turns
    // 1.2345 s into 1234 ms.
    return std::isfinite(ms) ? int64_t(std::trunc(ms)) : 0;
}

double secondsFromMs(int64_t ms)
{
    return double(ms) / 1000.0;
}

} // namespace TimelineTime

using TimelineTime::msFromSeconds;
using TimelineTime::secondsFromMs;

CommonClip::CommonClip(std::shared_ptr<IM_MediaItem> mediaItem, std::shared_ptr<TrimSection> section)
    : ComObject(std::move(mediaItem)), m_trimSection(std::move(section))
{
}

CommonClip::~CommonClip() = default;

int64_t CommonClip::duration() const
{
    return m_trimSection ? msFromSeconds(m_trimSection->length()) : 0;
}

int64_t CommonClip::clipStartTime() const
{
    return m_trimSection && isMediaClipType() ? msFromSeconds(m_trimSection->start()) : 0;
}

int64_t CommonClip::clipEndTime() const
{
    return m_trimSection ? msFromSeconds(m_trimSection->end()) : 0;
}

int64_t CommonClip::clipOrignDuration() const
{
    return mediaItem() ? msFromSeconds(mediaItem()->length()) : 0;
}

int64_t CommonClip::maxLeftTrim() const
{
    // One frame must remain: a 1000 ms clip gives 960 here and -960 in minRightTrim.
    return duration() - TimelineTime::kFrameMs;
}

int64_t CommonClip::minLeftTrim() const
{
    return isMediaClipType() ? -clipStartTime() : 0;
}

int64_t CommonClip::maxRightTrim() const
{
    return isMediaClipType() ? clipOrignDuration() - clipEndTime() : 0;
}

int64_t CommonClip::minRightTrim() const
{
    return TimelineTime::kFrameMs - duration();
}

QString CommonClip::name() const
{
    return mediaItem() ? mediaItem()->dstTitle() : QString();
}

QString CommonClip::filePath() const
{
    return mediaItem() ? mediaItem()->mediaPath() : QString();
}

bool CommonClip::isValid() const
{
    return mediaItem() != nullptr;
}

QImage CommonClip::image() const
{
    if (!mediaItem()) {
        return {};
    }
    if (m_clipType == kClipTypeVideo) {
        return UIManager::sliceNamedInIllustration(QStringLiteral("illustration-244_"));
    }
    if (m_clipType == kClipTypeAudio) {
        return UIManager::sliceNamedInIllustration(QStringLiteral("illustration-246_"));
    }
    return {};
}

void CommonClip::setClipStartTime(int64_t ms)
{
    if (!m_trimSection || !isMediaClipType()) {
        return;
    }
    const double oldStart = m_trimSection->start();
    const double oldLength = m_trimSection->length();
    m_trimSection->setStart(secondsFromMs(ms));
    // The old values are read before either setter runs, and the new length holds the end in
    // place: start 2000, length 5000 and new start 3000 give 2000 - 3000 + 5000 = 4000, still
    // ending at 7000.
    m_trimSection->setLength(secondsFromMs(msFromSeconds(oldStart) - ms + msFromSeconds(oldLength)));
}

void CommonClip::setClipEndTime(int64_t ms)
{
    if (m_trimSection) {
        m_trimSection->setEnd(secondsFromMs(ms));
    }
}

std::shared_ptr<CommonClip> CommonClip::copy() const
{
    auto clip = std::make_shared<CommonClip>(mediaItem(), m_trimSection ? m_trimSection->copy() : nullptr);
    copyFieldsInto(*clip);
    return clip;
}

void CommonClip::copyFieldsInto(CommonClip& other) const
{
    // A new clip starts with no type, and without this its start and outward trim limits would
    // read 0.
    other.m_clipType = m_clipType;
    other.m_position = m_position;
    other.m_focus = m_focus;
}
