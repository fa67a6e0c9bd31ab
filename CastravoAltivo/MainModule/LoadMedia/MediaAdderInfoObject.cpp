/*
 * Carries media browser picks across a pasteboard as one keyed archive that holds each pick's path
 * and shown name. Writing archives the whole list under the browser's own pasteboard type. Reading
 * looks for that type, registers the class by name and lets the unarchiver rebuild the objects.
 * The encode method and the unarchiver constructor must use the same two keys.
 */
#include "MainModule/LoadMedia/MediaAdderInfoObject.h"

#include "Platform/KeyedArchiver.h"
#include "Platform/KeyedClassRegistry.h"
#include "Platform/KeyedUnarchiver.h"

#include <QMimeData>

#include <mutex>

namespace {

const QString kUrlStringKey = QStringLiteral("urlString");
const QString kDisplayNameKey = QStringLiteral("displayName");

// Runs on the read path, before unarchiving; call_once keeps later or concurrent reads from
// registering the class again.
void registerKeyedClass()
{
    static std::once_flag once;
    std::call_once(once, [] {
        KeyedClassRegistry::shared().registerClass<MediaAdderInfoObject>(MediaAdderInfoObject::kClassName);
    });
}

} // namespace

MediaAdderInfoObject::MediaAdderInfoObject(QString urlString, QString displayName)
    : m_urlString(std::move(urlString)), m_displayName(std::move(displayName))
{
}

MediaAdderInfoObject::MediaAdderInfoObject(KeyedUnarchiver& coder)
    : m_urlString(coder.decodeStringForKey(kUrlStringKey)), m_displayName(coder.decodeStringForKey(kDisplayNameKey))
{
}

void MediaAdderInfoObject::encodeWithCoder(KeyedArchiver& coder) const
{
    coder.encodeString(m_urlString, kUrlStringKey);
    coder.encodeString(m_displayName, kDisplayNameKey);
}

void MediaAdderInfoObject::writeToPasteboard(const QList<std::shared_ptr<MediaAdderInfoObject>>& picks,
                                             QMimeData& pasteboard)
{
    pasteboard.setData(kMediaBrowserAdderPasteboardType, KeyedArchiver::archivedDataWithRootObjects(picks));
}

QList<std::shared_ptr<MediaAdderInfoObject>> MediaAdderInfoObject::readFromPasteboard(const QMimeData& pasteboard)
{
    // A pasteboard without this type, such as one with plain text only, gives an empty list.
    if (!pasteboard.hasFormat(kMediaBrowserAdderPasteboardType)) {
        return {};
    }
    registerKeyedClass();
    return KeyedUnarchiver::unarchiveObjectsOfClass<MediaAdderInfoObject>(
        pasteboard.data(kMediaBrowserAdderPasteboardType));
}
