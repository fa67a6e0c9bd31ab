#include "Platform/PropertyList.h"

#include "Platform/AtomicFile.h"
#include "Platform/BinaryPlistWriter.h"
#include "Platform/PlistForm.h"

#include "ComSupport/CHandle.h"

#include <QDateTime>
#include <QFile>
#include <QLoggingCategory>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <plist/plist.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

Q_LOGGING_CATEGORY(lcPlist, "castravo.plist")

namespace {

using PlistForm::kMaxDepth;

using PlistPtr = CHandle<void, plist_free>;
// libplist's iterators are released with free().
using IterPtr = CHandle<void, ::free>;

struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view key) const { return std::hash<std::string_view>()(key); }
};
// The keys of one read, each made once: an archive repeats the same few keys in every record,
// and shared texts keep a large tree small.
using KeyCache = std::unordered_map<std::string, QString, KeyHash, std::equal_to<>>;

QString keyText(KeyCache& keys, const char* key)
{
    const std::string_view view(key);
    auto found = keys.find(view);
    if (found == keys.end()) {
        found = keys.emplace(std::string(view), QString::fromUtf8(key)).first;
    }
    return found->second;
}

bool fromNode(plist_t node, QVariant& out, int depth, KeyCache& keys)
{
    if (depth > kMaxDepth) {
        qCWarning(lcPlist) << "property list nested deeper than" << kMaxDepth << "levels";
        return false;
    }
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        out = bool(value);
        return true;
    }
    case PLIST_UINT: {
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        out = qlonglong(value);
        return true;
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        out = value;
        return true;
    }
    case PLIST_STRING: {
        // Never plist_get_string_val: it aborts the process on a string holding NUL.
        uint64_t length = 0;
        const char* value = plist_get_string_ptr(node, &length);
        if (value && std::memchr(value, 0, size_t(length)) != nullptr) {
            qCWarning(lcPlist) << "property list string holds a NUL character";
            return false;
        }
        out = QString::fromUtf8(value ? value : "", value ? qsizetype(length) : 0);
        return true;
    }
    case PLIST_DATA: {
        char* value = nullptr;
        uint64_t length = 0;
        plist_get_data_val(node, &value, &length);
        out = QByteArray(value ? value : "", qsizetype(value ? length : 0));
        free(value);
        return true;
    }
    case PLIST_DATE: {
        int32_t sec = 0;
        int32_t usec = 0;
        plist_get_date_val(node, &sec, &usec);
        const qint64 ms = (qint64(sec) + PlistForm::kEpochOffset) * 1000 + usec / 1000;
        out = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
        return true;
    }
    case PLIST_UID: {
        uint64_t value = 0;
        plist_get_uid_val(node, &value);
        out = QVariant::fromValue(PlistUid{value});
        return true;
    }
    case PLIST_ARRAY: {
        // Walked with the iterator: reaching an item by its index walks the list from its start.
        QVariantList list;
        list.reserve(plist_array_get_size(node));
        plist_array_iter it = nullptr;
        plist_array_new_iter(node, &it);
        const IterPtr owner(it);
        bool ok = it != nullptr;
        while (ok) {
            plist_t child = nullptr;
            plist_array_next_item(node, it, &child);
            if (child == nullptr) {
                break;
            }
            QVariant item;
            ok = fromNode(child, item, depth + 1, keys);
            list.append(item);
        }
        out = list;
        return ok;
    }
    case PLIST_DICT: {
        // XML has no UID type: a UID is written as a dictionary whose only key is "CF$UID".
        if (plist_dict_get_size(node) == 1) {
            plist_t ref = plist_dict_get_item(node, "CF$UID");
            if (ref != nullptr && plist_get_node_type(ref) == PLIST_UINT) {
                uint64_t value = 0;
                plist_get_uint_val(ref, &value);
                out = QVariant::fromValue(PlistUid{value});
                return true;
            }
        }
        QVariantMap map;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        const IterPtr owner(it);
        bool ok = it != nullptr;
        while (ok) {
            char* key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(node, it, &key, &value);
            if (key == nullptr) {
                break;
            }
            QVariant item;
            ok = fromNode(value, item, depth + 1, keys);
            map.insert(keyText(keys, key), item);
            free(key);
        }
        out = map;
        return ok;
    }
    default:
        qCWarning(lcPlist) << "unsupported property list node type" << plist_get_node_type(node);
        return false;
    }
}

