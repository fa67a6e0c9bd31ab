#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <cstdint>
#include <memory>

// The tags of one file or one catalogue answer. Records are held by std::shared_ptr and told
// apart with dynamic_cast (VideoMediaMetaData, AudioMediaMetaData). Values are kept exactly as
// given: a property never set is absent, a null text stays distinct from an empty one.
// A record is not thread-safe; its owner hands copies (`clone`) to other threads.
class MediaMetaData {
public:
    enum class PropertyType { Text, Number, List };
    struct Property {
        QString name;
        PropertyType type;
    };

    virtual ~MediaMetaData() = default;

    virtual std::shared_ptr<MediaMetaData> clone() const = 0;
    // The properties of this kind of record, by name and type.
    virtual const QList<Property>& propertyList() const;

    int32_t fileType() const { return number(QStringLiteral("fileType")); } // 1 audio, 2 video
    void setFileType(int32_t type) { setValue(QStringLiteral("fileType"), type); }
    // 1 music, 6 music video, 9 movie, 10 TV show, 25 home video
    int32_t mediaType() const { return number(QStringLiteral("mediaType")); }
    void setMediaType(int32_t type) { setValue(QStringLiteral("mediaType"), type); }
    QString title() const { return text(QStringLiteral("title")); }
    void setTitle(const QString& value) { setValue(QStringLiteral("title"), value); }
    QString releaseDate() const { return text(QStringLiteral("releaseDate")); }
    void setReleaseDate(const QString& value) { setValue(QStringLiteral("releaseDate"), value); }
    QString genre() const { return text(QStringLiteral("genre")); }
    void setGenre(const QString& value) { setValue(QStringLiteral("genre"), value); }
    QString comment() const { return text(QStringLiteral("comment")); }
    void setComment(const QString& value) { setValue(QStringLiteral("comment"), value); }
    // A picture file to embed when the record is saved.
    QString artworkPath() const { return text(QStringLiteral("artworkPath")); }
    void setArtworkPath(const QString& value) { setValue(QStringLiteral("artworkPath"), value); }

    // Every property that was set, by name.
    QVariantMap properties() const { return m_values; }
    bool hasProperty(const QString& name) const { return m_values.contains(name); }
    void removeProperty(const QString& name) { m_values.remove(name); }
    // Sets the named properties this kind of record has, converted to their types; other names
    // are ignored. False when a value could not be converted (that one is skipped).
    bool setProperties(const QVariantMap& values);
    // Takes the values of `other` (of the same kind) in place of its own.
    void assign(const MediaMetaData& other) { m_values = other.m_values; }

protected:
    MediaMetaData() = default;
    MediaMetaData(const MediaMetaData&) = default;
    // The properties every kind of record has.
    static const QList<Property>& sharedPropertyList();

    QString text(const QString& name) const { return m_values.value(name).toString(); }
    int32_t number(const QString& name) const { return m_values.value(name).toInt(); }
    QStringList list(const QString& name) const { return m_values.value(name).toStringList(); }
    void setValue(const QString& name, const QVariant& value) { m_values.insert(name, value); }

private:
    QVariantMap m_values;
};
