/*
 * Draws one picture's cell and turns the user's actions on it into calls to the grid. The cell
 * holds its own selected and hover state, but reads the thumbnail, name, output text and status
 * from the picture at each paint, so a change in the picture shows after reload. Buttons and the
 * check box send numbered commands through send, while presses and double clicks go to the grid
 * directly. Without a grid the cell still paints, and its events lead nowhere.
 */
#include "MainModule/ToolBox/ImageConverter/ICCollectionViewItem.h"

#include "Foundation/CocoaControl/Control/MGCheckButton.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "MainModule/ToolBox/ImageConverter/ICCollectionView.h"
#include "MainModule/ToolBox/ImageConverter/IM_ImageItemCtrl.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

namespace {

// The name, the output line, the badge and the hover buttons are all placed from these two values,
// so they move together when one changes.
constexpr int kThumbTop = 8;
constexpr int kThumbSide = 128;

// Puts the button along the thumbnail's lower edge, at y = 8 + 128 - 26 = 110, hidden until
// setHover shows it.
QToolButton* hoverButton(QWidget* parent, const QString& text, const QString& tip, int x)
{
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setToolTip(tip);
    button->setAutoRaise(true);
    button->setGeometry(x, kThumbTop + kThumbSide - 26, 26, 24);
    button->hide();
    return button;
}

} // namespace

// The item must not be null, since reload at the end already reads it. The parent is the grid's
// canvas, so the cell scrolls with it.
ICCollectionViewItem::ICCollectionViewItem(ICCollectionView* grid, std::shared_ptr<IM_ImageItemCtrl> item)
    : QWidget(grid ? grid->widget() : nullptr), m_grid(grid), m_item(std::move(item))
{
    setFixedSize(kWidth, kHeight);
    setMouseTracking(true);
    m_check = new MGCheckButton(this);
    m_check->setGeometry(6, 6, 20, 20);
    connect(m_check, &QAbstractButton::clicked, this, [this] {
        // The picture is updated before the command goes out, so the delegate already finds the
        // new value in it.
        m_item->setChecked(m_check->state() != 0);
        send(4);
    });
    m_delete = hoverButton(this, QStringLiteral("✕"), QStringLiteral("Delete"), kWidth - 30);
    // Delete alone leaves the lower row and goes to the top right corner.
    m_delete->move(kWidth - 30, 4);
    m_settings = hoverButton(this, QStringLiteral("⚙"), QStringLiteral("Size and quality"), 24);
    m_crop = hoverButton(this, QStringLiteral("⛶"), QStringLiteral("Crop and rotate"), 74);
    m_effect = hoverButton(this, QStringLiteral("◐"), QStringLiteral("Effect"), 124);
    connect(m_delete, &QToolButton::clicked, this, [this] { send(0); });
    connect(m_settings, &QToolButton::clicked, this, [this] { send(1); });
    connect(m_crop, &QToolButton::clicked, this, [this] { send(2); });
    connect(m_effect, &QToolButton::clicked, this, [this] { send(3); });
    reload();
}

QString ICCollectionViewItem::statusMark(int64_t status)
{
    switch (status) {
    case ImageItemStatusConverting:
        return QStringLiteral("…");
    case ImageItemStatusConverted:
        return QStringLiteral("✓");
    case ImageItemStatusFailed:
        return QStringLiteral("✗");
    case ImageItemStatusCancelled:
        return QStringLiteral("–");
    // An empty mark tells paintEvent to draw no badge.
    default:
        return {};
    }
}

void ICCollectionViewItem::setSelected(bool selected)
{
    // The grid sets this on all its cells at each selection change, and the test spares the
    // unchanged ones a repaint.
    if (m_selected != selected) {
        m_selected = selected;
        update();
    }
}

// Brings the check box and tooltip in line with the picture; these are stored in widgets, so a
// repaint alone would leave them stale.
void ICCollectionViewItem::reload()
{
    m_check->setState(m_item->isChecked() ? 1 : 0);
    setToolTip(m_item->imageItem() ? m_item->imageItem()->displayName() : QString());
    update();
}

