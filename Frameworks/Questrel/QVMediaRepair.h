#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

class QVMediaRepairDelegate;

inline constexpr int32_t kMediaRepairStateOK = 0;
inline constexpr int32_t kMediaRepairStateRunning = 1;
inline constexpr int32_t kMediaRepairStateFailed = 2;
inline constexpr int32_t kMediaRepairStateStopped = 3;
inline constexpr int32_t kMediaRepairStateNotStarted = 4;

// Rewrites a damaged DVD video file (VOB, VRO) as a clean MPEG program stream: broken packets are
// dropped and time stamps rebuilt. Runs on its own thread. The output appears at dstFilePath only
// when the whole repair succeeded; a stopped or failed repair leaves nothing there.
class QVMediaRepair {
public:
    static QStringList allowedFileTypes();
    static std::shared_ptr<QVMediaRepair> mediaRepairWithSrcFilePath(const QString& src, const QString& dst);

    QVMediaRepair(const QString& src, const QString& dst);
    // Stops and waits for the repair thread.
    ~QVMediaRepair();
    QVMediaRepair(const QVMediaRepair&) = delete;
    QVMediaRepair& operator=(const QVMediaRepair&) = delete;

    // Not owned; set before startRepair.
    void setDelegate(QVMediaRepairDelegate* delegate) { m_delegate = delegate; }
    // Starts once; later calls do nothing.
    void startRepair();
    // Blocks until the repair has ended. Call it from a background thread, never from a delegate.
    void waitUntilDone();
    // Asks the repair to stop at the next packet.
    void stopRepair() { m_stop = true; }

    int32_t state() const { return m_state.load(); }
    // Percent of the source read, 0 to 100.
    double repairProgress() const { return m_progress.load(); }
    QString srcFilePath() const { return m_src; }
    QString dstFilePath() const { return m_dst; }
    // Why the repair failed; empty otherwise.
    QString errorText() const;

private:
    void run();
    void finish(int32_t state, const QString& error);

    QString m_src;
    QString m_dst;
    QVMediaRepairDelegate* m_delegate = nullptr;
    std::atomic<bool> m_stop{false};
    std::atomic<int32_t> m_state{kMediaRepairStateNotStarted};
    std::atomic<double> m_progress{0.0};
    mutable std::mutex m_mutex;
    QString m_error;
    bool m_done = false; // guarded by m_mutex
    std::condition_variable m_doneChanged;
    std::once_flag m_started;
    std::thread m_thread;
};
