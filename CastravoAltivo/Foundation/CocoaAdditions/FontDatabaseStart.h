#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

// Reads the system's font list beside the application's start, so that the first text measured
// on the GUI thread finds it ready. Made at the top of main(), before the QApplication: its worker
// first sets up fontconfig (its configuration and caches, the larger share), then, once
// applicationReady() is called, fills Qt's font database (QFontDatabase is thread-safe: text
// measured meanwhile waits for the fill instead of doing it again). waitForFontconfig() returns
// once fontconfig is set up: call it before the first text is measured, since a GUI thread that
// reaches the font list while the worker is still setting up fontconfig would set it up a second
// time beside it. wait() joins the worker; call it before the QApplication goes. Without
// applicationReady() the worker stops after fontconfig's set-up. Called from the GUI thread only.
class FontDatabaseStart {
public:
    FontDatabaseStart();
    ~FontDatabaseStart();
    FontDatabaseStart(const FontDatabaseStart&) = delete;
    FontDatabaseStart& operator=(const FontDatabaseStart&) = delete;

    void applicationReady();
    void waitForFontconfig();
    void wait();

private:
    enum class Step { Waiting, Fill, Stop };
    void setStep(Step step);

    std::mutex m_mutex;
    std::condition_variable m_changed;
    Step m_step = Step::Waiting;
    bool m_fontconfigReady = false;
    std::thread m_worker;
};
