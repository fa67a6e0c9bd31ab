/*
 * Tracks a run as a done and a total count and redraws the tile whenever either changes. The
 * counting methods update m_done and m_total and pass them to
 * changeDockIconWithNowNumberTotalNumber, which draws the image and publishes it through showRun
 * to the window icon, the launcher signal and the window title. m_ready marks an open run:
 * finishing calls do nothing without one, while adding tasks opens one. dockEndConvert resets the
 * counts and puts the plain icon and title back.
 */
#include "BasicModule/DockProcessSetter/DockProcessSetter.h"

#include "Foundation/CocoaAdditions/ApplicationAppMainWindow.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "MainModule/AppEntry/AppIdentity.h"
#include "Platform/AppPaths.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QFontMetricsF>
#include <QIcon>
#include <QImageReader>
#include <QPainter>
#include <QWidget>

namespace {

constexpr int kSide = 128;

// The Part's figures are measured from the bottom left; the image is drawn from the top left.
QRectF fromBottomLeft(qreal x, qreal y, qreal width, qreal height)
{
    // The bar's y of 6 and height of 13 become 128 - 6 - 13 = 109 from the top.
    return {x, kSide - y - height, width, height};
}

} // namespace

DockProcessSetter& DockProcessSetter::sharedDockProcessSetter()
{
    static DockProcessSetter* shared = new DockProcessSetter; // never freed, as the one Dock tile
    return *shared;
}

QString DockProcessSetter::launcherAppUri()
{
    return QStringLiteral("application://%1.desktop").arg(AppIdentity::kDesktopId);
}

QImage DockProcessSetter::applicationIcon()
{
    QImageReader reader(AppPaths::resourcesDir() + QLatin1Char('/') + AppIdentity::kIconFileName);
    reader.setScaledSize(QSize(kSide, kSide));
    QImage icon = reader.read();
    // A missing or unreadable file gives a null image; callers test for it and go on without an
    // icon.
    return icon.isNull() ? QImage() : icon.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void DockProcessSetter::showApplicationIcon()
{
    const QImage icon = applicationIcon();
    QApplication::setWindowIcon(icon.isNull() ? QIcon() : QIcon(QPixmap::fromImage(icon)));
}

QImage DockProcessSetter::dockImageFor(int32_t done, int32_t total)
{
    QImage image(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QImage icon = applicationIcon();
    if (!icon.isNull()) {
        painter.drawImage(QRect(0, 0, kSide, kSide), icon);
    }
    const QString text = QStringLiteral("%1/%2").arg(done).arg(total);
    QFont font = QApplication::font();
    font.setPixelSize(30);
    painter.setFont(font);
    // Measured first so the text can be centred: 50 wide starts at (128 - 50) / 2 = 39.
    const QRectF measured =
        QFontMetricsF(font).boundingRect(QRectF(0, 0, kSide, 50), Qt::AlignLeft | Qt::TextWordWrap, text);
    painter.setPen(ThemeColor::dockTaskTitleColor().color());
    painter.drawText(fromBottomLeft((kSide - measured.width()) / 2, 25, measured.width(), measured.height()),
                     Qt::AlignLeft | Qt::AlignTop, text);
    // The outline: a 1-point line whose edges fall on the Part's rectangle.
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(Qt::NoBrush);
    // A 1-pixel pen draws a rectangle one pixel wider and taller than asked, so both sizes shrink
    // by one to cover exactly 120 by 15.
    painter.drawRect(fromBottomLeft(4, 5, 120, 15).adjusted(0, 0, -1, -1));
    // For 3 of 8 the bar is 3 * 120 / 8 = 45 wide.
    painter.fillRect(fromBottomLeft(5, 6, barWidth(done, total), 13), ThemeColor::dockTaskProgressColor().color());
    return image;
}

void DockProcessSetter::changeDockIconWithNowNumberTotalNumber(int32_t done, int32_t total)
{
    // Also protects the division in showRun. Whatever was shown before stays, so a run opened with
    // 0 tasks is ready but not yet visible.
    if (total == 0) {
        return;
    }
    showRun(dockImageFor(done, total), done, total);
}

void DockProcessSetter::showRun(const QImage& image, int32_t done, int32_t total)
{
    m_image = image;
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(image)));
    // Converted before dividing, since 1 / 4 in integers would report 0 instead of 0.25.
    sendLauncherUpdate(double(done) / double(total), done, true);
    setMainWindowTitleSuffix(QStringLiteral("%1/%2").arg(done).arg(total));
}

