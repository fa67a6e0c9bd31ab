/*
 * Lays out a picture and a camera menu on a background, and keeps that menu in step with a camera
 * source. addImagePopupButton gives the chooser its size, registers for camera notifications once
 * and fills the menu; each later notification rebuilds the menu from the source. A menu choice and
 * a click on the button both end in showCamera, which passes the serial number stored on the menu
 * item to the source. Positions are worked out with y running up from the bottom edge and flipped
 * only when a widget is placed or a tile drawn.
 */
#include "Foundation/CocoaControl/View/PopupBackgroundView.h"

#include "Foundation/CocoaControl/View/ICameraDeviceSource.h"
#include "Foundation/GlobalDefine/GlobalFunction.h"
#include "Foundation/UIManager/ImageDrawingHelpers.h"
#include "Platform/Geometry.h"

#include <QDebug>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QtMath>

PopupBackgroundView::PopupBackgroundView(ICameraDeviceSource* source, QWidget* parent)
    : QWidget(parent), m_source(source)
{
    m_chooser = new ImagePopupButton(this);
    m_chooser->setGeometry(0, 0, 1, 1);
    m_chooser->hide();
    m_chooser->setDelegate(this);
}

PopupBackgroundView::~PopupBackgroundView()
{
    // Deregisters only if addImagePopupButton registered, so the source sees matching add and
    // delete calls.
    if (m_registered && m_source) {
        m_source->deleteDelegate(this);
    }
    // The chooser is a child widget and is destroyed after this destructor body, so its delegate
    // is cleared first to stop it calling into a view that is already gone.
    if (m_chooser) {
        m_chooser->setDelegate(nullptr);
    }
}

QString PopupBackgroundView::titleForCamera(const cameraMediaItem& item)
{
    if (item.vendorName().isEmpty()) {
        return item.productName();
    }
    // Both names go into one arg call, so a "%2" inside a vendor name is kept as text and not
    // replaced.
    return QStringLiteral("%1 %2").arg(item.vendorName(), item.productName());
}

void PopupBackgroundView::setInSertImage(const QImage& image)
{
    m_insertImage = image;
    // The label is created with the first image and reused afterwards. Lowering it keeps the
    // picture beneath the chooser.
    if (!m_imageView) {
        m_imageView = new QLabel(this);
        m_imageView->setAcceptDrops(false);
        m_imageView->lower();
    }
    m_imageView->setPixmap(QPixmap::fromImage(image));
    m_imageView->show();
    layoutPicture();
}

void PopupBackgroundView::addImagePopupButton(const QString& imageName)
{
    if (imageName.isEmpty() || !m_chooser) {
        return;
    }
    m_chooser->setBackgroundImage(imageName);
    const QSizeF size = imagePointSize(imageNamed(imageName));
    m_chooser->setGeometry(0, 0, int(size.width()), int(size.height()));
    m_chooser->raise();
    // The flag keeps a second call, for example with another image name, from registering the view
    // twice.
    if (m_source && !m_registered) {
        m_source->addDelegate(this);
        m_registered = true;
    }
    refreshCameraMenuItem();
    layoutPicture();
}

void PopupBackgroundView::refreshCameraMenuItem()
{
    if (!m_chooser) {
        return;
    }
    // With no source or no cameras the chooser is only hidden; its old items stay until the next
    // refresh that finds a camera.
    const int32_t count = m_source ? m_source->cameraMediaItemCount() : 0;
    if (count > 0) {
        m_chooser->removeAllItems();
        qInfo("== camera Device Count : %d === ", count);
        for (int32_t i = 0; i < count; ++i) {
            const auto camera = m_source->cameraMediaItemAtIndex(i);
            if (!camera) {
                continue;
            }
            auto item = m_chooser->addItemWithTitle(titleForCamera(*camera));
            item->setTarget(this);
            item->setAction([this](CMMenuItem* sender) { menuItemAction(sender); });
            // showCamera reads this serial number back, so the item needs no reference to the
            // camera itself.
            item->setRepresentedObject(camera->serialNumberID());
        }
        m_chooser->show();
    } else {
        m_chooser->hide();
    }
    update();
}

