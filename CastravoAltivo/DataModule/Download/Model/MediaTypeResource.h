#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

// The property-list resource "MediaType": the extension lists the media loader and the records
// go by.
namespace MediaTypeResource {

inline const QString kFileName = QStringLiteral("MediaType.plist");
inline const QString kAudioTypeKey = QStringLiteral("AudioTypeKey");

// The whole resource from the application's resource folder; empty (with a warning) when it
// cannot be read.
QVariantMap load();

} // namespace MediaTypeResource

// The audio file extensions of "AudioTypeKey", read from the resource once, on first use, from
// any thread. Empty when the resource cannot be read.
const QStringList& g_AudioTypeArray();