void DockProcessSetter::dockReadyWithTotalTaskNumber(int32_t count)
{
    m_total = count;
    m_done = 0;
    m_ready = true;
    changeDockIconWithNowNumberTotalNumber(m_done, m_total);
}

void DockProcessSetter::dockAddNumber(int32_t count)
{
    if (!m_ready) {
        dockReadyWithTotalTaskNumber(count);
        return;
    }
    // The done count is kept, so the bar can step back: 2 of 4 is 60 wide, and after adding 4
    // tasks 2 of 8 is 30.
    m_total += count;
    changeDockIconWithNowNumberTotalNumber(m_done, m_total);
}

void DockProcessSetter::dockFinishOneTask()
{
    if (!m_ready) {
        return;
    }
    // Extra calls stop at the total, so the bar and the reported progress do not pass the end.
    m_done = m_done < m_total ? m_done + 1 : m_total;
    changeDockIconWithNowNumberTotalNumber(m_done, m_total);
}

void DockProcessSetter::dockFinishOneWithEndWhenAllFinished()
{
    dockFinishOneTask();
    // With 3 tasks the third call ends the run. A run of 0 tasks ends at the first call, as both
    // counts are already equal.
    if (m_ready && m_done == m_total) {
        dockEndConvert();
    }
}

void DockProcessSetter::dockFinishAllTask()
{
    if (!m_ready) {
        return;
    }
    m_done = m_total;
    changeDockIconWithNowNumberTotalNumber(m_done, m_total);
}

void DockProcessSetter::dockEndConvert()
{
    m_done = 0;
    m_total = 0;
    m_ready = false;
    m_image = QImage();
    showApplicationIcon();
    // The false flag hides both progress and count in the launcher entry; the zeros alone would
    // leave them visible.
    sendLauncherUpdate(0.0, 0, false);
    setMainWindowTitleSuffix(QString());
}

void DockProcessSetter::sendLauncherUpdate(double progress, int64_t count, bool visible) const
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return; // no session bus: the icon and the title still show the run
    }
    QDBusMessage signal =
        QDBusMessage::createSignal(QStringLiteral("/com/canonical/unity/launcherentry/%1").arg(qHash(launcherAppUri())),
                                   kLauncherInterface, QStringLiteral("Update"));
    // The signal carries the application address first, then this map. The count is sent as a
    // 64-bit integer.
    const QVariantMap properties{{QStringLiteral("progress"), progress},
                                 {QStringLiteral("progress-visible"), visible},
                                 {QStringLiteral("count"), qlonglong(count)},
                                 {QStringLiteral("count-visible"), visible}};
    signal << launcherAppUri() << properties;
    bus.send(signal);
}

void DockProcessSetter::setMainWindowTitleSuffix(const QString& suffix)
{
    QWidget* window = ApplicationAppMainWindow::applicationMainWindow();
    if (!window) {
        return;
    }
    // The title is saved once per run, before the first suffix. Later updates build on it, so
    // "Name 1/3" becomes "Name 2/3" and not "Name 1/3 2/3".
    if (m_plainTitle.isNull()) {
        m_plainTitle = window->windowTitle();
    }
    window->setWindowTitle(suffix.isEmpty() ? m_plainTitle : m_plainTitle + QStringLiteral(" %1").arg(suffix));
    if (suffix.isEmpty()) {
        // Forgotten after restoring, so the next run picks up a title changed in between.
        m_plainTitle = QString();
    }
}
