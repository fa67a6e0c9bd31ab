#include "Platform/UserDefaults.h"

#include "Platform/AppPaths.h"
#include "Platform/PropertyList.h"

#include <QCoreApplication>
#include <QFile>
#include <QLoggingCategory>
#include <QMutexLocker>
#include <QSettings>

Q_LOGGING_CATEGORY(lcDefaults, "castravo.defaults")

namespace {

// QSettings treats "/" as a group separator (removing "a" would also remove "a/b"); our keys are
// flat, so they are escaped inside QSettings and stored in the file as they are.
QString flatKey(const QString& key)
{
    QString out = key;
    out.replace(QLatin1Char('%'), QLatin1String("%25"));
    out.replace(QLatin1Char('/'), QLatin1String("%2F"));
    out.replace(QLatin1Char('\\'), QLatin1String("%5C"));
    return out;
}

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
    if (data.trimmed().isEmpty()) {
        return true;
    }
    const QVariant root = PropertyList::fromData(data);
    if (root.typeId() != QMetaType::QVariantMap) {
        // Keep the unreadable file aside: the next write would otherwise replace it.
        if (auto* file = qobject_cast<QFile*>(&device)) {
            const QString aside = file->fileName() + QStringLiteral(".unreadable");
            QFile::remove(aside);
            QFile::copy(file->fileName(), aside);
            qCWarning(lcDefaults) << "settings file" << file->fileName() << "is unreadable; kept as" << aside;
        }
        return false;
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
    return !data.isEmpty() && device.write(data) == data.size();
}

QSettings::Format plistFormat()
{
    static const QSettings::Format format = QSettings::registerFormat(QStringLiteral("plist"), readPlist, writePlist);
    return format;
}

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
        return qint64(value.toString().trimmed().toDouble());
    }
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
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return {};
    }
}

QVariantList UserDefaults::arrayForKey(const QString& key) const
{
    const QVariant value = objectForKey(key);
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
        removeObject(key);
        return;
    }
    {
        QMutexLocker lock(&m_mutex);
        if (m_settings->value(flatKey(key)) == value) {
            return;
        }
        m_settings->setValue(flatKey(key), value);
    }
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
        if (!m_settings->contains(flatKey(key))) {
            return;
        }
        m_settings->remove(flatKey(key));
    }
    emit valueChanged(key);
}

bool UserDefaults::synchronize()
{
    QMutexLocker lock(&m_mutex);
    m_settings->sync();
    if (m_settings->status() != QSettings::NoError) {
        qCWarning(lcDefaults) << "cannot synchronise settings file" << m_settings->fileName();
        return false;
    }
    return true;
}
