#pragma once

#include <QMutex>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <atomic>
#include <memory>

class QSettings;

// The application's settings: a stored domain (a property-list file through QSettings) in
// front of a registration domain filled at start by `registerDefaults`, which answers only for
// keys with no stored value. Keys are flat: "CastravoAltivo/LastUsedFormatID" is one key and
// never a group, so it cannot collide with a key "CastravoAltivo". Values keep their types.
//
// Thread-safe. `valueChanged` is emitted on the thread that changed the value, after the
// change, only when the stored value really changed.
class UserDefaults : public QObject {
    Q_OBJECT
public:
    // The application's settings file: "<config dir>/<application>.plist".
    static UserDefaults& standard();

    explicit UserDefaults(const QString& filePath, QObject* parent = nullptr);
    ~UserDefaults() override;

    QString filePath() const;

    void registerDefaults(const QVariantMap& defaults);

    QVariant objectForKey(const QString& key) const;
    bool boolForKey(const QString& key) const;
    qint64 integerForKey(const QString& key) const;
    double doubleForKey(const QString& key) const;
    QString stringForKey(const QString& key) const;
    QVariantList arrayForKey(const QString& key) const;
    QVariantMap dictionaryForKey(const QString& key) const;

    // An invalid value removes the key, as storing nothing does.
    void setObject(const QVariant& value, const QString& key);
    void setBool(bool value, const QString& key);
    void setInteger(qint64 value, const QString& key);
    void setDouble(double value, const QString& key);
    void removeObject(const QString& key);
    // Empties the stored domain and deletes its file; registered values answer again.
    void removeAllStoredObjects();

    // Writes pending changes and reads changes made by others; false when the file cannot be
    // written or read.
    bool synchronize();

    // QSettings saves a change by itself on the next pass of the event loop. While held, every
    // save waits, that one and synchronize()'s (which then answers true and writes nothing);
    // the release saves what changed meanwhile, as synchronize() does, answers as it does, and
    // lets the saves run again. For the start, whose first frame should not wait for the disk.
    // GUI thread only.
    void holdAutomaticSaves();
    bool releaseAutomaticSaves();

signals:
    void valueChanged(const QString& key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    mutable QMutex m_mutex;
    std::unique_ptr<QSettings> m_settings;
    QVariantMap m_registered;
    std::atomic<bool> m_savesHeld = false;
};
