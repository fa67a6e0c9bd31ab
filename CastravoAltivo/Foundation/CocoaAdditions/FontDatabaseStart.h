#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

// Reads the system's font list beside the application's start, so that the first text measured
// on the GUI thread finds it ready. Made at the top of main(), before the QApplication: its worker
// first sets up fontconfig (its configuration and caches, the larger share), then, once
// applicationReady() is called, fills Qt's font database (QFontDatabase is thread-safe; a GUI-thread
// caller meanwhile waits for the same fill). wait() joins the worker and must come before the
// QApplication goes; without applicationReady() the worker stops after fontconfig's set-up.
// Called from the GUI thread only.
class FontDatabaseStart {
public:
    FontDatabaseStart();
    ~FontDatabaseStart();
    FontDatabaseStart(const FontDatabaseStart&) = delete;
    FontDatabaseStart& operator=(const FontDatabaseStart&) = delete;

    void applicationReady();
    void wait();

private:
    enum class Step { Waiting, Fill, Stop };
    void setStep(Step step);

    std::mutex m_mutex;
    std::condition_variable m_changed;
    Step m_step = Step::Waiting;
    std::thread m_worker;
};