void PopupBackgroundView::showCamera(const CMMenuItem* item, const char* from)
{
    if (!item || !m_source) {
        return;
    }
    const QString serial = item->representedObject().toString();
    if (serial.isEmpty()) {
        return;
    }
    m_source->showCameraInfoForID(serial);
    qInfo("%s :%s", from, qUtf8Printable(serial));
}

void PopupBackgroundView::menuItemAction(CMMenuItem* item)
{
    showCamera(item, "menuItemAction");
}

void PopupBackgroundView::clickPopupButton(ImagePopupButton* button)
{
    if (button) {
        showCamera(button->selectedItem().get(), "clickPopupButton");
    }
}

void PopupBackgroundView::notifyMediaVideoAddItem(const std::shared_ptr<cameraMediaItem>&)
{
    // The notified item is ignored and the whole list is read again, so the menu is right only if
    // the source has made its change before notifying.
    refreshCameraMenuItem();
}

void PopupBackgroundView::notifyMediaVideoDeleteItem(const std::shared_ptr<cameraMediaItem>&)
{
    refreshCameraMenuItem();
}

void PopupBackgroundView::setBgColor(const ThemeColor& color)
{
    m_bgColor = color;
    update();
}

void PopupBackgroundView::setBgImage(const QImage& image)
{
    m_bgImage = image;
    update();
}

void PopupBackgroundView::layoutPicture()
{
    const qreal H = height();
    qreal pictureY = 0;
    if (!m_insertImage.isNull()) {
        const QSizeF size = imagePointSize(m_insertImage);
        const QRectF picture(float(width() - size.width()) / 2, float(H - size.height()) / 2, size.width(),
                             size.height());
        // Edges are rounded outward to whole points. In a 400x300 view a 101x51 picture starts at
        // (149.5, 124.5) and becomes x 149 to 251, y 124 to 176; the chooser then sits at 124 + 25
        // = 149 above the bottom.
        const QRectF outward(qFloor(picture.x()), qFloor(picture.y()), qCeil(picture.right()) - qFloor(picture.x()),
                             qCeil(picture.bottom()) - qFloor(picture.y()));
        pictureY = outward.y();
        if (m_imageView) {
            m_imageView->setGeometry(Geometry::flipped(outward, H).toRect());
        }
    }
    if (m_chooser) {
        // Without a picture pictureY is still 0, which puts the chooser 25 points above the view's
        // own bottom edge.
        const QRectF chooser((width() - m_chooser->width()) / 2.0, pictureY + 25, m_chooser->width(),
                             m_chooser->height());
        m_chooser->move(Geometry::flipped(chooser, H).topLeft().toPoint());
    }
}

void PopupBackgroundView::resizeEvent(QResizeEvent*)
{
    layoutPicture();
}

void PopupBackgroundView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // A set colour wins: the image is not drawn at all.
    if (!m_bgColor.isNull()) {
        painter.fillRect(rect(), m_bgColor.color());
        return;
    }
    const QSizeF tile = imagePointSize(m_bgImage);
    // A tile without a positive size would keep the loops below from advancing.
    if (m_bgImage.isNull() || tile.width() <= 0 || tile.height() <= 0) {
        return;
    }
    // Tiled from the bottom-left corner, row by row upward.
    const qreal H = height();
    for (float y = 0; y < float(H); y += float(tile.height())) {
        for (float x = 0; x < float(width()); x += float(tile.width())) {
            // Rounding each cell outward makes fractional tiles overlap instead of leaving seams:
            // a width of 10.5 gives cells 0 to 11 and 10 to 21.
            const QRectF cell(qFloor(x), qFloor(y), qCeil(x + tile.width()) - qFloor(x),
                              qCeil(y + tile.height()) - qFloor(y));
            painter.drawImage(Geometry::flipped(cell, H), m_bgImage);
        }
    }
}
