/*
 * Paints the combo through its base class or, once a picture is set, as that picture with the
 * current arrow image over it.
 */
#include "MainModule/ToolBox/MetaData/CustomComboCell.h"

#include <QPainter>

QImage CustomComboCell::backgroundImg() const
{
    QMutexLocker locked(&m_lock);
    return m_backgroundImg;
}

void CustomComboCell::setBackgroundImg(const QImage& image)
{
    {
        QMutexLocker locked(&m_lock);
        m_backgroundImg = image;
    }
    update();
}

void CustomComboCell::paintEvent(QPaintEvent* event)
{
    // Painting works on a copy taken under the lock, so a picture set meanwhile cannot change it
    // halfway through.
    const QImage background = backgroundImg();
    if (background.isNull()) {
        MGComboBoxCell::paintEvent(event);
        return;
    }
    QPainter painter(this);
    const QRectF frame(rect());
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setOpacity(1.0);
    painter.drawImage(frame, background);
    const QImage arrow = pullDownCell().currentArrowImage();
    if (!arrow.isNull()) {
        painter.drawImage(pullDownCell().frameForComponents(MGPullDownComponentArrow, frame), arrow);
    }
}
