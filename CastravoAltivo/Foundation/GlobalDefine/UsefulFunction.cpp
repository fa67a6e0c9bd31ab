/*
 * Free helper functions that report failure through the return value (false, -1, an empty string,
 * a null image), so callers have to test what they get back. Property-list lookups are passed on
 * to InfoPlist, and sleep and power-off requests go to a LoginManager built for that one call.
 * Apart from the subtitle languages, which are kept after the first read, nothing is remembered
 * between calls. The widget functions change the widgets they are given and take no ownership of
 * them.
 */
#include "Foundation/GlobalDefine/UsefulFunction.h"

#include "Foundation/Common/InfoPlist.h"
#include "Foundation/Common/LoginManager.h"

#include "Platform/AppPaths.h"
#include "Platform/PropertyList.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLoggingCategory>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPointer>
#include <QPropertyAnimation>
#include <QWidget>

#include <unistd.h>

#include <algorithm>

Q_LOGGING_CATEGORY(lcUsefulFunction, "castravo.usefulfunction")

bool MakeSureFolderExist(const QString& path)
{
    if (path.isEmpty()) {
        return false;
    }
    const QFileInfo info(path);
    if (info.isDir()) {
        return true;
    }
    // exists() is false for a dangling symbolic link, so isSymLink() is tested as well. A plain
    // file or a broken link in the way gives false before any folder is made.
    if (info.exists() || info.isSymLink()) {
        return false;
    }
    return QDir().mkpath(path);
}

int32_t getCPUNumber()
{
    const long count = ::sysconf(_SC_NPROCESSORS_ONLN);
    if (count == -1) {
        return -1;
    }
    return count < 1 ? 1 : int32_t(count);
}

QVariant ValueForKeyInInfoPlist(const QString& key)
{
    return InfoPlist::valueForKey(key);
}

QVariant ValueForKeyInLocalizedInfoDictionary(const QString& key)
{
    return InfoPlist::localizedValueForKey(key);
}

int32_t SendAppleEventToSystemProcess(uint32_t eventId)
{
    // Checked before the system bus is asked for, so an unknown code does not open a connection.
    // It also returns without the warning that the two-argument overload logs.
    if (eventId != kAESleep && eventId != kAEShutDown) {
        return kSystemEventNotHandled;
    }
    return SendAppleEventToSystemProcess(eventId, QDBusConnection::systemBus());
}

int32_t SendAppleEventToSystemProcess(uint32_t eventId, const QDBusConnection& bus)
{
    const LoginManager manager(bus);
    if (eventId == kAESleep) {
        return manager.suspend();
    }
    if (eventId == kAEShutDown) {
        return manager.powerOff();
    }
    qCWarning(lcUsefulFunction) << "system event" << Qt::hex << eventId << "is not handled";
    return kSystemEventNotHandled;
}

QString MD5String(const QString& path)
{
    QFile file(path);
    // Zero bytes have a valid MD5 digest too; returning early gives an empty file the same empty
    // result as an unreadable one.
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0) {
        return {};
    }
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!hash.addData(&file)) {
        qCWarning(lcUsefulFunction) << "cannot read" << path << ":" << file.errorString();
        return {};
    }
    return QString::fromLatin1(hash.result().toHex());
}

bool isDRMProtected(const QString& path)
{
    // No protected-media framework here, so no file is reported as protected.
    if (!path.isEmpty()) {
        qCDebug(lcUsefulFunction, "isAuthorized  %d", 0);
    }
    return false;
}

void fadeWindow(QWidget* show, QWidget* hide)
{
    auto* group = new QParallelAnimationGroup(qApp);
    if (hide) {
        auto* fadeOut = new QPropertyAnimation(hide, "windowOpacity", group);
        fadeOut->setDuration(500);
        fadeOut->setStartValue(hide->windowOpacity());
        fadeOut->setEndValue(0.0);
        // `hide` is also the connection's context, so the slot is dropped if the widget is
        // destroyed during the fade. The opacity goes back to 1 only after hiding: earlier it
        // would flash, and without it the next show() would give an invisible window.
        QObject::connect(fadeOut, &QPropertyAnimation::finished, hide, [hidden = QPointer<QWidget>(hide)] {
            if (hidden) {
                hidden->hide();
                hidden->setWindowOpacity(1.0);
            }
        });
    }
    if (show) {
        auto* fadeIn = new QPropertyAnimation(show, "windowOpacity", group);
        fadeIn->setDuration(500);
        fadeIn->setStartValue(0.0);
        fadeIn->setEndValue(1.0);
        // Made transparent before show(), otherwise the window could appear fully opaque before
        // the animation's first step.
        show->setWindowOpacity(0.0);
        show->show();
    }
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

QVariantList externalSubtitleLanguages()
{
    // Initialised by the first call only, so an empty list from a missing file is kept as well; a
    // file added later is not seen until the next start.
    static const QVariantList languages = [] {
        const QString path = AppPaths::resourcesDir() + QStringLiteral("/SubtitleLanguagesParam.plist");
        if (!QFileInfo::exists(path)) {
            return QVariantList();
        }
        return PropertyList::readFile(path).toMap().value(QStringLiteral("SupportLanguages")).toList();
    }();
    return languages;
}

QImage getImageWithPicPath(const QString& path, double width, double height)
{
    QImageReader reader(path);
    const QImage picture = reader.read();
    if (picture.isNull()) {
        return {};
    }
    // Written as a negated test so that NaN fails it too. One bad side replaces both: 200 x 0
    // becomes 108 x 72.
    if (!(width > 0) || !(height > 0)) {
        width = 108;
        height = 72;
    }
    // Keeps the pixel count representable (and the image one that can be allocated).
    width = std::min(width, kMaxLetterBoxSide);
    height = std::min(height, kMaxLetterBoxSide);
    const float widthRatio = float(picture.width() / width);
    // The larger ratio makes both sides fit. A 1920 x 1080 picture in 108 x 72 has ratios 17.78
    // and 15, so it is drawn 108 x 60.75 with black bars of 5.625 above and below.
    const double scale = std::max(double(widthRatio), picture.height() / height);
    const QSizeF drawn(picture.width() / scale, picture.height() / scale);
    QImage out(int(width), int(height), QImage::Format_ARGB32_Premultiplied);
    // A side between 0 and 1 truncates to 0 and ends here as well, as does a failed allocation.
    if (out.isNull()) {
        return {};
    }
    out.fill(Qt::black);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(QRectF(QPointF((width - drawn.width()) / 2, (height - drawn.height()) / 2), drawn), picture);
    painter.end();
    return out;
}

void setBtnTitleColorWithSize(QAbstractButton* button, const QColor& color, double fontSize)
{
    if (!button) {
        return;
    }
    QPalette palette = button->palette();
    for (QPalette::ColorRole role : {QPalette::ButtonText, QPalette::WindowText, QPalette::Text}) {
        palette.setColor(role, color);
    }
    button->setPalette(palette);
    // Starts from the application font, so bold or a family set on the button earlier is lost. A
    // size of 0 or less keeps the application font's own size.
    QFont font = QApplication::font();
    if (fontSize > 0) {
        font.setPointSizeF(fontSize);
    }
    button->setFont(font);
}
