/*
 * Keeps application settings in one XML property list file and layers registered defaults beneath
 * them. QSettings does the caching and save scheduling; readPlist and writePlist are plugged into
 * it as a custom format and convert between its flat map and the PropertyList tree. Reads go
 * through objectForKey, which the typed getters then coerce, while changes go through setObject or
 * removeObject, which announce valueChanged once the shared mutex is released. Automatic saves can
 * be held back, and then a release writes everything at once.
 */
#include "Platform/UserDefaults.h"

#include "Platform/AppPaths.h"
#include "Platform/PlacedFile.h"
#include "Platform/PropertyList.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QLoggingCategory>
#include <QMutexLocker>
#include <QSettings>

#include <cerrno>
#include <cstdio>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcDefaults, "castravo.defaults")

namespace {

// QSettings treats "/" as a group separator (removing "a" would also remove "a/b"); our keys are
// flat, so they are escaped inside QSettings and stored in the file as they are.
QString flatKey(const QString& key)
{
    // The percent sign goes first: "a/b" becomes "a%2Fb", and escaping "%" afterwards would turn
    // that into "a%252Fb".
    QString out = key;
    out.replace(QLatin1Char('%'), QLatin1String("%25"));
    out.replace(QLatin1Char('/'), QLatin1String("%2F"));
    out.replace(QLatin1Char('\\'), QLatin1String("%5C"));
    return out;
}

// Undoes flatKey in a single left-to-right pass, so decoded text is not decoded again: "%252F"
// gives "%2F", not "/". Three successive replacements could not guarantee that. A "%" that starts
// none of the three codes is copied as it is.
QString storedKey(const QString& key)
{
    QString out;
    out.reserve(key.size());
    for (qsizetype i = 0; i < key.size(); ++i) {
        const QStringView code = QStringView(key).mid(i, 3);
        if (code == QLatin1String("%25") || code == QLatin1String("%2F") || code == QLatin1String("%5C")) {
            out += code == QLatin1String("%25")   ? QLatin1Char('%')
                   : code == QLatin1String("%2F") ? QLatin1Char('/')
                                                  : QLatin1Char('\\');
            // Two more characters are skipped here and the loop's own step takes the third.
            i += 2;
        } else {
            out += key.at(i);
        }
    }
    return out;
}

bool readPlist(QIODevice& device, QSettings::SettingsMap& map)
{
    const QByteArray data = device.readAll();
    // An empty or blank file counts as having no settings; passed on to the parser, it would be
    // treated as unreadable and moved aside.
    if (data.trimmed().isEmpty()) {
        return true;
    }
    const QVariant root = PropertyList::fromData(data);
    // Catches both a failed parse, which gives an invalid QVariant, and a valid list whose root is
    // not a dictionary, such as an array.
    if (root.typeId() != QMetaType::QVariantMap) {
        // Move the unreadable file aside and start empty, so the next save writes a new file and
        // says so. Should it not move, answer the failure: QSettings then never writes over it.
        auto* file = qobject_cast<QFile*>(&device);
        if (!file) {
            return false;
        }
        const QString aside = file->fileName() + QStringLiteral(".unreadable");
        const QByteArray from = QFile::encodeName(file->fileName());
        // POSIX rename() replaces an earlier ".unreadable" file, where QFile::rename would refuse,
        // so only the latest one is kept.
        if (::rename(from.constData(), QFile::encodeName(aside).constData()) != 0) {
            qCWarning(lcDefaults) << "settings file" << file->fileName()
                                  << "is unreadable and cannot be moved aside:" << qt_error_string(errno);
            return false;
        }
        qCWarning(lcDefaults) << "settings file" << file->fileName() << "is unreadable; kept as" << aside;
        return true;
    }
    const QVariantMap values = root.toMap();
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        map.insert(flatKey(it.key()), it.value());
    }
    return true;
}

