/*
 * Gives read access to the video and audio settings of an encode parameter, through typed getters
 * or by name through valueForKey(). Without a parameter the getters answer 0, so callers need no
 * null check of their own.
 */
#include "DataModule/Converter/Model/External/EncodeParamWrapper.h"

double EncodeParamWrapper::framerate() const
{
    return m_param ? m_param->video.frameRate : 0.0;
}

int EncodeParamWrapper::width() const
{
    return m_param ? m_param->video.width : 0;
}

int EncodeParamWrapper::height() const
{
    return m_param ? m_param->video.height : 0;
}

int EncodeParamWrapper::videobitrate() const
{
    return m_param ? m_param->video.bitRate : 0;
}

int EncodeParamWrapper::channel() const
{
    return m_param ? m_param->audio.channels : 0;
}

int EncodeParamWrapper::audiobitrate() const
{
    return m_param ? m_param->audio.bitRate : 0;
}

int EncodeParamWrapper::samplerate() const
{
    return m_param ? m_param->audio.sampleRate : 0;
}

// Names must match exactly, case included, and whole numbers are widened to double. Only an
// unknown name gives nullopt; a known one without a parameter gives 0.
std::optional<double> EncodeParamWrapper::valueForKey(const QString& key) const
{
    if (key == QLatin1String("framerate")) {
        return framerate();
    }
    if (key == QLatin1String("width")) {
        return width();
    }
    if (key == QLatin1String("height")) {
        return height();
    }
    if (key == QLatin1String("videobitrate")) {
        return videobitrate();
    }
    if (key == QLatin1String("channel")) {
        return channel();
    }
    if (key == QLatin1String("audiobitrate")) {
        return audiobitrate();
    }
    if (key == QLatin1String("samplerate")) {
        return samplerate();
    }
    return std::nullopt;
}
