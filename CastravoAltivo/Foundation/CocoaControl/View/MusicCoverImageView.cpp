/*
 * Lays out album art, its reflection and two text lines as one group, centred across the view.
 * Each paint measures the texts first, since their width decides where the art goes, and records
 * the covered area last.
 */
#include "Foundation/CocoaControl/View/MusicCoverImageView.h"

#include "Basterra/BasterraHelpers.h"
#include "Foundation/UIManager/ImageExtensions.h"
#include "Questrel/IM_MediaItem.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace {

// Longer lines are cut to this width, so a long name cannot push the art far aside.
constexpr qreal kMaximumTitleWidth = 300;
constexpr qreal kGap = 40;

} // namespace

MusicCoverImageView::MusicCoverImageView(QWidget* parent) : IM_PlayerCoverView(parent) {}

void MusicCoverImageView::setMusicCoverImg(const QImage& image)
{
    m_musicCoverImg = image;
    update();
}

QFont MusicCoverImageView::titleFont()
{
    QFont font;
    font.setPixelSize(18);
    return font;
}

bool MusicCoverImageView::shouldPaint() const
{
    // The item is checked here before it is used below, and paintEvent relies on this check for
    // its own use of the item and the art.
    if (!bShouldDisplay_ || !mediaItem_ || m_musicCoverImg.isNull()) {
        return false;
    }
    return !mediaItem_->hasVideo() || mediaItem_->encodeParam()->VideoDisable != 0;
}

void MusicCoverImageView::paintEvent(QPaintEvent*)
{
    if (!shouldPaint()) {
        return;
    }
    QPainter painter(this);
    const QRectF bounds = rect();
    painter.fillRect(bounds, Qt::black);
    // Reached only when painting goes ahead; a skipped paint leaves the last region in place.
    m_regionRect = QRectF();

    const QString name =
        QStringLiteral("%1: ").arg(QCoreApplication::translate("Localizable", "Name")) + mediaItem_->dstTitle();
    const QString duration = QStringLiteral("%1: %2").arg(QCoreApplication::translate("Localizable", "Duration"),
                                                          GetTimeString(mediaItem_->trimLength()));
    const QFont font = titleFont();
    const QFontMetricsF metrics(font);
    // The wider line sets the column for both, up to the maximum.
    const qreal titleWidth =
        std::min(std::max(metrics.horizontalAdvance(name), metrics.horizontalAdvance(duration)), kMaximumTitleWidth);
    const qreal nameHeight = metrics.height();
    const qreal durationHeight = metrics.height();

    const QImage reflection = ImageRXReflectedImage::reflectedImage(m_musicCoverImg, 0.5f);
    const qreal reflectionHeight = reflection.deviceIndependentSize().height();
    const QSizeF art = m_musicCoverImg.deviceIndependentSize();
    // Art, gap and text are centred together: a view 800 wide with art of 200 and text of 300
    // gives (800 - 200 - 300 - 40) / 2 = 130, and the text starts at 370.
    const qreal cx = bounds.x() + (bounds.width() - art.width() - titleWidth - kGap) / 2;
    // Only half the reflection counts in the height: 500 high with art of 200 and a reflection of
    // 100 gives 125.
    const qreal cy = bounds.y() + (bounds.height() - art.height() - reflectionHeight / 2) / 2;
    painter.drawImage(QRectF(QPointF(cx, cy), art), m_musicCoverImg);
    painter.drawImage(QRectF(QPointF(cx, cy + art.height()), art), reflection);

    const qreal ty = (bounds.height() - nameHeight - durationHeight - 80) / 2;
    const qreal tx = cx + art.width() + kGap;
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(tx, ty, titleWidth, nameHeight), Qt::AlignLeft,
                     metrics.elidedText(name, Qt::ElideMiddle, titleWidth));
    painter.drawText(QRectF(tx, ty + nameHeight + kGap, titleWidth, nameHeight), Qt::AlignLeft,
                     metrics.elidedText(duration, Qt::ElideMiddle, titleWidth));
    // The height counts the art twice, once for its reflection. With the numbers above and square
    // art the region is 540 by 400.
    m_regionRect = QRectF(cx, cy, art.width() + kGap + titleWidth, 2 * art.height());
}
