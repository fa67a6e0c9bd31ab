#pragma once

#include <QString>

#include <cstdint>

// The toolbox's one request: any module posts it, from any thread, and the toolbox hub opens the
// tool it names. The object is the requester (a QObject*, QVariant::fromValue<QObject*>), which
// the metadata editor takes as its delegate.
inline const QString kToolBoxSwitchViewNotification = QStringLiteral("ToolBoxSwitchViewNotification");
// The tool number (ToolBoxToolType), read as an unsigned integer; a request without it is ignored.
inline const QString kToolBoxItemTypeKey = QStringLiteral("toolbar item type");
// Tool 3 only: the std::shared_ptr<IM_MediaItem> to edit and its thumbnail path.
inline const QString kToolBoxMediaItemKey = QStringLiteral("media item");
inline const QString kToolBoxOriginImageKey = QStringLiteral("origin image");
// true: handled on the GUI thread while the poster waits; absent or false: queued, the poster goes on.
inline const QString kToolBoxSyncKey = QStringLiteral("sync");

// The folder the VR converter's save panel chose last.
inline const QString kVROutputPathKey = QStringLiteral("VROutputPathKey");

// Tool numbers: the tiles' item types and the request's "toolbar item type". Numbers without a
// tool (2, 6 to 9, 11 and above) answer with the "Reminder" alert; 10 is ignored.
enum ToolBoxToolType : uint64_t {
    ToolBoxToolImageConverter = 0,
    ToolBoxToolGifMaker = 1,
    ToolBoxToolCastToTV = 2,
    ToolBoxToolFixMetadata = 3,
    ToolBoxToolVideoCompress = 4,
    ToolBoxToolVRConverter = 5,
    ToolBoxToolCDBurner = 6,
    ToolBoxToolDuplarin = 7,
    ToolBoxToolCDRipper = 8,
    ToolBoxToolScreenRecorder = 9,
    ToolBoxToolIgnored = 10,
};
