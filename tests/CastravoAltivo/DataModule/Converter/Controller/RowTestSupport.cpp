/*
 * Builds the media item and the row that row tests start from, and reads a label's text colour
 * from its palette, without painting.
 */
#include "RowTestSupport.h"

#include "ConverterTestSupport.h"
#include "DataModule/Converter/Controller/MediaItemViewCtr.h"
#include "Questrel/IM_MediaItem.h"

#include <QLabel>

namespace RowTestSupport {

std::shared_ptr<IM_MediaItem> plainItem()
{
    auto item = std::make_shared<IM_MediaItem>(ConverterTestSupport::sourceProgram(640, 360, 25.0, 2000000, 128000),
                                               nullptr);
    // Only the path text is set; nothing here creates the file.
    item->setMediaPath(QStringLiteral("/tmp/clip.mov"));
    return item;
}

std::shared_ptr<MediaItemViewCtr> makeRow(const std::shared_ptr<IM_MediaItem>& item)
{
    return std::make_shared<MediaItemViewCtr>(item);
}

QColor textColour(const QLabel* label)
{
    return label->palette().color(QPalette::WindowText);
}

} // namespace RowTestSupport
