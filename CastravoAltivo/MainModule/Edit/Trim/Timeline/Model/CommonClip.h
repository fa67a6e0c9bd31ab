#pragma once

#include "MainModule/Edit/Trim/Timeline/Model/ComObject.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <memory>

class TrimSection;

// Timeline times are signed milliseconds; sections hold seconds. Seconds become milliseconds
// truncated toward zero, milliseconds become seconds by / 1000.0.
namespace TimelineTime {
int64_t msFromSeconds(double seconds);
double secondsFromMs(int64_t ms);
// The shortest clip and the grid of the timeline.
inline constexpr int64_t kFrameMs = 40;
} // namespace TimelineTime

// One kept section of the item on the timeline. The clip wraps the item's own TrimSection (the
// record standing in the item's list, never a copy), so every change writes through to the item.
// GUI thread.
class CommonClip : public ComObject {
public:
    static constexpr int64_t kClipTypeNone = -1;
    static constexpr int64_t kClipTypeVideo = 0;
    static constexpr int64_t kClipTypeAudio = 1;

    CommonClip(std::shared_ptr<IM_MediaItem> mediaItem, std::shared_ptr<TrimSection> section);
    ~CommonClip() override;

    const std::shared_ptr<TrimSection>& trimSection() const { return m_trimSection; }
    int64_t position() const { return m_position; }
    void setPosition(int64_t ms) { m_position = ms; }
    int64_t clipType() const { return m_clipType; }
    void setClipType(int64_t type) { m_clipType = type; }
    bool focus() const { return m_focus; }
    void setFocus(bool focus) { m_focus = focus; }

    // Derived values, all in ms.
    int64_t duration() const;
    int64_t clipStartTime() const;
    int64_t trimBeginTime() const { return clipStartTime(); }
    int64_t clipEndTime() const;
    int64_t clipOrignDuration() const;
    int64_t maxDuration() const { return clipOrignDuration(); }
    int64_t maxLeftTrim() const;
    int64_t minLeftTrim() const;
    int64_t maxRightTrim() const;
    int64_t minRightTrim() const;

    QString name() const;
    QString filePath() const;
    bool isValid() const;
    // The placeholder picture of the clip's kind; null for other types or without an item.
    QImage image() const;

    // Moves the start and keeps the end (video and audio clips only).
    void setClipStartTime(int64_t ms);
    // Moves the end; the start stays.
    void setClipEndTime(int64_t ms);

    // A clip of the same class over the same item and a copy of the section, with the same type,
    // position and focus.
    virtual std::shared_ptr<CommonClip> copy() const;

protected:
    void copyFieldsInto(CommonClip& other) const;

private:
    bool isMediaClipType() const { return m_clipType == kClipTypeVideo || m_clipType == kClipTypeAudio; }

    std::shared_ptr<TrimSection> m_trimSection;
    int64_t m_position = 0;
    int64_t m_clipType = kClipTypeNone;
    bool m_focus = false;
};
