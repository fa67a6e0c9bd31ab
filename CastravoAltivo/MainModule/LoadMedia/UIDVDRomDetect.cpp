/*
 * Turns drive events into a list of mounted discs and tells listeners when a disc comes or goes.
 * The source calls handleEvent, which sorts the events by kind; a status event is then judged
 * against the state stored for its drive. m_arrDVDList keeps the order of arrival, while
 * m_dicDVDList remembers the path under the drive's serial, because the path of a departing disc
 * is looked up there and not taken from the event. The two must change together, along with the
 * list of discs to be authorized.
 */
#include "MainModule/LoadMedia/UIDVDRomDetect.h"

#include "Basterra/IM_Logger.h"
#include "MainModule/LoadMedia/LoadMediaConstants.h"
#include "MainModule/LoadMedia/UdevDVDDriveSource.h"
#include "Platform/NotificationCenter.h"
#include "Questrel/QuestrelDisc.h"

#include <algorithm>

UIDVDRomDetect& UIDVDRomDetect::defaultDVDRomDetect()
{
    // Held by a plain pointer and not deleted, so no destructor runs while static objects are torn
    // down at exit.
    static UIDVDRomDetect* watcher = new UIDVDRomDetect(std::make_unique<UdevDVDDriveSource>());
    return *watcher;
}

UIDVDRomDetect::UIDVDRomDetect(std::unique_ptr<IDVDDriveEventSource> source, QObject* parent)
    : QObject(parent), m_source(std::move(source))
{
    IM_Logger::share().logInfo("DVDRomDetect init");
    if (m_source) {
        // The source may deliver events before start returns. Discs found that way have no
        // listener yet, so a later listener has to read getDVDList for them.
        m_source->start([this](const DVDDriveEvent& event) { handleEvent(event); });
    }
}

UIDVDRomDetect::~UIDVDRomDetect() = default;

void UIDVDRomDetect::addDVDDelegate(QObject* delegate)
{
    if (delegate && !m_delegateArray.contains(delegate)) {
        m_delegateArray << delegate;
    }
}

void UIDVDRomDetect::removeDvdDelegate(QObject* delegate)
{
    m_delegateArray.removeAll(delegate);
}

void UIDVDRomDetect::handleEvent(const DVDDriveEvent& event)
{
    switch (event.kind) {
    case DVDDriveEvent::Kind::Appeared: {
        IM_Logger::share().logInfo("drDeviceDidAppeared in");
        const bool known = std::any_of(m_arrDevices.begin(), m_arrDevices.end(),
                                       [&](const Drive& d) { return d.deviceId == event.deviceId; });
        // A status event may have entered the drive already; a second entry would put state 0
        // beside the real one.
        if (!known) {
            m_arrDevices << Drive{event.deviceId, 0};
        }
        return;
    }
    case DVDDriveEvent::Kind::StatusChanged:
        drDeviceDidChangeStatus(event);
        return;
    case DVDDriveEvent::Kind::Disappeared:
        drDeviceDidDisappared(event);
        return;
    }
}

