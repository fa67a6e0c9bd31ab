/*
 * Paints a side-bar entry in layers: selected background, icon, label, turning mark, then badge.
 * Two animations feed it, one writing the mark's angle and one the count's font size, and each
 * asks for a redraw of its own small area only. Selection picks the pictures and colours, and
 * drawn shapes replace pictures that cannot be loaded. Images are looked up by name at each use,
 * so the geometry follows the picture now chosen.
 */
#include "Foundation/CocoaControl/View/NSCategoryItemView.h"

#include "Platform/AppPaths.h"

#include <QDir>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace {

// The pictures' sizes when the resources lack them, so that the layout stays the same.
const QSizeF kRotationSize(16, 16);
const QSizeF kBadgeSize(30, 18);
constexpr qreal kLabelX = 50;
constexpr qreal kIconX = 15;

} // namespace

NSCategoryItemView::NSCategoryItemView(const QRect& frame, const QString& label, QWidget* parent)
    : QWidget(parent), m_label(label), m_recordBackgroundColor(Qt::white)
{
    setGeometry(frame);
    auto* rotation = new QVariantAnimation(this);
    rotation->setStartValue(0.0);
    rotation->setEndValue(360.0);
    rotation->setDuration(1000);
    // -1 loops without end; the view, as parent, deletes the animation with itself.
    rotation->setLoopCount(-1);
    connect(rotation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_rotationDegrees = value.toReal();
        // The angle is kept up while the mark is hidden, but no redraw is spent on it.
        if (m_rotationVisible) {
            update(rotationRect().toAlignedRect());
        }
    });
    rotation->start();
    m_rotation = rotation;
}

NSCategoryItemView::~NSCategoryItemView() = default;

QImage NSCategoryItemView::applicationImage(const QString& name)
{
    // Reads the file anew on each call; QImage is null when it cannot be loaded, and callers test
    // for that.
    const QString path = QDir(AppPaths::resourcesDir()).filePath(name + QStringLiteral(".png"));
    return QImage(path);
}

QString NSCategoryItemView::rotationImageName() const
{
    return m_selected ? QStringLiteral("refresh") : QStringLiteral("rotation");
}

QString NSCategoryItemView::badgeImageName() const
{
    if (m_selected) {
        return QStringLiteral("RecordCountBgs");
    }
    // QColor equality also compares the colour model, so a yellow built from HSV values does not
    // match.
    return m_recordBackgroundColor == QColor(Qt::yellow) ? QStringLiteral("RecordCountBgDisable")
                                                         : QStringLiteral("RecordCountBg");
}

QColor NSCategoryItemView::countTextColor() const
{
    return m_selected ? QColor::fromRgbF(0.2196, 0.4471, 0.749) : QColor(Qt::white);
}

QRectF NSCategoryItemView::rotationRect() const
{
    const QImage image = applicationImage(rotationImageName());
    const QSizeF size = image.isNull() ? kRotationSize : image.deviceIndependentSize();
    // In a view 200 wide a 16-point mark spans 135 to 151, just left of a 30-point badge, which
    // spans 155 to 185.
    return QRectF(width() - 65, (height() - size.height()) / 2, size.width(), size.height());
}

QRectF NSCategoryItemView::badgeRect() const
{
    const QImage image = applicationImage(badgeImageName());
    const QSizeF size = image.isNull() ? kBadgeSize : image.deviceIndependentSize();
    // The right edge stays 15 points from the view's, so a wider picture grows to the left.
    return QRectF(width() - 15 - size.width(), (height() - size.height()) / 2, size.width(), size.height());
}

void NSCategoryItemView::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

void NSCategoryItemView::setNumber(uint64_t number)
{
    // Zero only hides the badge: the old text stays stored, and a pulse under way runs to its end.
    m_badgeVisible = number != 0;
    if (!m_badgeVisible) {
        update();
        return;
    }
    // 999 is still shown in digits; 1000 becomes dots, so the text never exceeds three characters.
    m_badgeText = number <= 999 ? QString::number(number) : QStringLiteral("...");
    if (m_pulse) {
        // Two pulses at once would both write the font size. Stopping the old one also deletes it,
        // and the guarded pointer is null if it has already ended and been deleted.
        m_pulse->stop();
    }
    auto* pulse = new QVariantAnimation(this);
    pulse->setStartValue(12.0);
    // The peak comes halfway, at 250 of the 500 milliseconds. Setting the same count again pulses
    // too.
    pulse->setKeyValueAt(0.5, 15.0);
    pulse->setEndValue(12.0);
    pulse->setDuration(500);
    connect(pulse, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_countFontSize = value.toReal();
        update(badgeRect().toAlignedRect());
    });
    m_pulse = pulse;
    pulse->start(QAbstractAnimation::DeleteWhenStopped);
    update();
}

