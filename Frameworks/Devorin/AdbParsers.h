#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

// Strict readers of adb's and the phone's output. Output is outside input: whatever does not
// have the expected shape is skipped and logged, never guessed at.
namespace AdbParsers {

struct DeviceState {
    QString serial;
    // "device", "unauthorized", "offline", "no permissions", "recovery", ...
    QString state;
    bool operator==(const DeviceState&) const = default;
};

// One device list ("<serial>\t<state>" lines); lines with a malformed serial are skipped.
QList<DeviceState> parseDeviceList(const QByteArray& payload);
// Takes the complete frames ("<4 hex digits length><payload>") of `adb track-devices` off the
// front of `buffer`, leaving a partial frame there; each frame is a whole device list. A frame
// whose length is not hex drops the buffer (the stream is out of step).
QList<QList<DeviceState>> takeTrackDevicesFrames(QByteArray& buffer);

// "[key]: [value]" lines of getprop.
QHash<QString, QString> parseGetprop(const QByteArray& output);

struct DfEntry {
    QString mountPoint;
    int64_t totalBytes = 0;
    int64_t usedBytes = 0;
};
// `df -k`: a header line, then "<filesystem> <1K-blocks> <used> <available> <use%> <mounted on>".
QList<DfEntry> parseDf(const QByteArray& output);
// The mount point of an SD card: "/storage/XXXX-XXXX" (hex digits).
bool isSdCardMount(const QString& mountPoint);

// `content query --projection a:b:c`: "Row: <n> a=..., b=..., c=..." lines, the keys in the
// projection's order. Rows missing a key are skipped; "No result found." gives none.
QList<QHash<QString, QString>> parseContentQuery(const QByteArray& output, const QStringList& projection);

// `stat -c '%s %F'`: the size and whether it is a directory; false when the line is not that.
bool parseStat(const QByteArray& output, int64_t& size, bool& isDirectory);

} // namespace AdbParsers
