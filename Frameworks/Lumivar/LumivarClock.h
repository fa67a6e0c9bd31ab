#pragma once

#include <QElapsedTimer>

#include <functional>

// The master clock of a playing session in joined seconds. With a sound source it reads the
// sound played (`setAudioSource`: seconds played since the base was set); without one it runs on
// the wall clock. Paused, it stands still. GUI thread.
class LumivarClock {
public:
    LumivarClock();

    // Seconds of sound played since the last `setBase`; null: the wall clock leads.
    void setAudioSource(std::function<double()> played);
    bool hasAudioSource() const { return static_cast<bool>(m_played); }

    // The clock reads `seconds` now (a new session or a seek).
    void setBase(double seconds);
    void pause();
    void resume();
    bool isRunning() const { return m_running; }

    double now() const;

private:
    std::function<double()> m_played;
    double m_base = 0.0;
    double m_wallAtPause = 0.0;
    QElapsedTimer m_wall; // runs while the clock runs
    bool m_running = false;
};
