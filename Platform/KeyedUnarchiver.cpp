/*
 * Rebuilds objects and plain values from a keyed archive by following references through its flat
 * object list. The static functions call open() to check the outer layout, then give the list to a
 * coder that serves this one archive. objectAt() finds a factory for the referenced entry, pushes
 * the entry on m_stack and runs the factory, whose decode calls read the top entry and may
 * recurse. Finished objects are kept in m_decoded by index, while m_inProgress holds the indexes
 * still being decoded, which is how cycles are noticed.
 */
#include "Platform/KeyedUnarchiver.h"

#include "Platform/KeyedClassRegistry.h"
#include "Platform/PropertyList.h"

#include <QDateTime>
#include <QFile>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcUnarchiver, "castravo.unarchiver")

namespace {

// Has to equal the offset KeyedArchiver subtracts, or dates would shift between writing and
// reading.
constexpr double kDateEpochOffset = 978307200.0;
// Limits recursion in two separate counts: objects open at once in m_stack, and levels within one
// plain value.
constexpr int kMaxDepth = 256;

bool isUid(const QVariant& value)
{
    return value.typeId() == qMetaTypeId<PlistUid>();
}

// Only these types count as numbers for the decode functions. A string such as "5" is not
// converted and decodes as 0 or false.
bool isNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

} // namespace

KeyedUnarchiver::KeyedUnarchiver(QVariantList objects) : m_objects(std::move(objects)) {}

// Checks the outer layout only; whether the root index lies within the list is left to element().
// `objects` is filled only on success.
bool KeyedUnarchiver::open(const QByteArray& data, QVariantList& objects, QVariant& root)
{
    const QVariant plist = PropertyList::fromData(data);
    const QVariantMap archive = plist.toMap();
    const QVariant objectList = archive.value(QStringLiteral("$objects"));
    const QVariant top = archive.value(QStringLiteral("$top"));
    // Types are tested explicitly because toMap() and toList() turn a wrong type into an empty
    // container, which would pass for an empty archive.
    if (plist.typeId() != QMetaType::QVariantMap || objectList.typeId() != QMetaType::QVariantList ||
        top.typeId() != QMetaType::QVariantMap) {
        qCWarning(lcUnarchiver) << "not a keyed archive";
        return false;
    }
    root = top.toMap().value(QStringLiteral("root"));
    if (!isUid(root)) {
        qCWarning(lcUnarchiver) << "keyed archive has no root reference";
        return false;
    }
    objects = objectList.toList();
    return true;
}

std::shared_ptr<KeyedCodable> KeyedUnarchiver::unarchiveObjectWithData(const QByteArray& data)
{
    QVariantList objects;
    QVariant root;
    if (!open(data, objects, root)) {
        return nullptr;
    }
    KeyedUnarchiver coder(std::move(objects));
    return coder.objectAt(root);
}

// `readable` concerns the root array and not its elements: it is true even when every element is
// dropped because its class is unknown.
QList<std::shared_ptr<KeyedCodable>> KeyedUnarchiver::unarchiveObjectsWithData(const QByteArray& data, bool* readable)
{
    QVariantList objects;
    QVariant root;
    // Cleared first, so the early return below reports failure.
    if (readable) {
        *readable = false;
    }
    if (!open(data, objects, root)) {
        return {};
    }
    KeyedUnarchiver coder(std::move(objects));
    if (readable) {
        const QVariant* array = coder.element(root);
        *readable = array && array->toMap().value(QStringLiteral("NS.objects")).typeId() == QMetaType::QVariantList;
    }
    return coder.objectListAt(root);
}

// A file that cannot be opened gives the same empty list as an archive of no objects; only the
// warning tells them apart.
QList<std::shared_ptr<KeyedCodable>> KeyedUnarchiver::unarchiveObjectsWithFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcUnarchiver) << "cannot open" << path << ":" << file.errorString();
        return {};
    }
    return unarchiveObjectsWithData(file.readAll());
}

// Resolves a reference to its entry, or null for anything that is not a usable reference. In a
// list of 5 entries, indexes 1 to 4 resolve, 0 is null without a warning, and 5 or more is null
// with one. The pointer stays good through nested decoding because m_objects is not changed after
// construction.
const QVariant* KeyedUnarchiver::element(const QVariant& ref) const
{
    if (!isUid(ref)) {
        return nullptr;
    }
    const quint64 index = ref.value<PlistUid>().value;
    if (index == 0 || index >= quint64(m_objects.size())) {
        if (index != 0) {
            qCWarning(lcUnarchiver) << "reference" << index << "is outside the archive";
        }
        return nullptr;
    }
    return &m_objects.at(qsizetype(index));
}

QString KeyedUnarchiver::className(const QVariantMap& object) const
{
    const QVariant* classEntry = element(object.value(QStringLiteral("$class")));
    return classEntry ? classEntry->toMap().value(QStringLiteral("$classname")).toString() : QString();
}

// Reads from the entry whose factory is running. With no factory running the result is an invalid
// QVariant, which the decode functions turn into their defaults.
QVariant KeyedUnarchiver::rawValue(const QString& key) const
{
    return m_stack.empty() ? QVariant() : m_stack.back().value(key);
}

