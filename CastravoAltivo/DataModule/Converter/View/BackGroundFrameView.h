#pragma once

#include <QImage>
#include <QList>
#include <QRectF>
#include <QWidget>

// A horizontal three-part background: left cap, middle piece repeated, right cap. Draws only
// when all three images are set.
class BackGroundFrameView : public QWidget {
    Q_OBJECT
public:
    explicit BackGroundFrameView(QWidget* parent = nullptr);

    // No redraw is requested.
    void setLeftImage(const QImage& image) { m_leftImage = image; }
    void setMiddleImage(const QImage& image) { m_middleImage = image; }
    void setRightImage(const QImage& image) { m_rightImage = image; }

    struct Piece {
        QRectF target;
        qreal sourceWidth; // of the middle image, from its left edge
    };
    // The middle pieces for `bounds` with caps of `left` and `right` and a middle `middle` wide;
    // the last piece is cut to the space left (possibly to zero width).
    static QList<Piece> middlePieces(const QRectF& bounds, qreal left, qreal middle, qreal right);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_leftImage;
    QImage m_middleImage;
    QImage m_rightImage;
};