void UIDVDRomDetect::drDeviceDidChangeStatus(const DVDDriveEvent& event)
{
    IM_Logger::share().logInfo("drDeviceDidChangeStatus");
    int index = -1;
    for (int i = 0; i < m_arrDevices.size(); ++i) {
        if (m_arrDevices.at(i).deviceId == event.deviceId) {
            index = i;
        }
    }
    if (index < 0) {
        // A drive first heard of through its status.
        m_arrDevices << Drive{event.deviceId, 0};
        index = static_cast<int>(m_arrDevices.size()) - 1;
    }
    // The drive's state before this event: 1 once a disc was noticed, 0 otherwise. The cases below
    // decide by it.
    m_beforeState = m_arrDevices.at(index).state;
    if (event.busy) {
        return;
    }
    switch (event.mediaState) {
    case DVDDriveEvent::MediaState::InTransition:
        if (m_beforeState == 0) {
            m_beforeState = 1;
            m_arrDevices[index].state = 1;
            IM_Logger::share().logInfo("DVD is inserted to  the CD-ROM");
        }
        return;
    case DVDDriveEvent::MediaState::Present: {
        const QString path = event.volumePath;
        // A disc can be reported before it is mounted; the event without a path changes nothing,
        // and a later one with the path completes the arrival. Repeated reports of a listed path
        // stop here, so listeners hear of it once.
        if (path.isEmpty() || m_arrDVDList.contains(path)) {
            return;
        }
        m_beforeState = 1;
        m_arrDevices[index].state = 1;
        m_arrDVDList << path;
        m_dicDVDList.insert(event.serial, path);
        IM_Logger::share().logInfo("%s drive holds %s", event.internal ? "internal" : "external", qUtf8Printable(path));
        AddDVDNeedTobeAuthorized(path);
        sendDvdRomDetectorDidDetectNewDVD(path);
        return;
    }
    case DVDDriveEvent::MediaState::None: {
        const QString path = m_dicDVDList.value(event.serial);
        // An empty drive reports None as well. It counts as a departure only if a path was stored
        // under this serial and the drive's state was 1.
        if (path.isEmpty() || m_beforeState != 1) {
            return;
        }
        // Posted while the path is still listed; the delegates below are called after it has been
        // taken out.
        NotificationCenter::defaultCenter().postNotification(kDvdIsOutNotification, QVariant(),
                                                             QVariantMap{{kDVDPathKey, path}});
        m_beforeState = 0;
        m_arrDevices[index].state = 0;
        m_arrDVDList.removeAll(path);
        m_dicDVDList.remove(event.serial);
        IM_Logger::share().logInfo("DVD exit the CD-ROM");
        IM_Logger::share().logInfo("quit dvd path = %s", qUtf8Printable(path));
        RemoveDVDNeedTobeAuthorized(path);
        sendDvdRomDetectorDidDetectDVDQuit(path);
        return;
    }
    }
}

void UIDVDRomDetect::drDeviceDidDisappared(const DVDDriveEvent& event)
{
    // A drive can vanish with its disc inside. Without a stored path there was no announced disc,
    // so there is nothing to take back.
    const QString path = m_dicDVDList.value(event.serial);
    if (path.isEmpty()) {
        return;
    }
    const qsizetype at = m_arrDVDList.lastIndexOf(path);
    if (at < 0) {
        return;
    }
    RemoveDVDNeedTobeAuthorized(path);
    IM_Logger::share().logInfo("quit dvd path = %s", qUtf8Printable(path));
    sendDvdRomDetectorDidDetectDVDQuit(path);
    m_arrDVDList.removeAt(at);
    m_dicDVDList.remove(event.serial);
}

QList<UIDVDRomDetectDelegate*> UIDVDRomDetect::delegates() const
{
    QList<UIDVDRomDetectDelegate*> out;
    for (const QPointer<QObject>& d : m_delegateArray) {
        // A delegate destroyed meanwhile yields null here and drops out. The result is a snapshot
        // of plain pointers: a listener may add or remove delegates during a call, but must not
        // destroy one that is still to be called.
        if (auto* listener = dynamic_cast<UIDVDRomDetectDelegate*>(d.data())) {
            out << listener;
        }
    }
    if (auto* listener = dynamic_cast<UIDVDRomDetectDelegate*>(m_delegate.data())) {
        out << listener;
    }
    return out;
}

void UIDVDRomDetect::sendDvdRomDetectorDidDetectNewDVD(const QString& path)
{
    for (UIDVDRomDetectDelegate* d : delegates()) {
        d->dvdRomDetectorDidDetectNewDVD(path);
    }
}

void UIDVDRomDetect::sendDvdRomDetectorDidDetectDVDQuit(const QString& path)
{
    for (UIDVDRomDetectDelegate* d : delegates()) {
        d->dvdRomDetectorDidDetectDVDQuit(path);
    }
}
