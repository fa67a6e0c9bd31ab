/*
 * Paints a row as an icon beside a shortened file name, for a model that keeps a shared
 * DownloadedItem under Qt::UserRole. The paint step takes its picture from iconFor and its text
 * from displayName, which measures with the same nameFont that is drawn, so measured and painted
 * widths agree.
 */
#include "MainModule/Transfer/DeviceTransfer/View/TransTaskCell.h"

#include "DataModule/Download/Model/DownloadedItem.h"
#include "Foundation/CocoaAdditions/StringEnhance.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Foundation/UIManager/UIManager.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

namespace {

QFont nameFont()
{
    QFont font;
    font.setPointSize(12);
    return font;
}

} // namespace

TransTaskCell::TransTaskCell(QObject* parent) : QStyledItemDelegate(parent) {}

QString TransTaskCell::displayName(const QString& filePath, int cellWidth)
{
    const QString name = QFileInfo(filePath).fileName();
    const QFontMetrics metrics(nameFont());
    const int room = cellWidth - kNameMargin;
    QString shown = StringEnhance::stringByTruncatingMiddleToLength(name, 50);
    // Each pass measures the previous cut before making a shorter one: 50, then 40, then 30. The
    // 30 cut is returned unmeasured, whatever the room.
    for (const int length : {40, 30}) {
        if (metrics.horizontalAdvance(shown) <= room) {
            break;
        }
        shown = StringEnhance::stringByTruncatingMiddleToLength(name, length);
    }
    return shown;
}

QImage TransTaskCell::iconFor(const DownloadedItem& item)
{
    QImage icon(item.iconFilePath());
    // Null when the icon file is missing or undecodable; the video bitrate then picks the
    // fallback.
    if (!icon.isNull()) {
        return icon;
    }
    return UIManager::sliceNamedInMain(item.videoBitrate() > 0 ? QStringLiteral("Slice-picture-513_")
                                                               : QStringLiteral("Slice-picture-515_"));
}

void TransTaskCell::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto item = index.data(Qt::UserRole).value<std::shared_ptr<DownloadedItem>>();
    // Returns before save(), so the painter's save and restore stay paired.
    if (!item) {
        return;
    }
    const QRect cell = option.rect;
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const QImage icon = iconFor(*item);
    if (!icon.isNull()) {
        painter->drawImage(QRect(kIconX, cell.y() + kIconTop, kIconSize, kIconSize), icon);
    }
    painter->setFont(nameFont());
    painter->setPen(ThemeColor::commonTextColor().color());
    const QFontMetrics metrics(painter->font());
    // drawText positions the baseline, so adding the ascent makes kNameTop the top of the text.
    painter->drawText(QPoint(kNameX, cell.y() + kNameTop + metrics.ascent()),
                      displayName(item->filePath(), cell.width()));
    painter->restore();
}

QSize TransTaskCell::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return QSize(option.rect.width(), kRowHeight);
}
