#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>

#include <cstdint>

// Strict readers of what an iOS device's lockdown and file services answer. Device texts are
// outside input: what has an unexpected type or shape is skipped and logged.
namespace IosParsers {

struct DeviceValues {
    QString deviceName;
    QString productVersion;
    QString uniqueDeviceID;
    QString productType;
};

// The lockdown value dictionary as XML (the shape `ideviceinfo -x` prints). False when the
// text is not such a dictionary or it has no string UniqueDeviceID.
bool parseDeviceValuesXml(const QByteArray& xml, DeviceValues& values);

struct HandshakeOutcome {
    uint64_t connectionStatus = 0; // DeviceConnectionStatus
    QString error;                 // a sentence, empty on success
};
// The connection status a lockdown handshake result gives: trust pending or denied 6, passcode 7.
HandshakeOutcome outcomeOfHandshake(int lockdownError);

// The "key", "value", "key", "value", ... list of the file service (ended by null) as a map.
QHash<QString, QString> pairsOfList(char** list);

struct StorageFigures {
    int64_t totalBytes = 0;
    int64_t freeBytes = 0;
};
// FSTotalBytes and FSFreeBytes of the file service's device information.
bool parseAfcDeviceInfo(const QHash<QString, QString>& info, StorageFigures& figures);

struct FileFigures {
    int64_t size = 0;
    bool isDirectory = false;
    QDateTime modified;
};
// st_size, st_ifmt and st_mtime (nanoseconds) of a file's information.
bool parseAfcFileInfo(const QHash<QString, QString>& info, FileFigures& figures);

} // namespace IosParsers