bool writePlist(QIODevice& device, const QSettings::SettingsMap& map)
{
    QVariantMap values;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        values.insert(storedKey(it.key()), it.value());
    }
    const QByteArray data = PropertyList::toData(values, PropertyList::Format::Xml);
    // toData gives no bytes when some value has no property list form. Answering false then fails
    // the whole save instead of dropping that one key.
    if (data.isEmpty() || device.write(data) != data.size()) {
        return false;
    }
    // QSettings renames the file into place when this answers true, so every byte must be on the
    // disk by then: a buffered write that meets a full disk would otherwise put an empty file there.
    if (auto* file = qobject_cast<QFileDevice*>(&device)) {
        // flush() must come first: it hands Qt's own buffer to the kernel, and fsync() can only
        // force out what the kernel already has.
        if (!file->flush() || (file->handle() >= 0 && ::fsync(file->handle()) != 0)) {
            qCWarning(lcDefaults) << "cannot write settings file" << file->fileName() << ":"
                                  << (file->error() != QFileDevice::NoError ? file->errorString()
                                                                            : qt_error_string(errno));
            return false;
        }
    }
    return true;
}

QSettings::Format plistFormat()
{
    // Registered once per process, because QSettings has a small fixed number of custom format
    // slots and each registration uses one up.
    static const QSettings::Format format = QSettings::registerFormat(QStringLiteral("plist"), readPlist, writePlist);
    return format;
}

// Strings are judged here because QVariant's own conversion takes any text but an empty one, "0"
// or "false" as true, so "NO" would count as yes. Here "YES", "true" and "2" are yes, while "NO"
// and "abc" parse to 0 and are no.
bool isYes(const QVariant& value)
{
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        return text.compare(QLatin1String("YES"), Qt::CaseInsensitive) == 0 ||
               text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || text.toLongLong() != 0;
    }
    return value.toBool();
}

} // namespace

UserDefaults& UserDefaults::standard()
{
    // Made on first use and never deleted. The path is fixed at that moment, so the application
    // name must be set before the first call.
    static UserDefaults* instance = [] {
        QString application = QCoreApplication::applicationName();
        if (application.isEmpty()) {
            application = QStringLiteral("CastravoAltivo");
        }
        return new UserDefaults(AppPaths::configDir() + QLatin1Char('/') + application + QStringLiteral(".plist"));
    }();
    return *instance;
}

UserDefaults::UserDefaults(const QString& filePath, QObject* parent)
    : QObject(parent), m_settings(std::make_unique<QSettings>(filePath, plistFormat()))
{
    m_settings->setFallbacksEnabled(false);
}

UserDefaults::~UserDefaults() = default;

QString UserDefaults::filePath() const
{
    QMutexLocker lock(&m_mutex);
    return m_settings->fileName();
}

// Merges into the defaults already registered, a later value replacing an earlier one for the same
// key. They stay in memory under unescaped keys, and no valueChanged is sent.
void UserDefaults::registerDefaults(const QVariantMap& defaults)
{
    QMutexLocker lock(&m_mutex);
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it) {
        m_registered.insert(it.key(), it.value());
    }
}

QVariant UserDefaults::objectForKey(const QString& key) const
{
    QMutexLocker lock(&m_mutex);
    const QVariant stored = m_settings->value(flatKey(key));
    // A stored value wins even when it is false, 0 or empty; the default applies only when the key
    // is absent.
    return stored.isValid() ? stored : m_registered.value(key);
}

bool UserDefaults::boolForKey(const QString& key) const
{
    return isYes(objectForKey(key));
}

qint64 UserDefaults::integerForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    if (value.typeId() == QMetaType::QString) {
        // Going through double lets text with a fraction count: "3.7" gives 3, where a direct
        // integer parse would fail and give 0. Text that is no number gives 0.
        return qint64(value.toString().trimmed().toDouble());
    }
    // The cast drops the fraction, 2.7 giving 2, where QVariant's conversion would round.
    return value.typeId() == QMetaType::Double ? qint64(value.toDouble()) : value.toLongLong();
}

double UserDefaults::doubleForKey(const QString& key) const
{
    return objectForKey(key).toDouble();
}

