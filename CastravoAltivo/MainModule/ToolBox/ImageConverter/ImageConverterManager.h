#pragma once

#include "MainModule/ToolBox/ImageConverter/ImageConverterManagerDelegate.h"

#include <QList>
#include <QThreadPool>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

class IM_ImageItemCtrl;

// Converts a list of pictures in parallel (at most one worker per core), one batch at a time.
// Its API and the delegate's calls are on the GUI thread; workers touch only their own picture and
// the counters, and report through MainQueue. The delegate is not owned: clear it before it goes.
class ImageConverterManager {
public:
    ImageConverterManager();
    ~ImageConverterManager();
    static ImageConverterManager& sharedManager();

    // False while a batch works or when `items` is empty.
    bool startConvert(const QList<std::shared_ptr<IM_ImageItemCtrl>>& items);
    // The pictures not begun end as cancelled; returns when every picture of the batch is done and
    // its calls have been delivered. Nothing without a batch.
    void cancelConvert();

    bool isWorking() const { return m_working; }
    bool isCanceled() const { return m_canceled; }
    uint64_t totalTasks() const { return m_totalTasks; }
    uint64_t finishedTasks() const { return m_finishedTasks; }
    ImageConverterManagerDelegate* delegate() const { return m_delegate; }
    void setDelegate(ImageConverterManagerDelegate* delegate) { m_delegate = delegate; }

private:
    void runTask(const std::shared_ptr<IM_ImageItemCtrl>& item, uint64_t batch);

    std::mutex m_lock;
    std::atomic<bool> m_working{false};
    std::atomic<bool> m_canceled{false};
    std::atomic<uint64_t> m_totalTasks{0};
    std::atomic<uint64_t> m_finishedTasks{0};
    // Delivered calls of the current batch; the batch is over for the window when it reaches
    // the total plus the end call.
    std::atomic<uint64_t> m_batch{0};
    bool m_endDelivered = true;
    QList<std::shared_ptr<IM_ImageItemCtrl>> m_tasks;
    ImageConverterManagerDelegate* m_delegate = nullptr;
    QThreadPool m_pool;
};
