/*
 * Runs the connection life cycle that device backends share: `connect` wraps the backend's attempt
 * in delegate callbacks, `markRemoved` ends the device's use, and `notifyReady` runs the handler
 * stored by `waitReady`. The status and the removal flag are atomic, while m_mutex guards the
 * delegate, the last error and the wait. Callbacks and handlers run with m_mutex released, so they
 * may set a delegate or register a wait.
 */
#include "Devorin/MobileDeviceBase.h"

#include "Basterra/IM_Logger.h"

void MobileDeviceBase::connect()
{
    // Held until the end callback returns, so a delegate must not call `connect` on this device
    // from inside these callbacks: the same thread would block on itself.
    std::lock_guard attempt(m_connectMutex);
    const auto self = shared_from_this();
    if (MobileDeviceDelegate* d = delegate()) {
        d->mobileDeviceBeginConnected(self);
    }
    uint64_t status = DeviceConnectionNone;
    QString error;
    // A removed device skips the attempt and ends as DeviceConnectionNone, yet the begin and end
    // callbacks still come.
    if (IsDeviceRemoved()) {
        error = QStringLiteral("The device was removed.");
    } else {
        setConnectionStatus(DeviceConnectionConnecting);
        status = attemptConnection(error);
    }
    // Stored before the callbacks below, so that a delegate can read the outcome from
    // `connectionStatus`.
    setConnectionStatus(status);
    {
        std::lock_guard lock(m_mutex);
        m_lastError = status == DeviceConnectionConnected ? QString() : error;
    }
    if (status != DeviceConnectionConnected && !error.isEmpty()) {
        IM_Logger::share().logError("Device connection failed: %s", qUtf8Printable(error));
    }
    if (MobileDeviceDelegate* d = delegate(); d && status == DeviceConnectionConnected) {
        d->mobileDeviceConnected(self);
    }
    // The delegate is fetched anew for each callback, so one cleared meanwhile is not called here.
    if (MobileDeviceDelegate* d = delegate()) {
        d->mobileDeviceEndConnected(self);
    }
}

void MobileDeviceBase::setDeviceDelegate(MobileDeviceDelegate* delegate)
{
    std::lock_guard lock(m_mutex);
    m_delegate = delegate;
}

MobileDeviceDelegate* MobileDeviceBase::delegate() const
{
    std::lock_guard lock(m_mutex);
    return m_delegate;
}

void MobileDeviceBase::waitReady(int32_t kind, const std::any& userState,
                                 std::function<bool(const std::any& userState)> handler)
{
    (void)kind;
    std::lock_guard lock(m_mutex);
    m_readyHandler = std::move(handler);
    m_readyUserState = userState;
    ++m_readyGeneration;
}

QString MobileDeviceBase::lastError() const
{
    std::lock_guard lock(m_mutex);
    return m_lastError;
}

void MobileDeviceBase::markRemoved()
{
    // `exchange` returns the old flag, so the first caller alone goes on and repeated reports do
    // nothing.
    if (m_removed.exchange(true)) {
        return;
    }
    setConnectionStatus(DeviceConnectionNone);
    {
        std::lock_guard lock(m_mutex);
        m_readyHandler = nullptr;
        m_readyUserState.reset();
    }
    if (MobileDeviceDelegate* d = delegate()) {
        d->mobileDeviceDisConnected(shared_from_this());
    }
}

void MobileDeviceBase::notifyReady()
{
    std::function<bool(const std::any&)> handler;
    std::any userState;
    uint64_t generation = 0;
    {
        std::lock_guard lock(m_mutex);
        handler = m_readyHandler;
        userState = m_readyUserState;
        generation = m_readyGeneration;
    }
    if (!handler || IsDeviceRemoved()) {
        return;
    }
    // A handler that retries may register a new wait; only the one that ran is cleared.
    if (handler(userState)) {
        std::lock_guard lock(m_mutex);
        // If wait 3 ran and its handler registered wait 4, the numbers differ and wait 4 stays. A
        // handler that returns false does not get here, and its wait remains for the next call.
        if (generation != m_readyGeneration) {
            return;
        }
        m_readyHandler = nullptr;
        m_readyUserState.reset();
    }
}
