/*
 * Paints a strip as wide as the widget from three images, all stretched to its height. The
 * painting draws both caps at their own width, then fills the space between them with the
 * rectangles that middlePieces lays out.
 */
#include "DataModule/Converter/View/BackGroundFrameView.h"

#include <QPainter>

BackGroundFrameView::BackGroundFrameView(QWidget* parent) : QWidget(parent) {}

QList<BackGroundFrameView::Piece> BackGroundFrameView::middlePieces(const QRectF& bounds, qreal left, qreal middle,
                                                                    qreal right)
{
    QList<Piece> pieces;
    // With a step of zero or less, x would never pass the end and the loop would not finish.
    if (middle <= 0) {
        return pieces;
    }
    // Single precision, as the caps are laid out.
    float x = static_cast<float>(left);
    const float end = static_cast<float>(bounds.width() - right);
    const float step = static_cast<float>(middle);
    while (x <= end) {
        // Width 100, caps of 10 and a middle of 30 give pieces at 10 and 40, then one at 70 cut to
        // 20.
        if (x + step > end) {
            pieces.append({QRectF(x, bounds.y(), end - x, bounds.height()), end - x});
            break;
        }
        pieces.append({QRectF(x, bounds.y(), step, bounds.height()), step});
        x += step;
    }
    return pieces;
}

void BackGroundFrameView::paintEvent(QPaintEvent* /*event*/)
{
    if (m_leftImage.isNull() || m_middleImage.isNull() || m_rightImage.isNull()) {
        return;
    }
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const QRectF bounds = rect();
    const qreal left = m_leftImage.width();
    const qreal right = m_rightImage.width();
    painter.drawImage(QRectF(bounds.x(), bounds.y(), left, bounds.height()), m_leftImage);
    painter.drawImage(QRectF(bounds.width() - right, bounds.y(), right, bounds.height()), m_rightImage);
    for (const Piece& piece : middlePieces(bounds, left, m_middleImage.width(), right)) {
        // A middle that fits exactly leaves a last piece of zero width.
        if (piece.sourceWidth > 0) {
            painter.drawImage(piece.target, m_middleImage, QRectF(0, 0, piece.sourceWidth, m_middleImage.height()));
        }
    }
}
