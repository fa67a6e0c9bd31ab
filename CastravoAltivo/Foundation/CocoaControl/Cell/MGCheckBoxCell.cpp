/*
 * Draws a check box as a picture with a title beside or over it. currentImage chooses the picture
 * from the state and the enabled, hover and pressed flags, layout divides the frame between
 * picture and title, and drawTitle shortens the text and places it through titleRect.
 * drawWithFrame runs these in turn and reports whether there was a picture to draw.
 */
#include "Foundation/CocoaControl/Cell/MGCheckBoxCell.h"

#include "Foundation/UIManager/UIManager.h"

#include <QFontMetricsF>

#include <cmath>

namespace {

QSizeF pointSize(const QImage& image)
{
    // From pixels to points: 32 pixels at a ratio of 2 take up 16 points.
    return QSizeF(image.width() / image.devicePixelRatio(), image.height() / image.devicePixelRatio());
}

// The halved difference, rounded toward zero to whole points.
qreal half(qreal difference)
{
    // A difference of 15 gives 7, and -5 gives -2 where rounding down would give -3, so an image
    // larger than its frame is shifted by the same rule.
    return std::trunc(difference / 2);
}

} // namespace

MGCheckBoxCell::MGCheckBoxCell()
{
    initDefaultImages();
}

void MGCheckBoxCell::initDefaultImages()
{
    m_normalOff = UIManager::sliceNamedInMain(QStringLiteral("Slice-picture-109_"));
    m_hoverOff = UIManager::sliceNamedInMain(QStringLiteral("Slice-picture-115_"));
    m_alterOff = UIManager::sliceNamedInMain(QStringLiteral("Slice-picture-111_"));
    m_disableOff = UIManager::sliceNamedInMain(QStringLiteral("Slice-picture-117_"));
    m_normalOn = UIManager::sliceNamedInMain(QStringLiteral("Slice-picture-113_"));
    // The same slice as m_normalOn, so hovering does not change a checked box. The pressed
    // pictures for on and off share a slice too.
    m_hoverOn = UIManager::sliceNamedInMain(QStringLiteral("Slice-picture-113_"));
    m_alterOn = UIManager::sliceNamedInMain(QStringLiteral("Slice-picture-111_"));
    m_disableOn = UIManager::sliceNamedInMain(QStringLiteral("CheckBox_Checked_Disabled"));
    m_normalMix = UIManager::sliceNamedInMain(QStringLiteral("mainform-287"));
    m_hoverMix = UIManager::sliceNamedInMain(QStringLiteral("mainform-288"));
    m_alterMix = UIManager::sliceNamedInMain(QStringLiteral("mainform-289"));
    m_disableMix = UIManager::sliceNamedInMain(QStringLiteral("mainform-290"));
}

QImage MGCheckBoxCell::currentImage() const
{
    auto pick = [this](const QImage& on, const QImage& off, const QImage& mix) {
        switch (m_state) {
        case MGCheckButtonStateOn:
            return on;
        case MGCheckButtonStateMixed:
            return mix;
        case MGCheckButtonStateOff:
            return off;
        default:
            // An unknown state yields a null image, which makes drawWithFrame paint nothing and
            // return false.
            return QImage();
        }
    };
    // The order sets the priority: disabled wins over hover, and hover over pressed, so the
    // pressed pictures appear only while m_mouseOver is false.
    if (!m_enabled) {
        return pick(m_disableOn, m_disableOff, m_disableMix);
    }
    if (m_mouseOver) {
        return pick(m_hoverOn, m_hoverOff, m_hoverMix);
    }
    if (m_mouseDown) {
        return pick(m_alterOn, m_alterOff, m_alterMix);
    }
    return pick(m_normalOn, m_normalOff, m_normalMix);
}

MGCheckBoxCell::Layout MGCheckBoxCell::layout(int imagePosition, const QRectF& frame, const QSizeF& imageSize)
{
    const qreal fx = frame.x(), fy = frame.y(), fw = frame.width(), fh = frame.height();
    const qreal iw = imageSize.width(), ih = imageSize.height();
    const QRectF centred(fx + half(fw - iw), fy + half(fh - ih), iw, ih);
    switch (imagePosition) {
    case MGCellNoImage:
        return {std::nullopt, frame};
    case MGCellImageOnly:
        return {centred, std::nullopt};
    case MGCellImageRight:
        return {QRectF(fw - iw, fy + half(fh - ih), iw, ih), QRectF(fx, fy, fw - iw - 1, fh)};
    case MGCellImageBelow:
        // The title gets the whole frame and is painted after the image, so it lies over it.
        return {centred, frame};
    default:
        // Positions not named above put the image on the left with a one-point gap. In a 100 by 20
        // frame at the origin, a 16 by 16 image lands at (0, 2) and the title runs from 17, 83
        // wide.
        return {QRectF(fx, fy + half(fh - ih), iw, ih), QRectF(fx + iw + 1, fy, fw - iw - 1, fh)};
    }
}

QRectF MGCheckBoxCell::titleRect(const QRectF& frame, const QSizeF& titleSize)
{
    QRectF inner = frame;
    // The inset of 2 a side is skipped for frames up to 4 wide, which it would shrink to nothing
    // or less. Otherwise the text starts 5 points in. The size is taken as given, so the caller
    // has to shorten the title first.
    if (inner.width() > 4) {
        inner.adjust(2, 0, -2, 0);
    }
    return QRectF(inner.x() + 3, inner.y() + inner.height() / 2 - titleSize.height() / 2, titleSize.width(),
                  titleSize.height());
}

bool MGCheckBoxCell::drawWithFrame(QPainter& painter, const QRectF& frame, const QString& title,
                                   const QFont& font) const
{
    const QImage image = currentImage();
    // Tested before anything is painted, so a missing picture also suppresses the background and
    // the title, even when the position asks for no image.
    if (image.isNull()) {
        return false;
    }
    if (!m_backgroundColor.isNull()) {
        painter.fillRect(frame, m_backgroundColor.color());
    }
    const Layout rects = layout(m_imagePosition, frame, pointSize(image));
    if (rects.image) {
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawImage(*rects.image, image);
        painter.restore();
    }
    if (rects.title && !title.isEmpty()) {
        drawTitle(painter, title, font, *rects.title);
    }
    return true;
}

QRectF MGCheckBoxCell::drawTitle(QPainter& painter, const QString& title, const QFont& font, const QRectF& frame) const
{
    const QFontMetricsF metrics(font);
    // Allows for the same inset as titleRect: a frame 83 wide leaves 79 for the text. The room can
    // be negative, as layout gives a title width of -7 for a 16-wide image in a 10-wide frame,
    // hence the floor of 0 below.
    const qreal room = frame.width() > 4 ? frame.width() - 4 : frame.width();
    const QString shown = metrics.elidedText(title, Qt::ElideRight, std::max<qreal>(room, 0));
    const QSizeF measured = title.isEmpty() ? QSizeF() : QSizeF(metrics.horizontalAdvance(shown), metrics.height());
    const QRectF used = titleRect(frame, measured);
    painter.save();
    painter.setFont(font);
    // Without a text colour of its own the cell keeps the painter's current pen colour.
    painter.setPen(m_textColor.isNull() ? painter.pen().color() : m_textColor.color());
    // Widened to whole points so that fractions do not clip the text; the rectangle returned stays
    // unrounded and measures the shortened title.
    painter.drawText(used.toAlignedRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    painter.restore();
    return used;
}
