/*
 * Reads the media type property list and serves the audio extensions from it. load() goes to the
 * disk on each call, while g_AudioTypeArray() calls it once and keeps the result for the life of
 * the process.
 */
#include "DataModule/Download/Model/MediaTypeResource.h"

#include "Platform/AppPaths.h"
#include "Platform/PropertyList.h"

#include <QLoggingCategory>
#include <QVariantList>

Q_LOGGING_CATEGORY(lcMediaType, "castravo.mediatype")

namespace MediaTypeResource {

QVariantMap load()
{
    const QString path = AppPaths::resourcesDir() + QLatin1Char('/') + kFileName;
    const QVariant root = PropertyList::readFile(path);
    // A root that is not a dictionary, such as a list, is treated like an unreadable file.
    if (root.typeId() != QMetaType::QVariantMap) {
        qCWarning(lcMediaType) << "cannot read the media type list" << path;
        return {};
    }
    return root.toMap();
}

} // namespace MediaTypeResource

const QStringList& g_AudioTypeArray()
{
    // C++ runs this initialiser once even when threads race for it. An empty result after a failed
    // read is kept too, with no second try.
    static const QStringList extensions = [] {
        QStringList list;
        for (const QVariant& entry : MediaTypeResource::load().value(MediaTypeResource::kAudioTypeKey).toList()) {
            const QString extension = entry.toString();
            if (!extension.isEmpty()) {
                list.append(extension);
            }
        }
        return list;
    }();
    return extensions;
}
