/*
 * Runs a batch of conversions on its own thread pool and reports progress to a delegate through
 * the main queue. startConvert resets the counters and queues one runTask per picture; the worker
 * that raises the finished count to the total also posts the end call. A batch number travels with
 * each posted call, so a call from an earlier batch is ignored.
 */
#include "MainModule/ToolBox/ImageConverter/ImageConverterManager.h"

#include "MainModule/ToolBox/ImageConverter/IM_ImageItemCtrl.h"
#include "Platform/MainQueue.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <algorithm>

ImageConverterManager::ImageConverterManager()
{
    m_pool.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
}

// Queued tasks hold a pointer to this object, so it has to wait for them; the flag lets those not
// yet begun finish at once.
ImageConverterManager::~ImageConverterManager()
{
    m_canceled = true;
    m_pool.waitForDone();
}

ImageConverterManager& ImageConverterManager::sharedManager()
{
    static ImageConverterManager manager;
    return manager;
}

bool ImageConverterManager::startConvert(const QList<std::shared_ptr<IM_ImageItemCtrl>>& items)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // A batch is over once its end call was delivered, not merely when the workers are done.
    if (m_working || !m_endDelivered || items.isEmpty()) {
        return false;
    }
    // Set before a worker starts, so that it cannot overwrite a result. The counters below must be
    // ready by then as well, because runTask compares them.
    for (const auto& item : items) {
        item->setStatus(ImageItemStatusConverting);
    }
    m_working = true;
    m_canceled = false;
    m_endDelivered = false;
    m_totalTasks = static_cast<uint64_t>(items.size());
    m_finishedTasks = 0;
    m_tasks = items;
    const uint64_t batch = ++m_batch;
    if (m_delegate) {
        m_delegate->imageConverterManagerWillStart();
    }
    for (const auto& item : items) {
        m_pool.start([this, item, batch] { runTask(item, batch); });
    }
    return true;
}

void ImageConverterManager::runTask(const std::shared_ptr<IM_ImageItemCtrl>& item, uint64_t batch)
{
    // Cancelling is tested once, before the work, so a conversion already under way runs to its
    // end and keeps its real result.
    if (m_canceled) {
        item->setStatus(ImageItemStatusCancelled);
    } else {
        item->setStatus(item->convert() ? ImageItemStatusConverted : ImageItemStatusFailed);
    }
    // The atomic increment gives each worker its own count, so exactly one sees the total: with
    // three pictures, the one that gets 3.
    const bool last = ++m_finishedTasks == m_totalTasks;
    MainQueue::async([this, item, batch] {
        if (batch == m_batch && m_delegate) {
            m_delegate->imageConverterManagerDidFinishOneTask(item);
        }
    });
    if (last) {
        MainQueue::async([this, batch] {
            if (batch != m_batch) {
                return;
            }
            m_endDelivered = true;
            m_tasks.clear();
            if (m_delegate) {
                m_delegate->imageConverterManagerDidFinishAllTasks();
            }
        });
        m_working = false;
    }
}

void ImageConverterManager::cancelConvert()
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Without a batch there is no end call to wait for, so this returns at once.
    if (m_endDelivered) {
        return;
    }
    m_canceled = true;
    // The calls need the GUI thread, so it keeps turning while the workers finish.
    while (!m_endDelivered) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
        if (!m_endDelivered) {
            // The short sleep keeps the wait from using a whole core.
            QThread::msleep(5);
        }
    }
}
