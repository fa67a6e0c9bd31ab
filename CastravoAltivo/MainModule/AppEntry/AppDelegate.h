#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <mutex>

// The application delegate. The remote switches: each is asked once per run (safely under
// concurrent first calls) and its answer kept.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    explicit AppDelegate(QObject* parent = nullptr);
    ~AppDelegate() override;

    // The download switch: true withholds downloading and the metadata features. The first call
    // waits for the answer, at most the request's time-out (30 s unless set); no address, a
    // failure or a time-out leave it off.
    bool riskSwitchState();
    // Fetches `address` on a worker thread and calls `block` there with the address after the
    // redirects when the answer is 200, else with GolobFun::kResponseErrorText.
    void krnRequestString(const QString& address, std::function<void(const QString&)> block);
    // Whether media with patent-risk codecs may be imported; no address allows it, a failed
    // request does not.
    bool isAllowRiskCodeImport();

    // The text a final address holds when the download switch is on.
    static inline const QString kRiskOnMarker = QStringLiteral("/002/877/on.json");

private:
    std::once_flag m_riskOnce;
    bool m_riskState = false;
    std::once_flag m_importOnce;
    bool m_allowRiskCodeImport = true;
};
