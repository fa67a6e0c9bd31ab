/*
 * Flattens a graph of objects into one list, m_objects, in which entries refer to each other by
 * index, and turns it into a binary property list. The static functions make an archiver for one
 * archive, add the root and call finish(). addObject() pushes an empty map on m_stack and calls
 * the object's encodeWithCoder(), whose encode calls fill the map on top, adding nested objects by
 * recursion. Three hashes remember the indexes of objects, strings and classes already stored, so
 * later uses share one entry.
 */
#include "Platform/KeyedArchiver.h"

#include "Platform/AtomicFile.h"

#include <QDateTime>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcArchiver, "castravo.archiver")

namespace {

// Gives the index its own metatype, which is how the reader tells a reference from an inline
// integer.
QVariant uid(PlistUid value)
{
    return QVariant::fromValue(value);
}

// Seconds between the Unix epoch and the archive's date epoch (2001-01-01 UTC).
constexpr double kDateEpochOffset = 978307200.0;

} // namespace

KeyedArchiver::KeyedArchiver()
{
    // Takes index 0, so that PlistUid{0} means null wherever a reference stands. It bypasses
    // m_stringUids, so a real string "$null" gets an entry of its own.
    m_objects.append(QStringLiteral("$null"));
}

// The map of the innermost object being encoded, or null when none is. The pointer must not be
// held across addObject(), which can make m_stack reallocate.
QVariantMap* KeyedArchiver::current()
{
    if (m_stack.empty()) {
        qCWarning(lcArchiver) << "encode called outside encodeWithCoder";
        return nullptr;
    }
    return &m_stack.back();
}

// Callers compute `value` before the call, so a nested addObject() has already popped its map and
// current() is again the map of the object that owns `key`.
void KeyedArchiver::set(const QString& key, const QVariant& value)
{
    if (QVariantMap* object = current()) {
        object->insert(key, value);
    }
}

// Both integer widths are stored as qlonglong, so a field can be read back with either integer
// decoder.
void KeyedArchiver::encodeInt32(int32_t value, const QString& key)
{
    set(key, qlonglong(value));
}

void KeyedArchiver::encodeInt64(int64_t value, const QString& key)
{
    set(key, qlonglong(value));
}

void KeyedArchiver::encodeDouble(double value, const QString& key)
{
    set(key, value);
}

void KeyedArchiver::encodeBool(bool value, const QString& key)
{
    set(key, value);
}

// A null string becomes the null reference, while an empty but non-null one is stored as a string.
void KeyedArchiver::encodeString(const QString& value, const QString& key)
{
    set(key, uid(value.isNull() ? PlistUid{0} : addString(value)));
}

void KeyedArchiver::encodeValue(const QVariant& value, const QString& key)
{
    set(key, uid(addValue(value)));
}

void KeyedArchiver::encodeObject(const KeyedCodable* object, const QString& key)
{
    set(key, uid(addObject(object)));
}

void KeyedArchiver::encodeObjects(const std::vector<const KeyedCodable*>& objects, const QString& key)
{
    set(key, uid(addObjectList(objects)));
}

// Builds two parallel lists in which the key and the object at the same position belong together.
// A null object keeps its place as reference 0, so the lists stay equally long.
void KeyedArchiver::encodeObjectMap(const QMap<QString, const KeyedCodable*>& objects, const QString& key)
{
    QVariantList keys;
    QVariantList values;
    for (auto it = objects.cbegin(); it != objects.cend(); ++it) {
        keys.append(uid(addString(it.key())));
        values.append(uid(addObject(it.value())));
    }
    QVariantMap dict;
    dict.insert(QStringLiteral("NS.keys"), keys);
    dict.insert(QStringLiteral("NS.objects"), values);
    dict.insert(QStringLiteral("$class"), uid(classUid({QStringLiteral("NSDictionary"), QStringLiteral("NSObject")})));
    set(key, uid(append(dict)));
}

PlistUid KeyedArchiver::append(const QVariant& element)
{
    m_objects.append(element);
    return PlistUid{quint64(m_objects.size() - 1)};
}

PlistUid KeyedArchiver::addString(const QString& value)
{
    const auto it = m_stringUids.constFind(value);
    if (it != m_stringUids.cend()) {
        return PlistUid{it.value()};
    }
    const PlistUid ref = append(value);
    m_stringUids.insert(value, ref.value);
    return ref;
}

// Entries are found by the first name alone: a second hierarchy beginning with the same name
// reuses the entry made for the first.
PlistUid KeyedArchiver::classUid(const QStringList& hierarchy)
{
    const QString name = hierarchy.value(0);
    const auto it = m_classUids.constFind(name);
    if (it != m_classUids.cend()) {
        return PlistUid{it.value()};
    }
    QVariantMap entry;
    entry.insert(QStringLiteral("$classname"), name);
    entry.insert(QStringLiteral("$classes"), hierarchy);
    const PlistUid ref = append(entry);
    m_classUids.insert(name, ref.value);
    return ref;
}

