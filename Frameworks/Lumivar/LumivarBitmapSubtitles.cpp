/*
 * Puts one mutex around a subtitle decoder that two threads use: one feeds it packets and reports
 * its reading state, the other asks for canvases. knows() combines that state with the time read
 * so far, and should be asked before canvasAt().
 */
#include "Lumivar/LumivarBitmapSubtitles.h"

#include "Lumivar/LumivarVideoFrame.h"

#include "Questrel/TranscodeDvdInput.h"

LumivarBitmapSubtitles::LumivarBitmapSubtitles(AVFormatContext* context, int streamId, double startTime,
                                               const QString& palette)
    : m_lead(TranscodeDvdInput::subtitleLeadSeconds(context))
{
    m_pictures.setSource(context, streamId, int64_t(startTime * AV_TIME_BASE), palette);
}

bool LumivarBitmapSubtitles::uses(int index)
{
    std::lock_guard lock(m_mutex);
    return m_pictures.uses(index);
}

void LumivarBitmapSubtitles::take(const AVPacket* packet)
{
    std::lock_guard lock(m_mutex);
    m_pictures.take(packet);
}

void LumivarBitmapSubtitles::setReadingEnded()
{
    std::lock_guard lock(m_mutex);
    m_ended = true;
}

void LumivarBitmapSubtitles::setReaderWaiting(bool waiting)
{
    std::lock_guard lock(m_mutex);
    m_waiting = waiting;
}

bool LumivarBitmapSubtitles::knows(double seconds)
{
    std::lock_guard lock(m_mutex);
    // With a lead of 0.5 s and 10.2 s read, a picture at 9.6 s is known and one at 9.8 s is not. A
    // waiting reader counts as known, or both threads would wait for each other.
    return m_ended || m_waiting || seconds + m_lead <= m_pictures.readSeconds();
}

std::shared_ptr<const AVFrame> LumivarBitmapSubtitles::canvasAt(double seconds, int width, int height)
{
    std::lock_guard lock(m_mutex);
    const AVFrame* canvas = m_pictures.canvasAt(seconds, width, height);
    // Cloned under the lock, so the result holds its own reference to the canvas.
    QuestrelFF::Frame copy(canvas ? av_frame_clone(canvas) : nullptr);
    return copy ? LumivarVideoFrame::keep(copy.get()) : nullptr;
}
