/*
 * Turns a QVariant tree into the bytes of a binary property list in two stages. First the tree is
 * walked recursively into a flat table of objects, in which containers refer to their children by
 * index and equal scalars share one entry. Then the table is written out in index order, followed
 * by the offset of each object and a trailer. The second stage has to wait for the first, because
 * the width of a reference depends on the final number of objects.
 */
#include "Platform/BinaryPlistWriter.h"

#include "Platform/PlistForm.h"
#include "Platform/PropertyList.h"

#include <QDateTime>
#include <QHash>
#include <QLoggingCategory>
#include <QVariantList>
#include <QVariantMap>

#include <bit>
#include <cstring>
#include <vector>

Q_DECLARE_LOGGING_CATEGORY(lcPlist)

namespace {

using PlistForm::kMaxDepth;

void appendBigEndian(QByteArray& out, uint64_t value, unsigned width)
{
    for (unsigned i = width; i-- > 0;) {
        out.append(char((value >> (8 * i)) & 0xFF));
    }
}

// The fewest of 1, 2, 4 or 8 bytes that hold the value.
unsigned widthFor(uint64_t value)
{
    if (value <= 0xFF) {
        return 1;
    }
    if (value <= 0xFFFF) {
        return 2;
    }
    if (value <= 0xFFFFFFFFu) {
        return 4;
    }
    return 8;
}

void appendInteger(QByteArray& out, uint64_t value, bool negative)
{
    // Negative numbers are always eight bytes: readers take that width as signed.
    const unsigned width = negative ? 8 : widthFor(value);
    // The low bits of the marker hold the width as a power of two: 300 needs two bytes, so it
    // becomes 11 01 2C.
    out.append(char(0x10 | std::countr_zero(width)));
    appendBigEndian(out, value, width);
}

// A marker with its count: up to 14 in the marker itself, more as an integer object after it.
void appendMarker(QByteArray& out, uint8_t type, uint64_t count)
{
    // The low four bits can't hold a larger count, as 15 marks the long form: an ASCII string of
    // 15 characters starts 5F 10 0F.
    if (count < 15) {
        out.append(char((type << 4) | count));
        return;
    }
    out.append(char((type << 4) | 0x0F));
    appendInteger(out, count, false);
}

void appendDouble(QByteArray& out, uint8_t marker, double value)
{
    uint64_t bits = 0;
    // Copying the bits into an integer lets the shifts put them out in big-endian order whatever
    // the host's byte order.
    std::memcpy(&bits, &value, sizeof bits);
    out.append(char(marker));
    appendBigEndian(out, bits, 8);
}

class Writer {
public:
    bool add(const QVariant& value, int depth, uint64_t& index);
    QByteArray finish() const;

private:
    struct Object {
        QByteArray bytes;           // a scalar, written whole
        // 0 stands for a scalar, whose refs stay empty.
        uint8_t container = 0;      // 0xA array or 0xD dictionary
        std::vector<uint64_t> refs; // a dictionary's keys, then its values
    };

    uint64_t addScalar(QByteArray bytes);
    uint64_t addString(const QString& text);

    std::vector<Object> m_objects;
    // Keyed by the encoded bytes, marker included, so the integer 1 and the boolean true stay
    // separate objects, while a dictionary key and an equal string value share one.
    QHash<QByteArray, uint64_t> m_scalars;
};

uint64_t Writer::addScalar(QByteArray bytes)
{
    const auto found = m_scalars.constFind(bytes);
    if (found != m_scalars.cend()) {
        return found.value();
    }
    const uint64_t index = m_objects.size();
    m_scalars.insert(bytes, index);
    m_objects.push_back(Object{std::move(bytes), 0, {}});
    return index;
}

uint64_t Writer::addString(const QString& full)
{
    // Cut at a NUL as the earlier writer did: a string holding one would make the whole list unreadable.
    const qsizetype nul = full.indexOf(QChar(0));
    const QString text = nul < 0 ? full : full.left(nul);
    QByteArray bytes;
    bool ascii = true;
    for (const QChar c : text) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) {
        appendMarker(bytes, 0x5, uint64_t(text.size()));
        bytes.append(text.toLatin1());
    } else {
        // The count is in UTF-16 units, not characters: one outside the basic plane counts as two
        // and takes four bytes.
        appendMarker(bytes, 0x6, uint64_t(text.size()));
        for (const QChar c : text) {
            appendBigEndian(bytes, c.unicode(), 2);
        }
    }
    return addScalar(std::move(bytes));
}

