/*
 * Asks two D-Bus services to keep the computer awake and remembers what each one granted: a cookie
 * from the screensaver, an open descriptor from logind. acquire tries both and succeeds when
 * either agrees; release undoes whatever is held. The two grants are tracked apart, so one can be
 * missing without disturbing the other.
 */
#include "Groundel/PowerSaveInhibitor.h"

#include "Basterra/IM_Logger.h"

#include <QDBusMessage>

namespace {

const QString kScreenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kScreenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kScreenSaverInterface = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kLogindService = QStringLiteral("org.freedesktop.login1");
const QString kLogindPath = QStringLiteral("/org/freedesktop/login1");
const QString kLogindInterface = QStringLiteral("org.freedesktop.login1.Manager");

// For replies the callers turned down: an error gives its name and message, while a normal reply
// of the wrong shape gives "unexpected reply".
QString replyError(const QDBusMessage& reply)
{
    if (reply.type() == QDBusMessage::ErrorMessage) {
        return reply.errorName() + QStringLiteral(": ") + reply.errorMessage();
    }
    return QStringLiteral("unexpected reply");
}

} // namespace

PowerSaveInhibitor::PowerSaveInhibitor(const QDBusConnection& sessionBus, const QDBusConnection& systemBus)
    : m_sessionBus(sessionBus), m_systemBus(systemBus)
{
}

// May block like any release, for up to kCallTimeoutMs, when the screensaver's inhibitor is held.
PowerSaveInhibitor::~PowerSaveInhibitor()
{
    release();
}

bool PowerSaveInhibitor::acquire(const QString& applicationName, const QString& reason, QString* error)
{
    // One grant is enough to count as held, so a service that refused earlier is not asked again
    // until after a release.
    if (isHeld()) {
        return true;
    }
    // Both where both answer: the screensaver keeps the display on, logind keeps the machine from
    // sleeping when idle, whatever the desktop does with the screensaver's inhibitor.
    QString screenSaverError;
    // Each result goes into its own variable, so that a success here does not skip logind. When
    // neither service replies, the two timeouts add up to 4 seconds.
    const bool screenSaver = acquireScreenSaver(applicationName, reason, &screenSaverError);
    QString logindError;
    const bool logind = acquireLogind(applicationName, reason, &logindError);
    if (screenSaver || logind) {
        return true;
    }
    if (error) {
        *error = QStringLiteral("Neither the screensaver (%1) nor logind (%2) would keep the computer awake.")
                     .arg(screenSaverError, logindError);
    }
    return false;
}

bool PowerSaveInhibitor::acquireScreenSaver(const QString& applicationName, const QString& reason, QString* error)
{
    if (!m_sessionBus.isConnected()) {
        *error = QStringLiteral("no session bus");
        return false;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kScreenSaverService, kScreenSaverPath, kScreenSaverInterface,
                                                       QStringLiteral("Inhibit"));
    call << applicationName << reason;
    const QDBusMessage reply = m_sessionBus.call(call, QDBus::Block, kCallTimeoutMs);
    // The cookie is needed to give the inhibitor back, so a reply without exactly one value that
    // converts to a number counts as a refusal.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1 ||
        !reply.arguments().first().canConvert<uint>()) {
        *error = replyError(reply);
        return false;
    }
    m_cookie = reply.arguments().first().toUInt();
    // A separate flag tells that the inhibitor is held, so a cookie of 0 from the service would
    // still be released.
    m_screenSaverHeld = true;
    return true;
}

bool PowerSaveInhibitor::acquireLogind(const QString& applicationName, const QString& reason, QString* error)
{
    if (!m_systemBus.isConnected()) {
        *error = QStringLiteral("no system bus");
        return false;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(kLogindService, kLogindPath, kLogindInterface, QStringLiteral("Inhibit"));
    // "block" forbids sleeping and idle actions for as long as the lock lasts, where logind's
    // "delay" mode would only put sleep off briefly.
    call << QStringLiteral("sleep:idle") << applicationName << reason << QStringLiteral("block");
    const QDBusMessage reply = m_systemBus.call(call, QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1) {
        *error = replyError(reply);
        return false;
    }
    // An argument of another type converts to an invalid descriptor, so the test below covers that
    // case too.
    const auto lock = reply.arguments().first().value<QDBusUnixFileDescriptor>();
    if (!lock.isValid()) {
        *error = QStringLiteral("logind gave no inhibitor descriptor");
        return false;
    }
    // This member keeps the descriptor open after the reply is gone; without it the lock would end
    // on return.
    m_logindLock = lock;
    return true;
}

void PowerSaveInhibitor::release()
{
    if (m_screenSaverHeld) {
        // Cleared before the call, so the inhibitor counts as given back even if the call fails,
        // and a second release does not repeat it. The cookie stays until the call and the log
        // line have used it.
        m_screenSaverHeld = false;
        QDBusMessage call = QDBusMessage::createMethodCall(kScreenSaverService, kScreenSaverPath, kScreenSaverInterface,
                                                           QStringLiteral("UnInhibit"));
        call << m_cookie;
        // With the session bus gone there is nobody to tell, but the state is still reset.
        if (m_sessionBus.isConnected()) {
            const QDBusMessage reply = m_sessionBus.call(call, QDBus::Block, kCallTimeoutMs);
            if (reply.type() == QDBusMessage::ErrorMessage) {
                // The screensaver also drops an inhibitor when our connection closes.
                IM_Logger::share().logError("The screensaver did not take back inhibitor %u: %s", m_cookie,
                                            qUtf8Printable(replyError(reply)));
            }
        }
        m_cookie = 0;
    }
    // Closing our copy of the descriptor ends logind's lock.
    m_logindLock = QDBusUnixFileDescriptor();
}
