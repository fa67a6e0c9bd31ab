#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

#include <condition_variable>
#include <memory>
#include <mutex>

class GaSender;

// Usage events (category, action, label, value) batched and sent as event hits of the analytics
// measurement protocol, version 1, by HTTPS POST. Callers never wait: an event is appended under
// one mutex from any thread, and once 10 or more wait, they leave together in one request on the
// sender's own thread (at most 5 requests at once). The flush at quit waits a few seconds at most.
// Nothing is sent while the tracker id or the service address is not configured, or when the
// address is not https (plain http only to a loopback host).
class GaCollectManager {
public:
    // The stored client id of this user.
    static inline const QString kUserClientIdentifierKey = QStringLiteral("UserClientIdentifier");
    // The product number when the Info.plist has none.
    static inline const QString kDefaultProductId = QStringLiteral("0");
    // How long the flush at quit waits for the last requests.
    static constexpr int kFlushWaitMs = 3000;

    // The shared collector, made once (safely under concurrent first calls) with the tracker id
    // and service address of the Info.plist.
    static GaCollectManager& shareNewGaCollectManager();

    // A collector of its own; `host` is the service's scheme, host and port.
    GaCollectManager(const QString& gaId, const QString& host);
    ~GaCollectManager();
    GaCollectManager(const GaCollectManager&) = delete;
    GaCollectManager& operator=(const GaCollectManager&) = delete;

    void sendCollectActionLabelLabValue(const QString& category, const QString& action, const QString& label,
                                        const QString& value);
    // No label and no value: the hit carries "el" "nil" and "ev" "1".
    void sendCollectAction(const QString& category, const QString& action);
    void sendAnalyticsWithEvents(const QList<QVariantMap>& events);
    // Sends what waits and waits for every request, kFlushWaitMs at the most; the rest is dropped.
    void waitAllEventsSendFinished();

    // One event by the protocol's parameter names; empty without category and action.
    static QVariantMap getDicWith(const QString& category, const QString& action, const QString& label,
                                  const QString& value);
    // The hit line of one event.
    QString requestStringForDictionary(const QVariantMap& event) const;
    QString gaId() const { return m_gaId; }
    QString clientId() const { return m_clientId; }
    // Whether requests go out at all.
    bool canSend() const { return m_canSend; }

    // The stored client id, or a new random one stored for good.
    static QString getUserIdentifier();

private:
    void loadData();
    void sendDataToGoogleAnalytics(const QList<QVariantMap>& events);
    GaSender& sender();

    QString m_gaId;
    QString m_host;
    QString m_clientId;
    QString m_linePrefix;
    bool m_canSend = false;
    std::mutex m_mutex; // guards m_waiting
    QList<QVariantMap> m_waiting;
    std::once_flag m_senderMade;
    std::unique_ptr<GaSender> m_sender;
};
