#pragma once

#include <QList>
#include <QString>

#include <memory>

class IM_MediaItem;
class QVMediaNode;
class cameraMediaItem;

// A camera's clips as media nodes, for the device-load window.
namespace cameraMediaItemMediaNode {

// One node per loaded clip, in clip order.
QList<std::shared_ptr<QVMediaNode>> mediaNodeArray(const cameraMediaItem& camera);
// "vendor product" when there is a vendor name, else the product name.
QString displayname(const cameraMediaItem& camera);
std::shared_ptr<QVMediaNode> createMediaItemFormIMMediaItem(const std::shared_ptr<IM_MediaItem>& clip);

} // namespace cameraMediaItemMediaNode
