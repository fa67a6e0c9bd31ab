/*
 * Turns the raw text of adb and phone shell commands into typed records. Multi-line readers cut
 * the output with the shared splitter, test each line against one exact shape, and log and drop
 * what does not fit, so one bad line costs only itself. The `track-devices` reader adds framing on
 * top of the device list reader and is the one that changes its input, since the caller's buffer
 * carries a partial frame from one call to the next. Nothing else is kept between calls.
 */
#include "Devorin/AdbParsers.h"

#include "Basterra/IM_Logger.h"
#include "Robelka/AdbHelper.h"

#include <QRegularExpression>

namespace AdbParsers {

namespace {

// Splits on '\n' and drops one trailing '\r', so "a\r\nb\n" gives "a", "b" and a last empty item.
// Callers therefore have to expect blank lines.
QList<QByteArray> lines(const QByteArray& output)
{
    QList<QByteArray> out;
    for (QByteArray line : output.split('\n')) {
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        out.append(line);
    }
    return out;
}

// Takes only a whole non-negative number: "12" passes, "12K" and "-1" do not. `value` is left as
// it was on failure.
bool readInt64(const QString& text, int64_t& value)
{
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok);
    if (ok && v >= 0) {
        value = v;
    }
    return ok && v >= 0;
}

} // namespace

QList<DeviceState> parseDeviceList(const QByteArray& payload)
{
    QList<DeviceState> out;
    for (const QByteArray& raw : lines(payload)) {
        if (raw.trimmed().isEmpty()) {
            continue;
        }
        const qsizetype tab = raw.indexOf('\t');
        const QString serial = QString::fromUtf8(raw.left(tab));
        // Without a tab, `left(-1)` above has taken the whole line as the serial; the check below
        // rejects that line.
        QString state = tab < 0 ? QString() : QString::fromUtf8(raw.mid(tab + 1)).trimmed();
        if (tab < 0 || !AdbHelper::isValidSerial(serial) || state.isEmpty()) {
            IM_Logger::share().logError("adb device list: skipped a line of unknown shape");
            continue;
        }
        // "no permissions (user in plugdev group; ...)" and the like.
        if (state.startsWith(QLatin1String("no permissions"))) {
            // Cut to the fixed prefix, so that states compare equal whatever explanation follows.
            state = QStringLiteral("no permissions");
        }
        out.append({serial, state});
    }
    return out;
}

QList<QList<DeviceState>> takeTrackDevicesFrames(QByteArray& buffer)
{
    QList<QList<DeviceState>> frames;
    // With "0015emulator-5554\tdevice\n" the length is 0x15 = 21, so 25 bytes leave the buffer.
    // "0000" is a complete frame as well and adds an empty list, which tells the caller that no
    // device is left.
    while (buffer.size() >= 4) {
        bool ok = false;
        const int length = buffer.left(4).toInt(&ok, 16);
        if (!ok || length < 0) {
            IM_Logger::share().logError("adb track-devices: the stream is out of step; dropped");
            buffer.clear();
            break;
        }
        // The payload has not all arrived: the length digits stay in the buffer too, so the next
        // call reads the frame from its start.
        if (buffer.size() < 4 + length) {
            break;
        }
        frames.append(parseDeviceList(buffer.mid(4, length)));
        buffer.remove(0, 4 + length);
    }
    return frames;
}

QHash<QString, QString> parseGetprop(const QByteArray& output)
{
    // The key ends at the first ']', while the value runs to the last one on the line and may hold
    // brackets or be empty. A repeated key keeps its later value.
    static const QRegularExpression line(QStringLiteral("^\\[([^\\]]+)\\]: \\[(.*)\\]$"));
    QHash<QString, QString> props;
    for (const QByteArray& raw : lines(output)) {
        const auto match = line.match(QString::fromUtf8(raw));
        if (match.hasMatch()) {
            props.insert(match.captured(1), match.captured(2));
        } else if (!raw.trimmed().isEmpty()) {
            IM_Logger::share().logDebug("getprop: skipped a line of unknown shape");
        }
    }
    return props;
}