bool Writer::add(const QVariant& value, int depth, uint64_t& index)
{
    // The root has depth 0, so a value at depth kMaxDepth itself is still written.
    if (depth > kMaxDepth) {
        qCWarning(lcPlist) << "cannot write property list: nested deeper than" << kMaxDepth << "levels";
        return false;
    }
    const int type = value.typeId();
    QByteArray bytes;
    // A custom type gets its id at run time, so it can't be a case label in the switch below.
    if (type == qMetaTypeId<PlistUid>()) {
        const uint64_t uid = value.value<PlistUid>().value;
        const unsigned width = widthFor(uid);
        // Here the low bits hold the width minus one, unlike the power of two of an integer: a
        // two-byte uid has the marker 0x81.
        bytes.append(char(0x80 | (width - 1)));
        appendBigEndian(bytes, uid, width);
        index = addScalar(std::move(bytes));
        return true;
    }
    if (const auto kind = PlistForm::integerKind(type); kind != PlistForm::Integer::None) {
        const bool negative = kind == PlistForm::Integer::Signed && value.toLongLong() < 0;
        // A negative number becomes its 64-bit two's complement, so -1 is written as eight FF
        // bytes.
        const uint64_t number = kind == PlistForm::Integer::Signed ? uint64_t(value.toLongLong()) : value.toULongLong();
        appendInteger(bytes, number, negative);
        index = addScalar(std::move(bytes));
        return true;
    }
    switch (type) {
    case QMetaType::Bool:
        bytes.append(char(value.toBool() ? 0x09 : 0x08));
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        appendDouble(bytes, 0x23, value.toDouble());
        break;
    case QMetaType::QString:
        index = addString(value.toString());
        return true;
    case QMetaType::QByteArray: {
        const QByteArray data = value.toByteArray();
        appendMarker(bytes, 0x4, uint64_t(data.size()));
        bytes.append(data);
        break;
    }
    case QMetaType::QDateTime: {
        // kEpochOffset is in seconds, hence the factor; subtracting in whole milliseconds before
        // the division keeps the fraction of a second.
        const qint64 ms = value.toDateTime().toMSecsSinceEpoch() - PlistForm::kEpochOffset * 1000;
        appendDouble(bytes, 0x33, double(ms) / 1000.0);
        break;
    }
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        index = m_objects.size();
        // The container takes its index before its children are added, which puts the root at
        // index 0, where the trailer expects it. The refs are gathered in a local vector and
        // stored by index afterwards, since adding children can reallocate m_objects and would
        // leave a reference into it dangling.
        m_objects.push_back(Object{{}, 0xA, {}});
        const QVariantList list = value.toList();
        std::vector<uint64_t> refs;
        refs.reserve(size_t(list.size()));
        for (const QVariant& item : list) {
            uint64_t child = 0;
            if (!add(item, depth + 1, child)) {
                return false;
            }
            refs.push_back(child);
        }
        m_objects[size_t(index)].refs = std::move(refs);
        return true;
    }
    case QMetaType::QVariantMap: {
        index = m_objects.size();
        m_objects.push_back(Object{{}, 0xD, {}});
        const QVariantMap map = value.toMap();
        std::vector<uint64_t> keys;
        std::vector<uint64_t> values;
        keys.reserve(size_t(map.size()));
        values.reserve(size_t(map.size()));
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            keys.push_back(addString(it.key()));
            uint64_t child = 0;
            if (!add(it.value(), depth + 1, child)) {
                return false;
            }
            values.push_back(child);
        }
        // All key references come first, then the values in the same order, so key i belongs to
        // entry i + n of the 2n refs.
        keys.insert(keys.end(), values.begin(), values.end());
        m_objects[size_t(index)].refs = std::move(keys);
        return true;
    }
    default:
        qCWarning(lcPlist) << "value of type" << value.typeName() << "has no property list form";
        return false;
    }
    index = addScalar(std::move(bytes));
    return true;
}

QByteArray Writer::finish() const
{
    // The largest reference is the last index, not the count: 256 objects still fit one-byte
    // references, 257 need two.
    const unsigned refSize = widthFor(m_objects.empty() ? 0 : m_objects.size() - 1);
    QByteArray out("bplist00");
    std::vector<uint64_t> offsets;
    offsets.reserve(m_objects.size());
    for (const Object& object : m_objects) {
        offsets.push_back(uint64_t(out.size()));
        if (object.container == 0) {
            out.append(object.bytes);
            continue;
        }
        // A dictionary's marker counts pairs, while refs holds two entries for each.
        const uint64_t count = object.container == 0xD ? object.refs.size() / 2 : object.refs.size();
        appendMarker(out, object.container, count);
        for (const uint64_t ref : object.refs) {
            appendBigEndian(out, ref, refSize);
        }
    }
    const uint64_t tableOffset = uint64_t(out.size());
    // Every object starts before the table, so a width that holds the table's own offset holds all
    // the others.
    const unsigned offsetSize = widthFor(tableOffset);
    for (const uint64_t offset : offsets) {
        appendBigEndian(out, offset, offsetSize);
    }
    // The trailer is 32 bytes long: these six, two widths and three eight-byte numbers. Readers
    // find it by counting back from the end, so nothing may be appended after it.
    out.append(QByteArray(6, '\0')); // unused, then the sort version
    out.append(char(offsetSize));
    out.append(char(refSize));
    appendBigEndian(out, m_objects.size(), 8);
    appendBigEndian(out, 0, 8); // the top object is the first one
    appendBigEndian(out, tableOffset, 8);
    return out;
}

} // namespace

QByteArray writeBinaryPlist(const QVariant& value)
{
    Writer writer;
    uint64_t root = 0;
    // A failure deep in the tree leaves containers without their refs, so the writer is dropped
    // without calling finish.
    if (!writer.add(value, 0, root)) {
        return {};
    }
    return writer.finish();
}
