/*
 * Adds a checkbox and a play button to a thumbnail grid cell. Enter and move events go to
 * trackPointer(), which shows the play button while the pointer is over the picture; leaving the
 * cell, entering the checkbox, clicking the button or reset() hides it. Clicks on either control
 * are passed to m_itemDelegate if one is set.
 */
#include "MainModule/LoadCamDevice/MTMediaBrowserItemView.h"

#include "Foundation/GlobalDefine/GlobalFunction.h"
#include "MainModule/LoadCamDevice/MTMediaBrowserItemViewDelegate.h"

#include <QCheckBox>
#include <QEnterEvent>
#include <QLabel>
#include <QToolButton>

MTMediaBrowserItemView::MTMediaBrowserItemView(int32_t style, const QString& reuseIdentifier, QWidget* parent)
    : MTMediaBrowserViewCell(style, reuseIdentifier, parent)
{
    textLabel()->hide();
    m_checkBox = new QCheckBox(this);
    QFont font = m_checkBox->font();
    font.setPixelSize(12);
    m_checkBox->setFont(font);
    m_checkBox->setChecked(true);
    // setChecked() does not emit clicked, so ticking the box in code, as reset() does, is not
    // reported to the delegate.
    connect(m_checkBox, &QCheckBox::clicked, this, &MTMediaBrowserItemView::checkBoxStateChanged);
    // Moving from the picture straight onto the box leaves the picture.
    m_checkBox->installEventFilter(this);

    m_playButton = new QToolButton(this);
    m_playButton->setAutoRaise(true);
    m_playButton->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(imageNamed(QStringLiteral("Con_playbtn_normal"))), QIcon::Normal, QIcon::Off);
    icon.addPixmap(QPixmap::fromImage(imageNamed(QStringLiteral("Con_playbtn_down"))), QIcon::Active, QIcon::Off);
    m_playButton->setIcon(icon);
    m_playButton->setIconSize(QSize(kPlayButtonWidth, kPlayButtonHeight));
    m_playButton->hide();
    connect(m_playButton, &QToolButton::clicked, this, &MTMediaBrowserItemView::playButtonClicked);
    // Without tracking, move events arrive only while a mouse button is held, and hovering could
    // not show the play button.
    setMouseTracking(true);
}

MTMediaBrowserItemView::MTMediaBrowserItemView(QWidget* parent)
    : MTMediaBrowserItemView(StyleThumbnail, kMTMediaBrowserViewCellIdentifier, parent)
{
}

// Returns the cell to its state after construction, ticked and without text, so nothing of the
// previous item stays.
void MTMediaBrowserItemView::reset()
{
    MTMediaBrowserViewCell::reset();
    m_checkBox->setText(QString());
    m_checkBox->setChecked(true);
    m_playButton->hide();
}

QRectF MTMediaBrowserItemView::checkBoxFrame() const
{
    return {0, 0, qreal(width()), 19};
}

QRectF MTMediaBrowserItemView::playButtonFrame() const
{
    // Centred on the picture: if that spans x 10 to 110, the centre is 60 and a button 40 wide
    // would start at 40.
    const QRectF image = imageRect();
    return {image.center().x() - kPlayButtonWidth / 2.0, image.center().y() - kPlayButtonHeight / 2.0,
            qreal(kPlayButtonWidth), qreal(kPlayButtonHeight)};
}

void MTMediaBrowserItemView::checkBoxStateChanged()
{
    if (m_itemDelegate) {
        m_itemDelegate->mediaBrowserViewCellDidChangedCheckboxState(this, m_checkBox->isChecked());
    }
}

void MTMediaBrowserItemView::playButtonClicked()
{
    // Hidden until the pointer next moves over or enters the picture.
    m_playButton->hide();
    if (m_itemDelegate) {
        m_itemDelegate->mediaBrowserViewCellDidClickedPlayButton(this);
    }
}

void MTMediaBrowserItemView::resizeEvent(QResizeEvent* event)
{
    MTMediaBrowserViewCell::resizeEvent(event);
    m_checkBox->setGeometry(toWidget(checkBoxFrame()));
    m_playButton->setGeometry(toWidget(playButtonFrame()));
}

void MTMediaBrowserItemView::trackPointer(const QPointF& position)
{
    m_playButton->setVisible(QRectF(imageView()->geometry()).contains(position));
}

void MTMediaBrowserItemView::enterEvent(QEnterEvent* event)
{
    trackPointer(event->position());
}

void MTMediaBrowserItemView::mouseMoveEvent(QMouseEvent* event)
{
    trackPointer(event->position());
}

void MTMediaBrowserItemView::leaveEvent(QEvent*)
{
    m_playButton->hide();
}

bool MTMediaBrowserItemView::eventFilter(QObject* watched, QEvent* event)
{
    // Qt sends the cell no leave event when the pointer enters a child widget, so the box's own
    // enter event must hide the button.
    if (watched == m_checkBox && event->type() == QEvent::Enter) {
        m_playButton->hide();
    }
    return MTMediaBrowserViewCell::eventFilter(watched, event);
}
