#pragma once

#include "MainModule/LoadMedia/IDVDDriveEventSource.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>

// Listener of the disc drive watcher; both calls optional, on the GUI thread. A delegate must be
// a QObject as well: the watcher holds it weakly and forgets it when it is destroyed.
class UIDVDRomDetectDelegate {
public:
    virtual ~UIDVDRomDetectDelegate() = default;
    virtual void dvdRomDetectorDidDetectNewDVD(const QString& /*volumePath*/) {}
    virtual void dvdRomDetectorDidDetectDVDQuit(const QString& /*volumePath*/) {}
};

// The process-wide watcher of optical drives: which discs are in, by volume path in order of
// arrival. Made on first use on the GUI thread; every event is handled there.
class UIDVDRomDetect : public QObject {
    Q_OBJECT
public:
    static UIDVDRomDetect& defaultDVDRomDetect();

    // A watcher over its own event source, for tests; the application uses the default one.
    explicit UIDVDRomDetect(std::unique_ptr<IDVDDriveEventSource> source, QObject* parent = nullptr);
    ~UIDVDRomDetect() override;

    QStringList getDVDList() const { return m_arrDVDList; }

    // `delegate` must be a QObject that also derives from UIDVDRomDetectDelegate.
    void setDelegate(QObject* delegate) { m_delegate = delegate; }
    QObject* delegate() const { return m_delegate; }
    void addDVDDelegate(QObject* delegate);
    void removeDvdDelegate(QObject* delegate);

    // The handler of the event source, public for fakes.
    void handleEvent(const DVDDriveEvent& event);

private:
    struct Drive {
        QString deviceId;
        int state = 0;
    };
    void drDeviceDidChangeStatus(const DVDDriveEvent& event);
    void drDeviceDidDisappared(const DVDDriveEvent& event);
    void sendDvdRomDetectorDidDetectNewDVD(const QString& path);
    void sendDvdRomDetectorDidDetectDVDQuit(const QString& path);
    QList<UIDVDRomDetectDelegate*> delegates() const;

    std::unique_ptr<IDVDDriveEventSource> m_source;
    QList<Drive> m_arrDevices;
    int m_beforeState = 0;
    QStringList m_arrDVDList;
    QHash<QString, QString> m_dicDVDList; // serial -> volume path
    QPointer<QObject> m_delegate;
    QList<QPointer<QObject>> m_delegateArray;
};