// An object takes its index before its contents do. A root with one string field "a" gives "$null"
// at 0, the root at 1, "a" at 2 and the class entry at 3.
PlistUid KeyedArchiver::addObject(const KeyedCodable* object)
{
    if (object == nullptr) {
        return PlistUid{0};
    }
    const auto it = m_objectUids.constFind(object);
    if (it != m_objectUids.cend()) {
        return PlistUid{it.value()};
    }
    // Reserve the slot first so references back to this object while it encodes find it.
    const PlistUid ref = append(QVariant());
    m_objectUids.insert(object, ref.value);
    m_stack.emplace_back();
    object->encodeWithCoder(*this);
    // Fetched anew from m_stack because nested objects may have moved its storage during encoding.
    QVariantMap encoded = std::move(m_stack.back());
    m_stack.pop_back();
    // Inserted after encoding, so it replaces anything the object itself stored under "$class".
    encoded.insert(QStringLiteral("$class"), uid(classUid(object->classHierarchy())));
    // Fills the reserved slot by index, since m_objects has usually grown since the slot was
    // appended.
    m_objects[qsizetype(ref.value)] = encoded;
    return ref;
}

// The array entry follows its elements and is not shared: the same list added twice gives two
// arrays over the same object entries. Null elements stay in place as reference 0.
PlistUid KeyedArchiver::addObjectList(const std::vector<const KeyedCodable*>& objects)
{
    QVariantList refs;
    refs.reserve(qsizetype(objects.size()));
    for (const KeyedCodable* object : objects) {
        refs.append(uid(addObject(object)));
    }
    QVariantMap array;
    array.insert(QStringLiteral("NS.objects"), refs);
    array.insert(QStringLiteral("$class"), uid(classUid({QStringLiteral("NSArray"), QStringLiteral("NSObject")})));
    return append(array);
}

// Stores a plain value depth first, children before their container. Only strings and class
// entries are shared here; equal dates, numbers, lists and maps each get a new entry.
PlistUid KeyedArchiver::addValue(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return PlistUid{0};
    case QMetaType::QString:
        return addString(value.toString());
    case QMetaType::QDateTime: {
        QVariantMap date;
        // One minute past midnight UTC on 2001-01-01 is 978307260000 ms since the Unix epoch,
        // which is stored as 60.0.
        date.insert(QStringLiteral("NS.time"),
                    double(value.toDateTime().toMSecsSinceEpoch()) / 1000.0 - kDateEpochOffset);
        date.insert(QStringLiteral("$class"), uid(classUid({QStringLiteral("NSDate"), QStringLiteral("NSObject")})));
        return append(date);
    }
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        QVariantList refs;
        for (const QVariant& item : value.toList()) {
            refs.append(uid(addValue(item)));
        }
        QVariantMap array;
        array.insert(QStringLiteral("NS.objects"), refs);
        array.insert(QStringLiteral("$class"), uid(classUid({QStringLiteral("NSArray"), QStringLiteral("NSObject")})));
        return append(array);
    }
    case QMetaType::QVariantMap: {
        QVariantList keys;
        QVariantList values;
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            keys.append(uid(addString(it.key())));
            values.append(uid(addValue(it.value())));
        }
        QVariantMap dict;
        dict.insert(QStringLiteral("NS.keys"), keys);
        dict.insert(QStringLiteral("NS.objects"), values);
        dict.insert(QStringLiteral("$class"),
                    uid(classUid({QStringLiteral("NSDictionary"), QStringLiteral("NSObject")})));
        return append(dict);
    }
    default:
        // Numbers, booleans and data stand in `$objects` as they are.
        return append(value);
    }
}

// Must come last, when every reserved slot has been filled, because m_objects is written as it
// stands.
QByteArray KeyedArchiver::finish(PlistUid root)
{
    QVariantMap top;
    top.insert(QStringLiteral("root"), uid(root));
    QVariantMap archive;
    archive.insert(QStringLiteral("$archiver"), QStringLiteral("NSKeyedArchiver"));
    archive.insert(QStringLiteral("$version"), 100000);
    archive.insert(QStringLiteral("$top"), top);
    archive.insert(QStringLiteral("$objects"), m_objects);
    return PropertyList::toData(archive, PropertyList::Format::Binary);
}

// A null root still gives an archive, with "root" referring to index 0, which KeyedUnarchiver
// reads back as null.
QByteArray KeyedArchiver::archivedDataWithRootObject(const KeyedCodable* root)
{
    KeyedArchiver archiver;
    return archiver.finish(archiver.addObject(root));
}

QByteArray KeyedArchiver::archivedDataWithRootObjects(const std::vector<const KeyedCodable*>& roots)
{
    KeyedArchiver archiver;
    return archiver.finish(archiver.addObjectList(roots));
}

bool KeyedArchiver::writeArchive(const QByteArray& archive, const QString& path)
{
    // Empty data is how a failed conversion shows itself, so stopping here keeps it from replacing
    // a good file.
    if (archive.isEmpty()) {
        qCWarning(lcArchiver) << "refusing to write an empty archive to" << path;
        return false;
    }
    QString error;
    if (!AtomicFile::write(path, archive, &error)) {
        qCWarning(lcArchiver) << "cannot write" << path << ":" << error;
        return false;
    }
    return true;
}
