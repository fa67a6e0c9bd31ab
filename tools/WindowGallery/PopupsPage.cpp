/*
 * Draws the kit's popups, a thumbnail card, a music cover and category items onto one 1000 by 560
 * picture. Each is built with sample content, rendered through paintedPicture and placed at fixed
 * coordinates under a caption. The first popup is really opened as a menu and closed again after
 * its picture is taken. Two helpers supply the artwork and the menu lines, so no image files are
 * loaded here.
 */
#include "ControlKitPages.h"
#include "GalleryDrawing.h"

#include "Foundation/CocoaControl/View/MTImageView.h"
#include "Foundation/CocoaControl/View/MusicCoverImageView.h"
#include "Foundation/CocoaControl/View/NSCategoryItemView.h"
#include "Foundation/CocoaControl/Window/ATBorderView.h"
#include "Foundation/CocoaControl/Window/ATPopupWindow.h"
#include "Foundation/CocoaControl/Window/PopupWindow.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Questrel/IM_MediaItem.h"

#include <QApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Makes stand-alone artwork: a diagonal gradient with a white ellipse in the middle. The fill must
// cover the whole image, because a new QImage holds undefined pixels. At 160 by 90 the ellipse
// starts at (48, 18) and measures 64 by 54.
QImage picture(QSize size, QColor from, QColor to)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    painter.fillRect(image.rect(), gradient);
    painter.setPen(QPen(Qt::white, 3));
    painter.drawEllipse(QRectF(size.width() * 0.3, size.height() * 0.2, size.width() * 0.4, size.height() * 0.6));
    return image;
}

// The label is created without a parent; adding it to the layout below hands it to the list
// widget, which then deletes it.
QLabel* menuLine(const QString& text)
{
    auto* label = new QLabel(text);
    label->setStyleSheet(QStringLiteral("color: #dadada; padding: 4px 12px"));
    return label;
}

} // namespace

bool renderPopupsPage(const QString& output)
{
    QImage page(1000, 560, QImage::Format_ARGB32_Premultiplied);
    page.fill(QColor(0x22, 0x22, 0x24));
    QPainter painter(&page);

    PopupWindow menu;
    menu.resize(200, 110);
    auto* list = new QWidget(&menu);
    list->setGeometry(menu.rect());
    // A child widget does not paint its palette's window colour by itself, so without this the
    // table colour set below would not show.
    list->setAutoFillBackground(true);
    QPalette palette = list->palette();
    palette.setColor(QPalette::Window, ThemeColor::tableViewcommon_Color().color());
    list->setPalette(palette);
    auto* layout = new QVBoxLayout(list);
    layout->setContentsMargins(0, 6, 0, 6);
    layout->setSpacing(0);
    for (const QString& line :
         {QStringLiteral("Subtitle: English"), QStringLiteral("Subtitle: German"), QStringLiteral("No subtitle")}) {
        layout->addWidget(menuLine(line));
    }
    menu.beginFakeMenu();
    QApplication::processEvents();
    // The caption asks the menu for its state while it should be open, so a menu that failed to
    // open is labelled "closed" in the picture.
    galleryCaption(painter, {20, 24},
                   QStringLiteral("Open fake menu (%1)").arg(menu.isFakeMenuOpen() ? "open" : "closed"));
    painter.drawImage(QPoint(20, 34), paintedPicture(menu));
    menu.endFakeMenu();

    ATPopupWindow popover;
    popover.resize(220, 110);
    auto* border = new ATBorderView;
    // The label belongs to the border view and is moved with it into the pop-over. It is 100
    // pixels high, ten less than the pop-over.
    auto* waiting = new QLabel(QStringLiteral("Waiting for the device..."), border);
    waiting->setGeometry(0, 0, 220, 100);
    waiting->setAlignment(Qt::AlignCenter);
    waiting->setStyleSheet(QStringLiteral("color: #dadada"));
    popover.setContentView(border);
    galleryCaption(painter, {260, 24}, QStringLiteral("Bordered pop-over with its notch"));
    painter.drawImage(QPoint(260, 34), paintedPicture(popover));

    MTImageView card;
    card.resize(126, 70);
    // The artwork is 160 by 90 and the card 126 by 70, almost the same shape (1.78 against 1.8),
    // so fitting one to the other needs hardly any distortion or cropping.
    card.setImage(picture({160, 90}, QColor(0x2a, 0x6f, 0xdb), QColor(0xe0, 0x5a, 0x8a)));
    card.setIsChildrenNode(true);
    galleryCaption(painter, {520, 24}, QStringLiteral("Thumbnail card, playlist marker"));
    painter.drawImage(QPoint(520, 34), paintedPicture(card));

    MusicCoverImageView cover;
    cover.resize(640, 280);
    auto item = std::make_shared<IM_MediaItem>();
    item->setDstTitle(QStringLiteral("Morning Light (Live)"));
    item->setLength(245);
    cover.setMediaItem(item);
    cover.setShouldDisplay(true);
    cover.setMusicCoverImg(picture({120, 120}, QColor(0xf9, 0x74, 0x5f), QColor(0x7b, 0x4d, 0xbc)));
    galleryCaption(painter, {20, 194}, QStringLiteral("Music cover"));
    painter.drawImage(QPoint(20, 204), paintedPicture(cover));

    // The three items differ in state and badge: a selected one with 12 and the rotation running,
    // a plain one with the four-digit 1000, and one with a yellow record background and 3. They
    // are 34 pixels high and placed 40 apart, which leaves gaps of 6.
    NSCategoryItemView selected(QRect(0, 0, 240, 34), QStringLiteral("Downloaded"));
    selected.setSelected(true);
    selected.setNumber(12);
    selected.showRotationAnimation(true);
    NSCategoryItemView other(QRect(0, 0, 240, 34), QStringLiteral("Converted"));
    other.setNumber(1000);
    NSCategoryItemView disabled(QRect(0, 0, 240, 34), QStringLiteral("Transferred"));
    disabled.setRecordBackgroundColor(Qt::yellow);
    disabled.setNumber(3);
    galleryCaption(painter, {700, 194}, QStringLiteral("Category items with badges"));
    painter.drawImage(QPoint(700, 204), paintedPicture(selected));
    painter.drawImage(QPoint(700, 244), paintedPicture(other));
    painter.drawImage(QPoint(700, 284), paintedPicture(disabled));

    // The painter lets go of the page before it is written; its destructor would come after the
    // save.
    painter.end();
    return page.save(output);
}