void ICCollectionViewItem::send(int command)
{
    if (m_grid) {
        m_grid->cellSentCommand(this, command);
    }
}

// Qt sends the cell no leave event when the pointer passes onto a child, so the buttons stay up
// while they are being used.
void ICCollectionViewItem::setHover(bool hover)
{
    m_hover = hover;
    for (QToolButton* button : {m_delete, m_settings, m_crop, m_effect}) {
        button->setVisible(hover);
    }
    update();
}

void ICCollectionViewItem::enterEvent(QEnterEvent*)
{
    setHover(true);
}

void ICCollectionViewItem::leaveEvent(QEvent*)
{
    setHover(false);
}

void ICCollectionViewItem::mousePressEvent(QMouseEvent* event)
{
    if (m_grid) {
        // The position is given in the grid's coordinates, so it does not depend on how far the
        // canvas is scrolled.
        m_grid->cellPressed(this, event->button(), event->modifiers(), mapTo(m_grid, event->position().toPoint()));
    }
}

// Qt delivers the first press before this, so the cell has already been through cellPressed.
void ICCollectionViewItem::mouseDoubleClickEvent(QMouseEvent*)
{
    if (m_grid) {
        m_grid->cellDoubleClicked(this);
    }
}

void ICCollectionViewItem::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset of 1 leaves room for the outer half of the 2 wide selection pen, which the
    // widget's edge would cut off.
    const QRectF frame = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (m_selected) {
        painter.setPen(QPen(QColor(0x2f, 0x8c, 0xff), 2));
        painter.setBrush(QColor(0x2f, 0x8c, 0xff, 40));
    } else {
        painter.setPen(QPen(m_hover ? QColor(0x5a, 0x5a, 0x5a) : QColor(0x3a, 0x3a, 0x3a), 1));
        painter.setBrush(Qt::NoBrush);
    }
    painter.drawRoundedRect(frame, 4, 4);
    const QImage thumb = m_item->thumbnail();
    if (!thumb.isNull()) {
        // Scales up as well as down: 400 by 200 becomes 128 by 64 and is drawn at y = 8 + 32 = 40.
        const QSize fitted = thumb.size().scaled(kThumbSide, kThumbSide, Qt::KeepAspectRatio);
        const QRect target((kWidth - fitted.width()) / 2, kThumbTop + (kThumbSide - fitted.height()) / 2,
                           fitted.width(), fitted.height());
        painter.drawImage(target, thumb);
    }
    painter.setPen(ThemeColor::commonTextColor().color());
    const QString name = m_item->imageItem() ? m_item->imageItem()->displayName() : QString();
    const QRect nameRect(6, kThumbTop + kThumbSide + 6, kWidth - 12, 18);
    // Eliding in the middle keeps both the start of a long name and its ending visible.
    painter.drawText(nameRect, Qt::AlignCenter,
                     painter.fontMetrics().elidedText(name, Qt::ElideMiddle, nameRect.width()));
    painter.setPen(QColor(0xb1, 0xb1, 0xb1));
    const QRect infoRect(6, nameRect.bottom() + 2, kWidth - 12, 18);
    painter.drawText(infoRect, Qt::AlignCenter,
                     painter.fontMetrics().elidedText(m_item->outputInfo(), Qt::ElideRight, infoRect.width()));
    const QString mark = statusMark(m_item->status());
    if (!mark.isEmpty()) {
        const QRectF badge(kWidth - 28, kThumbTop + kThumbSide - 24, 22, 22);
        // Converting and cancelled share the grey, so only the mark tells them apart.
        const QColor fill = m_item->status() == ImageItemStatusConverted ? QColor(0x2e, 0xb8, 0x5c)
                            : m_item->status() == ImageItemStatusFailed  ? QColor(0xe0, 0x40, 0x40)
                                                                         : QColor(0x80, 0x80, 0x80);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawEllipse(badge);
        painter.setPen(Qt::white);
        painter.drawText(badge, Qt::AlignCenter, mark);
    }
}
