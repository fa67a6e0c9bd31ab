/*
 * Turns usage events into analytics hit lines and hands them to a GaSender in batches. The
 * constructor builds the part each hit shares, decides whether sending is allowed and picks up
 * events left in a file. From then on events collect in m_waiting under m_mutex until a batch is
 * full or the final flush takes the remainder. Both paths swap the list out under the lock and do
 * the formatting and posting after releasing it, so a slow step there holds up no thread that is
 * adding events.
 */
#include "BasicModule/DataCollection/GA/GaCollectManager.h"

#include "BasicModule/DataCollection/GA/GaSender.h"
#include "Basterra/IM_Logger.h"
#include "Foundation/Common/CommonConstants.h"
#include "Foundation/Common/GolobFun.h"
#include "Foundation/Common/InfoPlist.h"
#include "Foundation/GlobalDefine/AppPathConfiger.h"
#include "Platform/PropertyList.h"
#include "Platform/UserDefaults.h"

#include <QFile>
#include <QUrl>
#include <QUuid>

namespace {

constexpr int kBatchSize = 10;
constexpr int kConcurrentRequests = 5;

QString encoded(const QString& value)
{
    // Letters, digits and "-._~" stay; everything else is a %XX of its UTF-8 bytes.
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

} // namespace

GaCollectManager& GaCollectManager::shareNewGaCollectManager()
{
    // Never destroyed: events may be sent from other statics until the very end; the sender's
    // thread stops when the application quits.
    static GaCollectManager* shared = new GaCollectManager(InfoPlist::valueForKey(kInfoPlistGAPropertyID).toString(),
                                                           InfoPlist::valueForKey(kInfoPlistGAHost).toString());
    return *shared;
}

// The order matters: the client id must exist before the shared prefix is built, because the
// prefix embeds it, and loadData needs m_gaId for the file name.
GaCollectManager::GaCollectManager(const QString& gaId, const QString& host)
    : m_gaId(gaId), m_host(host)
{
    m_clientId = getUserIdentifier();
    const QString productId = InfoPlist::valueForKey(kInfoPlistPID).toString();
    const QString version = InfoPlist::valueForKey(kInfoPlistBundleVersion).toString();
    // The several-argument form of arg fills all places in one pass. With chained calls, a "%20"
    // inside an already encoded value could be taken for a place marker by the next call.
    m_linePrefix = QStringLiteral("v=1&tid=%1&cid=%2&cd1=Buy&cd2=%3&cd3=%4&t=event")
                       .arg(encoded(m_gaId), encoded(m_clientId), encoded(version),
                            encoded(productId.isEmpty() ? kDefaultProductId : productId));
    m_canSend = !m_gaId.isEmpty() && GolobFun::isSecureOrLoopback(QUrl(m_host));
    if (!m_canSend && !m_host.isEmpty()) {
        IM_Logger::share().logInfo("Usage statistics are off: the service address is not https.");
    }
    loadData();
}

GaCollectManager::~GaCollectManager() = default;

// The id is written on the first call and synchronized at once, so later calls and later runs find
// the same one. An empty stored string counts as none and is replaced.
QString GaCollectManager::getUserIdentifier()
{
    UserDefaults& defaults = UserDefaults::standard();
    const QString stored = defaults.stringForKey(kUserClientIdentifierKey);
    if (!stored.isEmpty()) {
        return stored;
    }
    // A random id, never derived from the machine or the user.
    const QString made = QUuid::createUuid().toString(QUuid::WithoutBraces);
    defaults.setObject(made, kUserClientIdentifierKey);
    defaults.synchronize();
    return made;
}

// Loaded events are only queued, not sent: they count towards the next batch. With 9 of them
// loaded, the first new event makes 10 and all leave together.
void GaCollectManager::loadData()
{
    // Events an older version left for later: read once, then the file goes.
    const QString path = QStringLiteral("%1/%2.data").arg(AppPathConfiger::defaultZRKSupportPath(), m_gaId);
    if (m_gaId.isEmpty() || !QFile::exists(path)) {
        return;
    }
    // Anything other than a list of maps is skipped without a message, and the file is removed
    // below in that case too.
    const QVariant stored = PropertyList::readFile(path);
    if (stored.typeId() == QMetaType::QVariantList) {
        std::lock_guard lock(m_mutex);
        for (const QVariant& event : stored.toList()) {
            if (event.typeId() == QMetaType::QVariantMap) {
                m_waiting.append(event.toMap());
            }
        }
    }
    QFile::remove(path);
}

QVariantMap GaCollectManager::getDicWith(const QString& category, const QString& action, const QString& label,
                                         const QString& value)
{
    QVariantMap event;
    if (!category.isEmpty()) {
        event.insert(QStringLiteral("ec"), category);
    }
    if (!action.isEmpty()) {
        event.insert(QStringLiteral("ea"), action);
    }
    // Tested before label and value are added, so those two alone never make an event. An action
    // "Run" with nothing else gives ea=Run, el=nil and ev=1.
    if (!event.isEmpty()) {
        event.insert(QStringLiteral("el"), label.isEmpty() ? QStringLiteral("nil") : label);
        event.insert(QStringLiteral("ev"), value.isEmpty() ? QStringLiteral("1") : value);
    }
    return event;
}

QString GaCollectManager::requestStringForDictionary(const QVariantMap& event) const
{
    QString line = m_linePrefix;
    // QVariantMap iterates in key order, so a full event adds ea, ec, el, ev after the prefix.
    // Only the values are encoded; the keys go in as they are.
    for (auto it = event.cbegin(); it != event.cend(); ++it) {
        line += QLatin1Char('&') + it.key() + QLatin1Char('=') + encoded(it.value().toString());
    }
    return line;
}

void GaCollectManager::sendCollectActionLabelLabValue(const QString& category, const QString& action,
                                                      const QString& label, const QString& value)
{
    sendAnalyticsWithEvents({getDicWith(category, action, label, value)});
}

void GaCollectManager::sendCollectAction(const QString& category, const QString& action)
{
    sendCollectActionLabelLabValue(category, action, QString(), QString());
}

// The size is checked after appending, so a batch can exceed the threshold: 9 waiting plus 3 new
// sends all 12. Empty events count here as well and are left out only when the lines are built.
void GaCollectManager::sendAnalyticsWithEvents(const QList<QVariantMap>& events)
{
    if (events.isEmpty()) {
        return;
    }
    QList<QVariantMap> batch;
    {
        std::lock_guard lock(m_mutex);
        m_waiting.append(events);
        if (m_waiting.size() < kBatchSize) {
            return;
        }
        // Swapping under the lock puts each event in exactly one batch, even when several threads
        // reach the threshold together.
        batch.swap(m_waiting);
    }
    sendDataToGoogleAnalytics(batch);
}

void GaCollectManager::sendDataToGoogleAnalytics(const QList<QVariantMap>& events)
{
    QStringList lines;
    for (const QVariantMap& event : events) {
        if (!event.isEmpty()) {
            lines << requestStringForDictionary(event);
        }
    }
    // The events have already left m_waiting here, so without permission to send they are dropped
    // and the list cannot grow without end.
    if (lines.isEmpty() || !m_canSend) {
        return;
    }
    QUrl url(m_host);
    url.setPath(events.size() == 1 ? QStringLiteral("/collect") : QStringLiteral("/batch"));
    sender().post(url, lines.join(QStringLiteral("\r\n")).toUtf8());
}

// Threads that send their first batch at the same moment both come here; call_once lets one build
// the sender while the other waits for it.
GaSender& GaCollectManager::sender()
{
    // Made for the first request: a copy without a statistics address starts no thread for it.
    std::call_once(m_senderMade, [this] { m_sender = std::make_unique<GaSender>(kConcurrentRequests); });
    return *m_sender;
}

void GaCollectManager::waitAllEventsSendFinished()
{
    QList<QVariantMap> rest;
    {
        std::lock_guard lock(m_mutex);
        rest.swap(m_waiting);
    }
    if (rest.isEmpty()) {
        return;
    }
    sendDataToGoogleAnalytics(rest);
    // Returning here keeps the sender() call below from starting a thread just to wait on it.
    if (!m_canSend) {
        return;
    }
    // Without the lock: events queued meanwhile wait for the next batch, not for this one.
    if (!sender().waitIdle(kFlushWaitMs)) {
        IM_Logger::share().logInfo("Usage statistics: the last requests did not finish in time and are dropped.");
        // Clears the queue and aborts what runs. The sender stays stopped, so batches posted after
        // this are discarded.
        sender().stop();
    }
}
