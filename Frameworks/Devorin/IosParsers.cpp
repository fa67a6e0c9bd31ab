/*
 * Turns what an iOS device answers into plain structs: an XML dictionary into DeviceValues, a
 * lockdown code into a connection status with a sentence, and a C list of strings into a map. File
 * service answers take two steps: pairsOfList builds the map, then parseAfcDeviceInfo or
 * parseAfcFileInfo reads numbers from it. Those two fill a local struct and assign it at the end,
 * so the caller's figures stay untouched on false, whereas parseDeviceValuesXml writes straight
 * into its output.
 */
#include "Devorin/IosParsers.h"

#include "Devorin/IMobileDevice.h"

#include "Basterra/IM_Logger.h"
#include "ComSupport/CHandle.h"

#include <libimobiledevice/lockdown.h>
#include <plist/plist.h>

#include <memory>

namespace IosParsers {

namespace {

using Plist = CHandle<void, plist_free>;

// A missing key and a value of another type both give a null string, so callers cannot tell them
// apart.
QString stringValue(plist_t dict, const char* key)
{
    plist_t node = plist_dict_get_item(dict, key);
    if (!node || plist_get_node_type(node) != PLIST_STRING) {
        return {};
    }
    char* text = nullptr;
    // The node still belongs to the dictionary, but this call allocates a copy of the text, which
    // has to be freed here.
    plist_get_string_val(node, &text);
    const QString value = QString::fromUtf8(text);
    free(text);
    return value;
}

// The whole text must be a decimal number of 0 or more: "12a", "-1" and a missing key (an empty
// text) give false and leave `value` as it was.
bool readNumber(const QHash<QString, QString>& info, const char* key, int64_t& value)
{
    bool ok = false;
    const qlonglong v = info.value(QLatin1String(key)).toLongLong(&ok);
    if (ok && v >= 0) {
        value = v;
        return true;
    }
    return false;
}

} // namespace

bool parseDeviceValuesXml(const QByteArray& xml, DeviceValues& values)
{
    // The cap of 16777216 bytes also keeps the cast to uint32_t below from cutting the size.
    if (xml.isEmpty() || xml.size() > 16 * 1024 * 1024) {
        return false;
    }
    plist_t raw = nullptr;
    plist_from_xml(xml.constData(), uint32_t(xml.size()), &raw);
    // Ownership passes to the handle before the first check, so each return below frees the tree.
    Plist root(raw);
    if (!root || plist_get_node_type(root.get()) != PLIST_DICT) {
        IM_Logger::share().logError("iOS device values: not a dictionary");
        return false;
    }
    values.uniqueDeviceID = stringValue(root.get(), "UniqueDeviceID");
    values.deviceName = stringValue(root.get(), "DeviceName");
    values.productVersion = stringValue(root.get(), "ProductVersion");
    values.productType = stringValue(root.get(), "ProductType");
    // The identifier is the one required value; the other three may stay empty.
    if (values.uniqueDeviceID.isEmpty()) {
        IM_Logger::share().logError("iOS device values: no device identifier");
        return false;
    }
    return true;
}

HandshakeOutcome outcomeOfHandshake(int lockdownError)
{
    switch (lockdownError) {
    case LOCKDOWN_E_SUCCESS:
        return {DeviceConnectionConnected, {}};
    case LOCKDOWN_E_PAIRING_DIALOG_RESPONSE_PENDING:
        return {DeviceConnectionNotAuthorized,
                QStringLiteral("Choose Trust on the device to let this computer reach it.")};
    case LOCKDOWN_E_USER_DENIED_PAIRING:
        return {
            DeviceConnectionNotAuthorized,
            QStringLiteral("The device does not trust this computer: unplug it, plug it in again and choose Trust.")};
    case LOCKDOWN_E_PASSWORD_PROTECTED:
        return {DeviceConnectionPasscodeRequired, QStringLiteral("Unlock the device with its passcode.")};
    default:
        return {DeviceConnectionNone,
                QStringLiteral("The device did not accept the connection (lockdown error %1).").arg(lockdownError)};
    }
}

QHash<QString, QString> pairsOfList(char** list)
{
    QHash<QString, QString> pairs;
    // Needs both halves of a pair: "a", "1", "b", null gives one entry, and a null list gives an
    // empty map. A repeated key keeps its last value. The list stays the caller's to free.
    for (int i = 0; list && list[i] && list[i + 1]; i += 2) {
        pairs.insert(QString::fromUtf8(list[i]), QString::fromUtf8(list[i + 1]));
    }
    return pairs;
}

bool parseAfcDeviceInfo(const QHash<QString, QString>& info, StorageFigures& figures)
{
    StorageFigures read;
    // Free space above the total is refused: 1200 free of 1000 fails, 1000 of 1000 passes.
    if (!readNumber(info, "FSTotalBytes", read.totalBytes) || !readNumber(info, "FSFreeBytes", read.freeBytes) ||
        read.freeBytes > read.totalBytes) {
        IM_Logger::share().logError("iOS storage figures: missing or inconsistent");
        return false;
    }
    figures = read;
    return true;
}

bool parseAfcFileInfo(const QHash<QString, QString>& info, FileFigures& figures)
{
    FileFigures read;
    int64_t mtimeNs = 0;
    if (!readNumber(info, "st_size", read.size)) {
        return false;
    }
    read.isDirectory = info.value(QStringLiteral("st_ifmt")) == QLatin1String("S_IFDIR");
    // The time is optional: without it `modified` stays invalid and the read still succeeds.
    // Dividing by 1000000 turns nanoseconds into milliseconds, so 5000000000 becomes 5000.
    if (readNumber(info, "st_mtime", mtimeNs)) {
        read.modified = QDateTime::fromMSecsSinceEpoch(mtimeNs / 1000000);
    }
    figures = read;
    return true;
}

} // namespace IosParsers