bool KeyedUnarchiver::containsValueForKey(const QString& key) const
{
    return !m_stack.empty() && m_stack.back().contains(key);
}

int32_t KeyedUnarchiver::decodeInt32ForKey(const QString& key) const
{
    return int32_t(decodeInt64ForKey(key));
}

int64_t KeyedUnarchiver::decodeInt64ForKey(const QString& key) const
{
    const QVariant value = rawValue(key);
    if (value.typeId() == QMetaType::Double) {
        // The fraction is dropped, so 2.9 gives 2.
        return int64_t(value.toDouble());
    }
    return isNumber(value) ? int64_t(value.toLongLong()) : 0;
}

double KeyedUnarchiver::decodeDoubleForKey(const QString& key) const
{
    const QVariant value = rawValue(key);
    return isNumber(value) ? value.toDouble() : 0.0;
}

bool KeyedUnarchiver::decodeBoolForKey(const QString& key) const
{
    const QVariant value = rawValue(key);
    // Compared as a double, so a stored 0.5 counts as true rather than being cut to 0 first.
    return isNumber(value) && value.toDouble() != 0.0;
}

QString KeyedUnarchiver::decodeStringForKey(const QString& key) const
{
    const QVariant* target = element(rawValue(key));
    if (target == nullptr) {
        return {};
    }
    if (target->typeId() == QMetaType::QString) {
        return target->toString();
    }
    // A mutable string is archived as an object holding its text.
    const QVariantMap object = target->toMap();
    const QVariant text = object.value(QStringLiteral("NS.string"));
    return text.typeId() == QMetaType::QString ? text.toString() : QString();
}

// Depth starts at 0 on each call, but m_valueBudget is shared by all calls on this coder and is
// not refilled.
QVariant KeyedUnarchiver::decodeValueForKey(const QString& key)
{
    return valueAt(rawValue(key), 0);
}

std::shared_ptr<KeyedCodable> KeyedUnarchiver::decodeObjectForKey(const QString& key)
{
    return objectAt(rawValue(key));
}

QList<std::shared_ptr<KeyedCodable>> KeyedUnarchiver::decodeObjectsForKey(const QString& key)
{
    return objectListAt(rawValue(key));
}

// Pairs keys and objects by position and stops at the end of the shorter list. Entries with a
// non-string key or an object that cannot be decoded are left out, and a repeated key keeps its
// last decoded object.
QMap<QString, std::shared_ptr<KeyedCodable>> KeyedUnarchiver::decodeObjectMapForKey(const QString& key)
{
    const QVariant* target = element(rawValue(key));
    if (target == nullptr) {
        return {};
    }
    const QVariantMap dict = target->toMap();
    const QVariantList keys = dict.value(QStringLiteral("NS.keys")).toList();
    const QVariantList values = dict.value(QStringLiteral("NS.objects")).toList();
    QMap<QString, std::shared_ptr<KeyedCodable>> out;
    for (qsizetype i = 0; i < keys.size() && i < values.size(); ++i) {
        const QVariant* name = element(keys.at(i));
        if (name == nullptr || name->typeId() != QMetaType::QString) {
            continue;
        }
        if (auto object = objectAt(values.at(i))) {
            out.insert(name->toString(), std::move(object));
        }
    }
    return out;
}

// Returns the object for a reference, running its factory at most once per index when it
// completes. Every failure gives null, and all the early returns come before m_inProgress and
// m_stack are touched, so they have nothing to undo.
std::shared_ptr<KeyedCodable> KeyedUnarchiver::objectAt(const QVariant& ref)
{
    const QVariant* target = element(ref);
    if (target == nullptr || target->typeId() != QMetaType::QVariantMap) {
        return nullptr;
    }
    const quint64 index = ref.value<PlistUid>().value;
    // Two references to the same index thus get the same shared object, as in the graph that was
    // archived. A null returned by a factory is remembered as well.
    if (const auto done = m_decoded.constFind(index); done != m_decoded.cend()) {
        return done.value();
    }
    // A reference back to an object still being decoded gives null, since its shared pointer
    // exists only once the factory has returned.
    if (m_inProgress.contains(index) || m_stack.size() >= size_t(kMaxDepth)) {
        qCWarning(lcUnarchiver) << "object" << index << "refers back to itself or nests too deep";
        return nullptr;
    }

    const QVariantMap object = target->toMap();
    const QVariant* classEntry = element(object.value(QStringLiteral("$class")));
    if (classEntry == nullptr) {
        qCWarning(lcUnarchiver) << "object" << index << "has no class";
        return nullptr;
    }
    const QVariantMap classInfo = classEntry->toMap();
    QStringList names = classInfo.value(QStringLiteral("$classes")).toStringList();
    // The object's own name is tried first, then `$classes` in stored order, so the nearest
    // registered ancestor wins. Prepending also keeps the list from being empty when names.first()
    // is logged.
    names.prepend(classInfo.value(QStringLiteral("$classname")).toString());
    KeyedClassRegistry::Factory factory;
    for (const QString& name : names) {
        if ((factory = KeyedClassRegistry::shared().factory(name))) {
            break;
        }
    }
    if (!factory) {
        qCWarning(lcUnarchiver) << "no class registered for" << names.first();
        return nullptr;
    }

    // The pushes and removals around the factory must stay paired: a leftover stack entry would
    // make the enclosing factory read its keys from the wrong object.
    m_inProgress.insert(index);
    m_stack.push_back(object);
    std::shared_ptr<KeyedCodable> decoded = factory(*this);
    m_stack.pop_back();
    m_inProgress.remove(index);
    m_decoded.insert(index, decoded);
    return decoded;
}

