/*
 * Checks on which thread, and when, functions given to MainQueue run. The tests themselves run on
 * the GUI thread, so queued work waits until they call processEvents.
 */
#include "Platform/MainQueue.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST(MainQueue, AsyncIsQueuedEvenOnTheGuiThread)
{
    int ran = 0;
    MainQueue::async([&] { ++ran; });
    EXPECT_EQ(ran, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, 1);
}

TEST(MainQueue, SyncFromGuiThreadRunsAtOnce)
{
    int ran = 0;
    MainQueue::sync([&] { ++ran; });
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(MainQueue::isMainThread());
}

TEST(MainQueue, WorkFromWorkerRunsOnGuiThread)
{
    QThread* asyncThread = nullptr;
    QThread* syncThread = nullptr;
    std::atomic<bool> done{false};
    std::atomic<bool> workerIsMain{true};
    std::thread worker([&] {
        workerIsMain = MainQueue::isMainThread();
        MainQueue::async([&] { asyncThread = QThread::currentThread(); });
        MainQueue::sync([&] { syncThread = QThread::currentThread(); });
        done = true;
    });
    // The worker's sync call blocks until this thread runs its function, so events must be
    // processed before join(); joining first would leave both threads waiting for each other.
    while (!done) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    worker.join();
    QCoreApplication::processEvents();
    EXPECT_FALSE(workerIsMain.load());
    EXPECT_EQ(asyncThread, QCoreApplication::instance()->thread());
    EXPECT_EQ(syncThread, QCoreApplication::instance()->thread());
}