void NSCategoryItemView::showRotationAnimation(bool show)
{
    // The animation itself is not touched, so the mark appears at whatever angle it has reached.
    m_rotationVisible = show;
    update();
}

void NSCategoryItemView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    const QImage& icon = m_selected ? m_icon4Selected : m_icon4Normal;
    QFont font;
    font.setPixelSize(12);
    font.setBold(m_selected);
    if (m_selected) {
        const QImage over = applicationImage(QStringLiteral("menu_over"));
        if (over.isNull()) {
            painter.fillRect(bounds, QColor(0x7b, 0x4d, 0xbc));
        } else {
            painter.drawImage(bounds, over);
        }
    }
    const qreal iconWidth = icon.isNull() ? 0 : icon.deviceIndependentSize().width();
    if (!icon.isNull()) {
        const QSizeF size = icon.deviceIndependentSize();
        painter.drawImage(QRectF(QPointF(kIconX, (bounds.height() - size.height()) / 2), size), icon);
    }
    const QFontMetricsF metrics(font);
    // The label wraps in the view's width less the icon and 30 points: 200 with a 20-point icon
    // leaves 150. The height measured here centres it vertically, while its left edge stays fixed
    // with or without an icon.
    const QRectF box = metrics.boundingRect(QRectF(0, 0, bounds.width() - iconWidth - 30, bounds.height()),
                                            Qt::AlignLeft | Qt::TextWordWrap, m_label);
    painter.setFont(font);
    painter.setPen(m_selected ? QColor(Qt::white) : palette().color(QPalette::WindowText));
    painter.drawText(QRectF(kLabelX, (bounds.height() - box.height()) / 2, box.width(), box.height()),
                     Qt::AlignLeft | Qt::TextWordWrap, m_label);

    if (m_rotationVisible) {
        const QRectF mark = rotationRect();
        painter.save();
        // Moving the origin to the mark's centre and back makes it turn in place instead of around
        // the view's corner. The saved state is restored afterwards so that the badge is not
        // turned as well.
        painter.translate(mark.center());
        painter.rotate(m_rotationDegrees);
        painter.translate(-mark.center());
        const QImage image = applicationImage(rotationImageName());
        if (image.isNull()) {
            painter.setPen(QPen(palette().color(QPalette::WindowText), 2, Qt::SolidLine, Qt::RoundCap));
            // Angles are in sixteenths of a degree: the arc starts at 30 and spans 300 degrees,
            // and the 60-degree opening makes the turning visible.
            painter.drawArc(mark.adjusted(2, 2, -2, -2), 30 * 16, 300 * 16);
        } else {
            painter.drawImage(mark, image);
        }
        painter.restore();
    }
    if (m_badgeVisible) {
        const QRectF badge = badgeRect();
        const QImage image = applicationImage(badgeImageName());
        if (image.isNull()) {
            QPainterPath pill;
            pill.addRoundedRect(badge, badge.height() / 2, badge.height() / 2);
            // Without a picture the fill colour tells the same three states apart: selected,
            // disabled and normal.
            const QColor fill =
                m_selected ? QColor(Qt::white)
                           : (badgeImageName() == QLatin1String("RecordCountBgDisable") ? QColor(0x80, 0x80, 0x80)
                                                                                        : QColor(0x38, 0x72, 0xbf));
            painter.fillPath(pill, fill);
        } else {
            painter.drawImage(badge, image);
        }
        QFont countFont;
        // Pixel sizes are whole numbers, so the pulse steps through 12, 13, 14 and 15 and back.
        countFont.setPixelSize(qRound(m_countFontSize));
        painter.setFont(countFont);
        painter.setPen(countTextColor());
        painter.drawText(badge, Qt::AlignCenter, m_badgeText);
    }
}