plist_t toNode(const QVariant& value, int depth)
{
    if (depth > kMaxDepth) {
        return nullptr;
    }
    const int type = value.typeId();
    if (type == qMetaTypeId<PlistUid>()) {
        return plist_new_uid(value.value<PlistUid>().value);
    }
    switch (PlistForm::integerKind(type)) {
    case PlistForm::Integer::Signed:
        return plist_new_uint(uint64_t(value.toLongLong()));
    case PlistForm::Integer::Unsigned:
        return plist_new_uint(value.toULongLong());
    case PlistForm::Integer::None:
        break;
    }
    switch (type) {
    case QMetaType::Bool:
        return plist_new_bool(value.toBool() ? 1 : 0);
    case QMetaType::Double:
    case QMetaType::Float:
        return plist_new_real(value.toDouble());
    case QMetaType::QString:
        return plist_new_string(value.toString().toUtf8().constData());
    case QMetaType::QByteArray: {
        const QByteArray data = value.toByteArray();
        return plist_new_data(data.constData(), uint64_t(data.size()));
    }
    case QMetaType::QDateTime: {
        const qint64 ms = value.toDateTime().toMSecsSinceEpoch() - PlistForm::kEpochOffset * 1000;
        const qint64 sec = qint64(std::floor(double(ms) / 1000.0));
        return plist_new_date(int32_t(sec), int32_t((ms - sec * 1000) * 1000));
    }
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        plist_t array = plist_new_array();
        for (const QVariant& item : value.toList()) {
            plist_t child = toNode(item, depth + 1);
            if (child == nullptr) {
                plist_free(array);
                return nullptr;
            }
            plist_array_append_item(array, child);
        }
        return array;
    }
    case QMetaType::QVariantMap: {
        plist_t dict = plist_new_dict();
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            plist_t child = toNode(it.value(), depth + 1);
            if (child == nullptr) {
                plist_free(dict);
                return nullptr;
            }
            plist_dict_set_item(dict, it.key().toUtf8().constData(), child);
        }
        return dict;
    }
    default:
        qCWarning(lcPlist) << "value of type" << value.typeName() << "has no property list form";
        return nullptr;
    }
}

uint64_t bigEndian(const uint8_t* bytes, unsigned count)
{
    uint64_t value = 0;
    for (unsigned i = 0; i < count; ++i) {
        value = (value << 8) | bytes[i];
    }
    return value;
}

