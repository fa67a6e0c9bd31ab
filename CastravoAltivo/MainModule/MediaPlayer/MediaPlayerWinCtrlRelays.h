/*
 * Passes the reports of the stream player, the effect player and the compression task on to the
 * player window. Each player report is packed with its arguments into a small call and handed to
 * the main queue; whether the window lives and the generation still matches is tested when that
 * call runs, not when it is queued. Replacing a player therefore needs a new generation number in
 * the window as well as a new relay, or reports still queued from the old player would be applied
 * to the new one.
 */
#pragma once

#include "Lumivar/Widgets/IM_PlayerDelegate.h"
#include "Lumivar/Widgets/QVUltraPlayerDelegate.h"
#include "MainModule/MediaPlayer/MediaPlayerWinCtrl.h"
#include "Platform/MainQueue.h"
#include "Velmora/IM_ConvertTaskDelegate.h"

#include <QPointer>

// The window's side of one player: every report is queued to the main queue and applied there
// only while the window lives and still plays with the player that sent it (its generation).
// Reports may arrive on any thread.
class MediaPlayerWinCtrl::StreamRelay : public QVUltraPlayerDelegate {
public:
    // The number is fixed for the relay's life and must equal the window's m_streamGeneration
    // while this player is in use. A relay made with 4 goes silent as soon as the window counts to
    // 5.
    StreamRelay(MediaPlayerWinCtrl* window, uint64_t generation) : m_window(window), m_generation(generation) {}

    void mediaPlayDidStarted() override { post([](MediaPlayerWinCtrl& w) { w.mediaPlayDidStarted(); }); }
    void mediaPlayDidPause() override { post([](MediaPlayerWinCtrl& w) { w.mediaPlayDidPause(); }); }
    void mediaPlayDidResume() override { post([](MediaPlayerWinCtrl& w) { w.mediaPlayDidResume(); }); }
    void mediaPlayDidProgress(double s) override { post([s](MediaPlayerWinCtrl& w) { w.mediaPlayDidProgress(s); }); }
    void mediaPlayDidEnd() override { post([](MediaPlayerWinCtrl& w) { w.mediaPlayDidEnd(); }); }
    void mediaPlayDidFinishSeek(double s) override
    {
        post([s](MediaPlayerWinCtrl& w) { w.mediaPlayDidFinishSeek(s); });
    }
    void mediaInfoDidLoaded() override { post([](MediaPlayerWinCtrl& w) { w.mediaInfoDidLoaded(); }); }
    // The text is captured by value, because the caller's reference may be gone when the queued
    // call runs.
    void mediaPlayDidError(const QString& e) override { post([e](MediaPlayerWinCtrl& w) { w.mediaPlayDidError(e); }); }
    void mediaCastPlayDidStartConnecting() override
    {
        post([](MediaPlayerWinCtrl& w) { w.mediaCastPlayDidStartConnecting(); });
    }
    void mediaCastPlayDidConnected(MediaCastDevice* d) override
    {
        // Only the pointer is queued, so the device has to outlive the queued call.
        post([d](MediaPlayerWinCtrl& w) { w.mediaCastPlayDidConnected(d); });
    }
    void mediaCastPlayDidDisConnected(int code) override
    {
        post([code](MediaPlayerWinCtrl& w) { w.mediaCastPlayDidDisConnected(code); });
    }
    void mediaCastPlayDidStartLoading() override
    {
        post([](MediaPlayerWinCtrl& w) { w.mediaCastPlayDidStartLoading(); });
    }
    void mediaCastPlayDidStartBuffering() override
    {
        post([](MediaPlayerWinCtrl& w) { w.mediaCastPlayDidStartBuffering(); });
    }
    void mediaCastPlayDidStoped() override { post([](MediaPlayerWinCtrl& w) { w.mediaCastPlayDidStoped(); }); }
    void mediaCastPlayDidPaused() override { post([](MediaPlayerWinCtrl& w) { w.mediaCastPlayDidPaused(); }); }
    void mediaCastPlayDidEnded() override { post([](MediaPlayerWinCtrl& w) { w.mediaCastPlayDidEnded(); }); }
    void mediaCastPlayDidError(const QString& e) override
    {
        post([e](MediaPlayerWinCtrl& w) { w.mediaCastPlayDidError(e); });
    }
    // The caller waits until the window has applied it.
    void mediaCastPlayDidProgress(double progress, double duration, int subtitle) override
    {
        QPointer<MediaPlayerWinCtrl> window = m_window;
        const uint64_t generation = m_generation;
        // Unlike post(), this blocks the reporting thread, so progress reports cannot pile up in
        // the queue. The main thread must not be waiting for that thread meanwhile, or both would
        // hang.
        MainQueue::sync([window, generation, progress, duration, subtitle] {
            if (window && window->m_streamGeneration == generation) {
                window->mediaCastPlayDidProgress(progress, duration, subtitle);
            }
        });
    }

private:
    // Returns at once. The closure holds copies of the window pointer, the generation and `apply`,
    // never `this`, so the relay may be destroyed while reports are still queued; `apply` must
    // likewise capture by value.
    template <class F> void post(F apply)
    {
        QPointer<MediaPlayerWinCtrl> window = m_window;
        const uint64_t generation = m_generation;
        MainQueue::async([window, generation, apply] {
            if (window && window->m_streamGeneration == generation) {
                apply(*window);
            }
        });
    }

