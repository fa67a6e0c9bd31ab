/*
 * Builds the media nodes that show a camera's clips, and the camera's display name. Each node is
 * filled from the clip object and from what the file system says about its path.
 */
#include "DataModule/CameraDevice/cameraMediaItem+MediaNode.h"

#include "DataModule/CameraDevice/cameraMediaItem.h"
#include "DataModule/Converter/Model/External/IM_MediaItem+Extended.h"
#include "Foundation/CocoaAdditions/QVMediaNode.h"
#include "Questrel/IM_MediaItem.h"

#include <QFileInfo>

namespace cameraMediaItemMediaNode {

QList<std::shared_ptr<QVMediaNode>> mediaNodeArray(const cameraMediaItem& camera)
{
    QList<std::shared_ptr<QVMediaNode>> nodes;
    for (const auto& clip : camera.mediaItemArr()) {
        nodes << createMediaItemFormIMMediaItem(clip);
    }
    return nodes;
}

QString displayname(const cameraMediaItem& camera)
{
    if (!camera.vendorName().isEmpty()) {
        return QStringLiteral("%1 %2").arg(camera.vendorName(), camera.productName());
    }
    return camera.productName();
}

std::shared_ptr<QVMediaNode> createMediaItemFormIMMediaItem(const std::shared_ptr<IM_MediaItem>& clip)
{
    auto node = std::make_shared<QVMediaNode>();
    // A null clip gives an empty node rather than null, so the list keeps one node per clip and
    // the positions match.
    if (!clip) {
        return node;
    }
    const QString path = clip->mediaPath();
    const QFileInfo file(path);
    node->setLocalPath(path);
    // Only the last suffix is cut: "clip.001.mts" gives "clip.001".
    node->setTitle(file.completeBaseName());
    node->setDuration(clip->programInfo() ? clip->programInfo()->mediaLength : 0.0);
    node->setArtworkPath(clip->thumbnailPath());
    node->setArtworkImage(clip->image());
    node->setMediaItem(clip);
    node->setSize(static_cast<int64_t>(MediaItemExtended::getFileSize(path)));
    // The ID is the clip's address: unique among living clips but different in each run, so it
    // must not be stored.
    node->setMediaID(static_cast<int64_t>(reinterpret_cast<quintptr>(clip.get())));
    // The camera's recording time: the birth time where the file system keeps one.
    const QDateTime birth = file.birthTime();
    node->setDateModify(birth.isValid() ? birth : file.lastModified());
    return node;
}

} // namespace cameraMediaItemMediaNode