// Why a binary property list must not reach libplist, or nullptr when it may. libplist asserts on
// reading a string (a value or a dictionary key) that holds a NUL character, which aborts the
// process; its length-aware getter covers values only, keys have none, so every object the offset
// table points at is checked before libplist parses it. libplist follows offsets into the 8-byte
// header too, where the magic's own bytes read as objects (the "i" at offset 3 as a UTF-16 string of
// 9 units that runs into the real objects): no list we or anyone else write points there, so such a
// table is refused outright. Anything else malformed is left for libplist to refuse.
const char* binaryRefusal(const QByteArray& data)
{
    constexpr size_t kHeader = 8;
    constexpr size_t kTrailer = 32;
    const auto* bytes = reinterpret_cast<const uint8_t*>(data.constData());
    const size_t size = size_t(data.size());
    if (size < kHeader + kTrailer) {
        return nullptr;
    }
    const uint8_t* trailer = bytes + size - kTrailer;
    const unsigned offsetSize = trailer[6];
    const uint64_t count = bigEndian(trailer + 8, 8);
    const uint64_t table = bigEndian(trailer + 24, 8);
    const size_t objectsEnd = size - kTrailer;
    if (offsetSize < 1 || offsetSize > 8 || table >= objectsEnd || count > (objectsEnd - table) / offsetSize) {
        return nullptr;
    }
    std::vector<uint64_t> offsets(static_cast<size_t>(count));
    for (uint64_t i = 0; i < count; ++i) {
        offsets[size_t(i)] = bigEndian(bytes + table + i * offsetSize, offsetSize);
    }
    // A hostile table may point at one long string many times: each object is looked at once.
    std::sort(offsets.begin(), offsets.end());
    offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
    if (!offsets.empty() && offsets.front() < kHeader) {
        return "an object offset points into the header";
    }
    for (const uint64_t at : offsets) {
        if (at >= objectsEnd) {
            continue;
        }
        const unsigned type = bytes[at] >> 4;
        if (type != 0x5 && type != 0x6) { // ASCII and UTF-16 strings
            continue;
        }
        uint64_t length = bytes[at] & 0x0F;
        size_t start = size_t(at) + 1;
        if (length == 0x0F) { // the length follows as an integer object
            if (start >= objectsEnd || (bytes[start] >> 4) != 0x1) {
                continue;
            }
            const unsigned width = 1u << (bytes[start] & 0x0F);
            if (width > 8 || width > objectsEnd - start - 1) {
                continue;
            }
            length = bigEndian(bytes + start + 1, width);
            start += 1 + width;
        }
        const size_t unit = type == 0x6 ? 2 : 1;
        if (start > objectsEnd || length > (objectsEnd - start) / unit) {
            continue;
        }
        for (uint64_t i = 0; i < length; ++i) {
            const uint8_t* code = bytes + start + i * unit;
            if (code[0] == 0 && (unit == 1 || code[1] == 0)) {
                return "a string in it holds a NUL character";
            }
        }
    }
    return nullptr;
}

} // namespace

QVariant PropertyList::fromData(const QByteArray& data)
{
    if (data.size() > qsizetype(UINT32_MAX)) {
        qCWarning(lcPlist) << "property list too large:" << data.size() << "bytes";
        return {};
    }
    // What would abort the process inside libplist is refused before it parses.
    const bool binary = data.startsWith("bplist00");
    const char* refusal = binary                ? binaryRefusal(data)
                          : data.contains('\0') ? "a string in it holds a NUL character"
                                                : nullptr;
    if (refusal != nullptr) {
        qCWarning(lcPlist) << "property list refused:" << refusal;
        return {};
    }
    plist_t raw = nullptr;
    if (binary) {
        plist_from_bin(data.constData(), uint32_t(data.size()), &raw);
    } else if (data.contains("<plist")) {
        plist_from_xml(data.constData(), uint32_t(data.size()), &raw);
    }
    PlistPtr root(raw);
    if (!root) {
        qCWarning(lcPlist) << "not a readable property list (" << data.size() << "bytes )";
        return {};
    }
    QVariant out;
    KeyCache keys;
    if (!fromNode(root.get(), out, 0, keys)) {
        qCWarning(lcPlist) << "property list has an unreadable structure";
        return {};
    }
    return out;
}

QByteArray PropertyList::toData(const QVariant& value, Format format)
{
    QByteArray out;
    if (format == Format::Binary) {
        // Our own writer: libplist's binary writer takes time quadratic in the number of objects.
        out = writeBinaryPlist(value);
    } else {
        PlistPtr root(toNode(value, 0));
        if (!root) {
            qCWarning(lcPlist) << "cannot write property list: unsupported value";
            return {};
        }
        char* buffer = nullptr;
        uint32_t length = 0;
        plist_to_xml(root.get(), &buffer, &length);
        out = QByteArray(buffer, qsizetype(length));
        plist_to_xml_free(buffer);
    }
    if (out.isEmpty()) {
        qCWarning(lcPlist) << "property list writer produced no output";
    }
    return out;
}

QVariant PropertyList::readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcPlist) << "cannot open" << path << ":" << file.errorString();
        return {};
    }
    return fromData(file.readAll());
}

bool PropertyList::writeFile(const QString& path, const QVariant& value, Format format)
{
    const QByteArray data = toData(value, format);
    if (data.isEmpty()) {
        return false;
    }
    QString error;
    if (!AtomicFile::write(path, data, &error)) {
        qCWarning(lcPlist) << "cannot write" << path << ":" << error;
        return false;
    }
    return true;
}