QString UserDefaults::stringForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Double:
        return value.toString();
    case QMetaType::Bool:
        // Booleans read as "1" or "0", not as QVariant's "true" or "false".
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return {};
    }
}

QVariantList UserDefaults::arrayForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    // Both types are needed: a QStringList set in this run stays one in memory, while an array
    // read from the file arrives as a QVariantList.
    return value.canConvert<QVariantList>() &&
                   (value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList)
               ? value.toList()
               : QVariantList();
}

QVariantMap UserDefaults::dictionaryForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
    return value.typeId() == QMetaType::QVariantMap ? value.toMap() : QVariantMap();
}

void UserDefaults::setObject(const QVariant& value, const QString& key)
{
    if (!value.isValid()) {
        // Called before the mutex is taken, since removeObject locks it itself.
        removeObject(key);
        return;
    }
    {
        QMutexLocker lock(&m_mutex);
        // Compared with the stored value only, so setting a key to its registered default still
        // stores it and sends the signal.
        if (m_settings->value(flatKey(key)) == value) {
            return;
        }
        m_settings->setValue(flatKey(key), value);
    }
    // Sent outside the locked block, so a directly connected slot can read settings back through
    // this object.
    emit valueChanged(key);
}

void UserDefaults::setBool(bool value, const QString& key)
{
    setObject(value, key);
}

void UserDefaults::setInteger(qint64 value, const QString& key)
{
    setObject(qlonglong(value), key);
}

void UserDefaults::setDouble(double value, const QString& key)
{
    setObject(value, key);
}

void UserDefaults::removeObject(const QString& key)
{
    {
        QMutexLocker lock(&m_mutex);
        // A key that has only a registered default is not stored, so nothing changes and no signal
        // is sent. After a real removal, reads fall back to that default.
        if (!m_settings->contains(flatKey(key))) {
            return;
        }
        m_settings->remove(flatKey(key));
    }
    emit valueChanged(key);
}

void UserDefaults::removeAllStoredObjects()
{
    QStringList removed;
    {
        QMutexLocker lock(&m_mutex);
        removed = m_settings->allKeys();
        // With nothing stored and no file (a first start) there is nothing to write or remove.
        if (!removed.isEmpty() || QFile::exists(m_settings->fileName())) {
            m_settings->clear();
            // Writes the cleared state now; left pending, it could be saved after the removal
            // below and bring the file back.
            m_settings->sync();
            QFile::remove(m_settings->fileName());
        }
    }
    for (const QString& key : removed) {
        // allKeys() gave the escaped forms, while listeners expect the keys as callers wrote them.
        emit valueChanged(storedKey(key));
    }
}

// Holds do not nest: a second call changes nothing, and one release ends the hold.
void UserDefaults::holdAutomaticSaves()
{
    if (!m_savesHeld) {
        m_savesHeld = true;
        m_settings->installEventFilter(this);
    }
}

bool UserDefaults::releaseAutomaticSaves()
{
    if (m_savesHeld) {
        // Must be reset before synchronize(), which otherwise returns true without saving.
        m_savesHeld = false;
        m_settings->removeEventFilter(this);
    }
    return synchronize();
}

bool UserDefaults::eventFilter(QObject* watched, QEvent* event)
{
    // QSettings asks for its save once per run of changes: a request held back here stays
    // answered by the save at the release.
    return m_savesHeld && watched == m_settings.get() && event->type() == QEvent::UpdateRequest;
}

bool UserDefaults::synchronize()
{
    if (m_savesHeld) {
        return true; // saved at the release
    }
    QMutexLocker lock(&m_mutex);
    m_settings->sync();
    if (m_settings->status() != QSettings::NoError) {
        qCWarning(lcDefaults) << "cannot synchronise settings file" << m_settings->fileName();
        return false;
    }
    QString error;
    // With nothing stored there may be no file, and that is not a failure.
    if (QFile::exists(m_settings->fileName()) && !PlacedFile::syncFolderOf(m_settings->fileName(), &error)) {
        qCWarning(lcDefaults) << "settings file" << m_settings->fileName() << ":" << error;
        return false;
    }
    return true;
}
