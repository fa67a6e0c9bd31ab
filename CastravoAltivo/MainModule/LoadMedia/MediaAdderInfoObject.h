#pragma once

#include "MainModule/LoadMedia/MediaLoaderCtrDelegate.h"
#include "Platform/KeyedCodable.h"

#include <QList>
#include <QString>

#include <memory>

class KeyedUnarchiver;
class QMimeData;

// Pasteboard type of the media browser's picks: a keyed archive of MediaAdderInfoObject objects.
inline const QString kMediaBrowserAdderPasteboardType = QStringLiteral("com.quorvane.pastboard.mediabrowser.adder");

// One pick of the media browser as it travels on the pasteboard: its path and shown name.
class MediaAdderInfoObject : public MediaAdderInfo, public KeyedCodable {
public:
    static inline const QString kClassName = QStringLiteral("MediaAdderInfoObject");

    MediaAdderInfoObject(QString urlString, QString displayName);
    explicit MediaAdderInfoObject(KeyedUnarchiver& coder);

    QString urlString() const override { return m_urlString; }
    QString displayName() const override { return m_displayName; }
    QString className() const override { return kClassName; }
    void encodeWithCoder(KeyedArchiver& coder) const override;

    // Puts the picks on a pasteboard under kMediaBrowserAdderPasteboardType.
    static void writeToPasteboard(const QList<std::shared_ptr<MediaAdderInfoObject>>& picks, QMimeData& pasteboard);
    // The picks of a pasteboard; objects of any other class are not read.
    static QList<std::shared_ptr<MediaAdderInfoObject>> readFromPasteboard(const QMimeData& pasteboard);

private:
    QString m_urlString;
    QString m_displayName;
};