QList<std::shared_ptr<KeyedCodable>> KeyedUnarchiver::objectListAt(const QVariant& ref)
{
    const QVariant* target = element(ref);
    if (target == nullptr) {
        return {};
    }
    const QVariant refs = target->toMap().value(QStringLiteral("NS.objects"));
    if (refs.typeId() != QMetaType::QVariantList) {
        qCWarning(lcUnarchiver) << "expected an array of objects";
        return {};
    }
    // Read through a const list: a mutable one would copy the shared array before the walk.
    const QVariantList items = refs.toList();
    QList<std::shared_ptr<KeyedCodable>> out;
    out.reserve(items.size());
    for (const QVariant& item : items) {
        // Elements that decode to null are dropped, so the result can be shorter than the archived
        // array and positions may not match it.
        if (auto object = objectAt(item)) {
            out.append(std::move(object));
        }
    }
    return out;
}

// Each visit costs one unit of the budget, null references included. Arrays nested 20 levels deep,
// each referring twice to the next, would take over a million visits though they fill few entries;
// the budget ends such a walk.
QVariant KeyedUnarchiver::valueAt(const QVariant& ref, int depth)
{
    if (depth > kMaxDepth || --m_valueBudget < 0) {
        qCWarning(lcUnarchiver) << "value nests too deep or is too large";
        return {};
    }
    const QVariant* target = element(ref);
    if (target == nullptr) {
        return {};
    }
    // Strings, numbers and data are complete as they stand; only maps can hold further references.
    if (target->typeId() != QMetaType::QVariantMap) {
        return *target;
    }
    const quint64 index = ref.value<PlistUid>().value;
    if (m_inProgress.contains(index)) {
        qCWarning(lcUnarchiver) << "value" << index << "contains itself";
        return {};
    }
    // Marked only while its contents are read, so a container referred to twice side by side is
    // decoded twice, and only one found inside itself is refused.
    m_inProgress.insert(index);
    QVariant value = containerValueAt(target->toMap(), depth);
    m_inProgress.remove(index);
    return value;
}

// Converts an entry by its exact class name, without looking at ancestors. Sets come back as
// lists, and children are read one level deeper through valueAt(), which applies the limits.
QVariant KeyedUnarchiver::containerValueAt(const QVariantMap& object, int depth)
{
    const QString name = className(object);
    if (name == QLatin1String("NSArray") || name == QLatin1String("NSMutableArray") || name == QLatin1String("NSSet") ||
        name == QLatin1String("NSMutableSet")) {
        QVariantList list;
        const QVariantList items = object.value(QStringLiteral("NS.objects")).toList();
        for (const QVariant& item : items) {
            // An item that cannot be read stays as an invalid QVariant, so positions match the
            // archived array, unlike in objectListAt().
            list.append(valueAt(item, depth + 1));
        }
        return list;
    }
    if (name == QLatin1String("NSDictionary") || name == QLatin1String("NSMutableDictionary")) {
        const QVariantList keys = object.value(QStringLiteral("NS.keys")).toList();
        const QVariantList values = object.value(QStringLiteral("NS.objects")).toList();
        QVariantMap map;
        for (qsizetype i = 0; i < keys.size() && i < values.size(); ++i) {
            const QVariant* keyElement = element(keys.at(i));
            // Only string keys fit a QVariantMap, so pairs with another kind of key are skipped
            // without decoding their value.
            if (keyElement && keyElement->typeId() == QMetaType::QString) {
                map.insert(keyElement->toString(), valueAt(values.at(i), depth + 1));
            }
        }
        return map;
    }
    if (name == QLatin1String("NSDate")) {
        // Reverses the archiver's shift: 60.0 becomes 978307260 seconds, one minute past midnight
        // UTC on 2001-01-01. A missing time counts as 0 and gives that midnight.
        const double seconds = object.value(QStringLiteral("NS.time")).toDouble() + kDateEpochOffset;
        return QDateTime::fromMSecsSinceEpoch(qint64(seconds * 1000.0), Qt::UTC);
    }
    if (name == QLatin1String("NSMutableString") || name == QLatin1String("NSString")) {
        return object.value(QStringLiteral("NS.string")).toString();
    }
    if (name == QLatin1String("NSMutableData") || name == QLatin1String("NSData")) {
        return object.value(QStringLiteral("NS.data")).toByteArray();
    }
    qCWarning(lcUnarchiver) << "value of class" << name << "is not a plain value";
    return {};
}