QList<DfEntry> parseDf(const QByteArray& output)
{
    QList<DfEntry> out;
    const QList<QByteArray> all = lines(output);
    for (qsizetype i = 0; i < all.size(); ++i) {
        const QStringList fields = QString::fromUtf8(all.at(i)).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // The header is recognised only as the first line.
        if (fields.isEmpty() || (i == 0 && fields.first() == QLatin1String("Filesystem"))) {
            continue;
        }
        DfEntry entry;
        int64_t available = 0;
        // Exactly six fields are needed, so a line with a space inside the filesystem name or
        // mount point is skipped. The available count is read only to prove the shape. The limit
        // on the total keeps the multiplication by 1024 below from overflowing it.
        if (fields.size() != 6 || !readInt64(fields.at(1), entry.totalBytes) ||
            !readInt64(fields.at(2), entry.usedBytes) || !readInt64(fields.at(3), available) ||
            !fields.at(5).startsWith(QLatin1Char('/')) || entry.totalBytes > INT64_MAX / 1024) {
            IM_Logger::share().logDebug("df: skipped a line of unknown shape");
            continue;
        }
        entry.totalBytes *= 1024;
        entry.usedBytes *= 1024;
        entry.mountPoint = fields.at(5);
        out.append(entry);
    }
    return out;
}

bool isSdCardMount(const QString& mountPoint)
{
    static const QRegularExpression sd(QStringLiteral("^/storage/[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}$"));
    return sd.match(mountPoint).hasMatch();
}

QList<QHash<QString, QString>> parseContentQuery(const QByteArray& output, const QStringList& projection)
{
    static const QRegularExpression rowStart(QStringLiteral("^Row: \\d+ "));
    QList<QHash<QString, QString>> rows;
    // Without keys there is nothing to find the columns by.
    if (projection.isEmpty()) {
        return rows;
    }
    for (const QByteArray& raw : lines(output)) {
        const QString line = QString::fromUtf8(raw);
        const auto start = rowStart.match(line);
        if (!start.hasMatch()) {
            if (!line.trimmed().isEmpty() && line.trimmed() != QLatin1String("No result found.")) {
                IM_Logger::share().logDebug("content query: skipped a line of unknown shape");
            }
            continue;
        }
        // Keys in projection order: each value runs to ", <next key>=", the last to the line end.
        QHash<QString, QString> row;
        qsizetype pos = start.capturedEnd();
        bool ok = true;
        // With the keys `_id` and `title`, "Row: 0 _id=7, title=a, b" gives "7", which ends at ",
        // title=", then "a, b", which runs to the line end. A comma inside a value is therefore
        // kept.
        for (qsizetype k = 0; k < projection.size() && ok; ++k) {
            const QString key = projection.at(k) + QLatin1Char('=');
            if (line.mid(pos, key.size()) != key) {
                ok = false;
                break;
            }
            pos += key.size();
            qsizetype end = line.size();
            if (k + 1 < projection.size()) {
                end = line.indexOf(QStringLiteral(", ") + projection.at(k + 1) + QLatin1Char('='), pos);
                if (end < 0) {
                    ok = false;
                    break;
                }
            }
            row.insert(projection.at(k), line.mid(pos, end - pos));
            // Steps over ", " to the next key. After the last key this points past the line, but
            // the loop ends there.
            pos = end + 2;
        }
        if (ok) {
            rows.append(row);
        } else {
            IM_Logger::share().logDebug("content query: skipped a row without every column");
        }
    }
    return rows;
}

// "4096 directory" gives 4096 and true; "0 regular empty file" gives 0 and false, as all text
// after the first space is the type. Output of several lines is refused, and on failure neither
// out parameter is changed.
bool parseStat(const QByteArray& output, int64_t& size, bool& isDirectory)
{
    const QString line = QString::fromUtf8(output).trimmed();
    const qsizetype space = line.indexOf(QLatin1Char(' '));
    if (space <= 0 || line.contains(QLatin1Char('\n')) || !readInt64(line.left(space), size)) {
        return false;
    }
    isDirectory = line.mid(space + 1) == QLatin1String("directory");
    return true;
}

} // namespace AdbParsers