    QPointer<MediaPlayerWinCtrl> m_window;
    uint64_t m_generation;
};

class MediaPlayerWinCtrl::EffectRelay : public IM_PlayerDelegate {
public:
    EffectRelay(MediaPlayerWinCtrl* window, uint64_t generation) : m_window(window), m_generation(generation) {}

    void playerDidStartPlay(IM_Player* p) override { post([p](MediaPlayerWinCtrl& w) { w.playerDidStartPlay(p); }); }
    void playerDidChangedProgress(IM_Player* p) override
    {
        post([p](MediaPlayerWinCtrl& w) { w.playerDidChangedProgress(p); });
    }
    void playerDidStop(IM_Player* p) override { post([p](MediaPlayerWinCtrl& w) { w.playerDidStop(p); }); }
    void playerViewDidRecreate(IM_Player* p) override
    {
        post([p](MediaPlayerWinCtrl& w) { w.playerViewDidRecreate(p); });
    }

private:
    template <class F> void post(F apply)
    {
        QPointer<MediaPlayerWinCtrl> window = m_window;
        const uint64_t generation = m_generation;
        MainQueue::async([window, generation, apply] {
            // The generation alone is not enough here: the window can be without an effect player
            // while the number still matches, and the handlers are then not run. The test compares
            // numbers, not the reported player pointer with m_effectPlayer.
            if (window && window->m_effectGeneration == generation && window->m_effectPlayer) {
                apply(*window);
            }
        });
    }

    QPointer<MediaPlayerWinCtrl> m_window;
    uint64_t m_generation;
};

// The compression task's delegate, shared with the engine by weak pointer.
class MediaPlayerWinCtrl::TaskRelay : public IM_ConvertTaskDelegate {
public:
    // No generation is carried, unlike in the player relays; the task passed with each report is
    // what tells one task from another.
    explicit TaskRelay(MediaPlayerWinCtrl* window) : m_window(window) {}

    void mediaConvertStartTask(IM_ConvertTask&) override;
    void mediaConvertEndTask(IM_ConvertTask& task) override;
    void mediaConvertCanceledTask(IM_ConvertTask& task) override;

private:
    void flush(IM_ConvertTask& task);

    // Turns null by itself when the window is destroyed, as the relay is shared and can outlive
    // it.
    QPointer<MediaPlayerWinCtrl> m_window;
};
