#pragma once

#include <QList>
#include <QMap>
#include <QString>

#include <memory>

class IM_MediaItem;

// One clip of the clip browser's grid and whether its box is checked.
struct MTMediaItem {
    std::shared_ptr<IM_MediaItem> mediaItem;
    bool checked = true;
};

// The grid's content: day ("yyyy-MM-dd") to its clips, in the order they are shown.
using MTMediaDayTable = QMap<QString, QList<std::shared_ptr<MTMediaItem>>>;
