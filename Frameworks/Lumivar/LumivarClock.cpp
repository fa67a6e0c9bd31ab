/*
 * Adds the time played to a base, taken from the sound callback if there is one, else from the
 * wall time of finished runs plus the current run.
 */
#include "Lumivar/LumivarClock.h"

LumivarClock::LumivarClock() = default;

void LumivarClock::setAudioSource(std::function<double()> played)
{
    m_played = std::move(played);
}

void LumivarClock::setBase(double seconds)
{
    m_base = seconds;
    m_wallAtPause = 0.0;
    if (m_running) {
        m_wall.restart();
    }
}

void LumivarClock::pause()
{
    if (!m_running) {
        return;
    }
    // After setBase(10), running 2 s, pausing and running 1 s more reads 13.
    m_wallAtPause += m_wall.nsecsElapsed() / 1e9;
    m_running = false;
}

void LumivarClock::resume()
{
    if (m_running) {
        return;
    }
    m_wall.restart();
    m_running = true;
}

double LumivarClock::now() const
{
    // pause() has no effect here: the callback's count must stand still by itself.
    if (m_played) {
        return m_base + m_played();
    }
    return m_base + m_wallAtPause + (m_running ? m_wall.nsecsElapsed() / 1e9 : 0.0);
}
