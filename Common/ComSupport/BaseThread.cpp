#include "ComSupport/BaseThread.h"

#include "ComSupport/ComTypes.h"
#include "ComSupport/SyncEvent.h"

#include <chrono>
#include <thread>

namespace {

constexpr int32_t kNotStarted = 0;
constexpr int32_t kRunning = 1;
constexpr int32_t kSuspended = 2;
constexpr int32_t kEnded = 3;

} // namespace

BaseThread::BaseThread() : m_stopEvent(std::make_unique<SyncEvent>()), m_exitEvent(std::make_unique<SyncEvent>()) {}

BaseThread::~BaseThread()
{
    Abort();
    Wait(INFINITE);
    JoinThread();
}

int BaseThread::svc()
{
    for (;;) {
        if (m_state.load() == kSuspended) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        // A short timed wait rather than a zero one: the loop leaves as soon as the stop event is
        // set without spinning on the processor meanwhile.
        if (m_stopEvent->Wait(10) == S_OK) {
            return 0;
        }
    }
}

int BaseThread::Start()
{
    const int32_t state = m_state.load();
    if (state == kRunning || state == kSuspended) {
        return 0;
    }
    // A thread that ended on its own is joined before its handle is replaced.
    JoinThread();
    m_stopEvent->Reset();
    m_exitEvent->Reset();
    // Running before the thread exists, so that a body that returns at once leaves state 3.
    m_suspendCount.store(0);
    m_state.store(kRunning);
    m_thread = std::make_unique<pthread_t>();
    if (pthread_create(m_thread.get(), nullptr, &BaseThread::thread_func, this) != 0) {
        m_thread.reset();
        m_state.store(state);
        return 0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 1;
}

void* BaseThread::thread_func(void* self)
{
    auto* thread = static_cast<BaseThread*>(self);
    thread->svc();
    thread->m_exitEvent->Set();
    thread->m_state.store(kEnded);
    return nullptr;
}

int BaseThread::Abort()
{
    const int32_t state = m_state.load();
    if (state != kRunning && state != kSuspended) {
        return 0;
    }
    m_stopEvent->Set();
    m_suspendCount.store(0);
    // Suspended becomes running; a body that has ended meanwhile keeps its state 3.
    int32_t suspended = kSuspended;
    m_state.compare_exchange_strong(suspended, kRunning);
    return 1;
}

int BaseThread::Wait(unsigned int milliseconds)
{
    const int32_t state = m_state.load();
    if (state != kRunning && state != kSuspended) {
        return 0;
    }
    if (m_exitEvent->Wait(milliseconds) != S_OK) {
        return WAIT_TIMEOUT;
    }
    JoinThread();
    return 0;
}

void BaseThread::JoinThread()
{
    if (m_thread) {
        pthread_join(*m_thread, nullptr);
        m_thread.reset();
    }
}
