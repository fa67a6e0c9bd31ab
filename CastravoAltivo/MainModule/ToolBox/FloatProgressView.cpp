/*
 * Paints a nine-part background scaled to the widget. The constructor loads the parts through
 * loadImage, which passes them to setImageArray, and each repaint works out the grid afresh from
 * the current width and height.
 */
#include "MainModule/ToolBox/FloatProgressView.h"

#include "Foundation/GlobalDefine/GlobalFunction.h"
#include "Foundation/UIManager/UIManager.h"

#include <QPainter>

FloatProgressView::FloatProgressView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    loadImage();
}

void FloatProgressView::setImageArray(const QList<QImage>& images)
{
    m_imageArray = images;
    update();
}

void FloatProgressView::loadImage()
{
    const QImage background = imageNamed(QStringLiteral("float_bg"));
    if (!background.isNull()) {
        setImageArray(UIManager::cropNinePartImages(background, kLeftCap, kTopCap));
    }
}

void FloatProgressView::paintEvent(QPaintEvent*)
{
    // Any other count draws nothing, which keeps indexes 0 to 8 below in range.
    if (m_imageArray.size() != 9) {
        return;
    }
    QPainter painter(this);
    const QSizeF corner = m_imageArray[0].deviceIndependentSize();
    const QSizeF far = m_imageArray[8].deviceIndependentSize();
    const qreal w = width();
    const qreal h = height();
    // With corners 16 wide, a width of 100 gives edges 0, 16, 84, 100. At width 20 the max gives
    // 0, 16, 16, 20: the middle column is empty and skipped.
    const qreal xs[] = {0, corner.width(), std::max(corner.width(), w - far.width()), w};
    const qreal ys[] = {0, corner.height(), std::max(corner.height(), h - far.height()), h};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const QRectF target(xs[column], ys[row], xs[column + 1] - xs[column], ys[row + 1] - ys[row]);
            if (!target.isEmpty()) {
                painter.drawImage(target, m_imageArray[row * 3 + column]);
            }
        }
    }
}
