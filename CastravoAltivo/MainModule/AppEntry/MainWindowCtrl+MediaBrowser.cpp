/*
 * Runs the media browser as a tool window beside the main window and passes picked media to the
 * page on show. setupMediaBrowser builds the host, window and header button; after that, the
 * button and the window's close button both go through clickMediaBrowers. m_mediaBrowserShown
 * holds the wanted state and changes at once, while the window itself is hidden only after the
 * fade time. The window's frame is kept in the user defaults and restored when the window is
 * created. On Wayland, placement and fading are left out.
 */
#include "BasicModule/AddToTaskAnimationWnd/AddToTaskAnimationWnd.h"
#include "Basterra/IM_Logger.h"
#include "Foundation/CocoaAdditions/ApplicationTerminate.h"
#include "Foundation/CocoaControl/Control/MGPopupButton.h"
#include "Foundation/CocoaControl/Window/CustomTitleBarWindow.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "MainModule/AppEntry/MainWindowCtrl.h"
#include "MainModule/AppEntry/QMSimpleWindow.h"
#include "Platform/UserDefaults.h"

#include <QGuiApplication>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>

#include <cmath>

namespace {

// Where the window system places windows itself, client positions are ignored.
bool clientPlacesWindows()
{
    // A prefix test, because Qt's Wayland platform names can carry a suffix, as in "wayland-egl".
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// Toplevel opacity needs a compositor protocol Wayland clients do not have.
bool supportsWindowOpacity()
{
    return clientPlacesWindows();
}

QString frameText(const QRect& frame)
{
    return QStringLiteral("%1 %2 %3 %4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height());
}

// Reads what frameText writes, such as "100 50 300 600" for x, y, width and height. It gives none
// for a wrong count, a part that is no integer or a size that is not positive, and the computed
// placement then stands.
std::optional<QRect> frameFromText(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != 4) {
        return std::nullopt;
    }
    int values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = parts.at(i).toInt(&ok);
        if (!ok) {
            return std::nullopt;
        }
    }
    const QRect frame(values[0], values[1], values[2], values[3]);
    if (frame.width() <= 0 || frame.height() <= 0) {
        return std::nullopt;
    }
    // A frame left on a screen that has gone is not used.
    for (const QScreen* screen : QGuiApplication::screens()) {
        // Any overlap will do, so a window that is partly off the screen is still restored there.
        if (screen->availableGeometry().intersects(frame)) {
            return frame;
        }
    }
    return std::nullopt;
}

// The media-browser window saves its frame whenever it is moved or resized.
class FrameSaver : public QObject {
public:
    // The window is the parent and deletes the filter with itself, so the bare new in
    // initMediaBrowerWindow needs no matching delete.
    FrameSaver(QWidget* window, QString key) : QObject(window), m_key(std::move(key))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && watched->isWidgetType()) {
            auto* window = static_cast<QWidget*>(watched);
            // Moves and resizes of a hidden window are not saved, which keeps placement done
            // before the first show out of the defaults. geometry() leaves out the window frame
            // and so matches the setGeometry call that restores it.
            if (window->isVisible()) {
                UserDefaults::standard().setObject(frameText(window->geometry()), m_key);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QString m_key;
};

// The close button hides the window instead of closing it; the application's quit closes it.
class CloseToHide : public QObject {
public:
    CloseToHide(QWidget* window, std::function<void()> hide) : QObject(window), m_hide(std::move(hide))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // While the application terminates the close must go through; an ignored close event would
        // keep the window open.
        if (event->type() == QEvent::Close && watched->isWidgetType() && !ApplicationTerminate::isTerminating()) {
            event->ignore();
            m_hide();
            // Returning true keeps the event from the window's own close handling, and ignore()
            // above tells Qt that the close was refused.
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_hide;
};

} // namespace

MainWindowCtrl::MediaBrowserPlacement MainWindowCtrl::mediaBrowserPlacement(const QRect& visible,
                                                                            const QRect& mainFrame, int browserWidth)
{
    const int needed = mainFrame.width() + browserWidth + kMediaBrowserGap;
    // If both fit, the pair is centred as one block. With a gap of 10, a screen 1920 wide at x 0,
    // a main window of 1000 and a browser of 300, mainX is 610 / 2 = 305 and browserX is 305 +
    // 1000 + 10 = 1315, leaving 305 on each side.
    if (visible.width() >= needed) {
        const int mainX =
            int(std::ceil(visible.x() + (visible.width() - mainFrame.width() - kMediaBrowserGap - browserWidth) * 0.5));
        return {mainX, int(std::ceil(mainX + mainFrame.width() + kMediaBrowserGap))};
    }
    // If they do not fit, the main window is centred alone and the browser sits at the right edge,
    // over it. On a screen 1200 wide the same windows get 100 and 900, an overlap of 200.
    const int mainX = visible.x() + (visible.width() - mainFrame.width()) / 2;
    return {mainX, visible.x() + visible.width() - browserWidth};
}

// The result's x is a shift and its y a change of width. They cancel out in each row, so the
// button's right edge stays put when both are applied. The language must match exactly; others get
// zero for both.
QPoint MainWindowCtrl::mediaBrowserButtonAdjustment(const QString& language)
{
    static const struct {
        const char* language;
        int dx;
        int dw;
    } table[] = {{"fr", -20, 20}, {"es", 10, -10}, {"pt", -30, 30}, {"it", -6, 6}, {"de", -6, 6}, {"ja", -16, 16}};
    for (const auto& row : table) {
        if (language == QLatin1String(row.language)) {
            return {row.dx, row.dw};
        }
    }
    return {};
}

QMSimpleWindow* MainWindowCtrl::mediaBrowserWindow() const
{
    return m_mediaBrowserWindow;
}

void MainWindowCtrl::setupMediaBrowser()
{
    // The host and the window are created only if absent, so a repeated call reuses them and just
    // resets the state.
    if (!m_mediaBrowserHost && m_registry.mediaBrowser) {
        m_mediaBrowserHost = m_registry.mediaBrowser();
        if (m_mediaBrowserHost) {
            m_mediaBrowserHost->setDelegate(this);
        }
    }
    initMediaBrowerWindow();
    if (m_mediaBrowserHost && m_mediaBrowserHost->view()) {
        m_mediaBrowserWindow->setContentView(m_mediaBrowserHost->view());
    }
    m_mediaBrowserShown = false;
    if (supportsWindowOpacity()) {
        // Starts fully transparent, because fadeMediaBrowser begins at the present opacity and the
        // first click should fade in from nothing.
        m_mediaBrowserWindow->setWindowOpacity(0);
    }
    m_mediaBrowser->setAction([this](MGPopupButton*) { clickMediaBrowers(); });
    m_mediaBrowser->setTarget(this);
    m_mediaBrowser->show();
    themeMediaBrowser();
    layoutHeader();
}

void MainWindowCtrl::initMediaBrowerWindow()
{
    if (m_mediaBrowserWindow) {
        return;
    }
    // Floats over the main window (a tool window of it), listed as a window of its own.
    m_mediaBrowserWindow = new QMSimpleWindow(true, m_window);
    m_mediaBrowserWindow->setWindowFlag(Qt::Tool, true);
    m_mediaBrowserWindow->setWindowTitle(tr("Media Browers"));
    const QRect mainFrame = m_window->frameGeometry();
    m_mediaBrowserWindow->resize(kMediaBrowserWidth, m_window->height());
    // The starting size is also the smallest: the user can enlarge the window but not shrink it
    // below this.
    m_mediaBrowserWindow->setMinimumSize(m_mediaBrowserWindow->size());
    new CloseToHide(m_mediaBrowserWindow, [this] { mediaBrowserWindowWillClose(); });

    if (clientPlacesWindows()) {
        const QScreen* screen = m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            const QRect visible = screen->availableGeometry();
            const MediaBrowserPlacement placement = mediaBrowserPlacement(visible, mainFrame, kMediaBrowserWidth);
            // This repeats the test in mediaBrowserPlacement, and the two must stay alike. When
            // both windows fit, only the main window's x changes; otherwise it is centred
            // vertically as well.
            if (visible.width() >= mainFrame.width() + kMediaBrowserWidth + kMediaBrowserGap) {
                m_window->move(placement.mainX, m_window->y());
            } else {
                m_window->move(placement.mainX, visible.y() + (visible.height() - mainFrame.height()) / 2);
            }
            // The main window's y is read after its move, so the tops of the two windows line up.
            m_mediaBrowserWindow->move(placement.browserX, m_window->y());
        }
        // A saved frame replaces the computed one for the browser alone; the main window keeps the
        // position it was just given.
        if (const std::optional<QRect> saved =
                frameFromText(UserDefaults::standard().stringForKey(kMediaBrowserFrameKey))) {
            m_mediaBrowserWindow->setGeometry(*saved);
        }
    }
    new FrameSaver(m_mediaBrowserWindow, kMediaBrowserFrameKey);
}

void MainWindowCtrl::fadeMediaBrowser(qreal to)
{
    if (!supportsWindowOpacity()) {
        return;
    }
    auto* fade = new QPropertyAnimation(m_mediaBrowserWindow, "windowOpacity", m_mediaBrowserWindow);
    fade->setDuration(kMediaBrowserFadeMs);
    // Starting from the present opacity lets a click during a fade turn it round without a jump.
    fade->setStartValue(m_mediaBrowserWindow->windowOpacity());
    fade->setEndValue(to);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void MainWindowCtrl::clickMediaBrowers()
{
    if (!m_mediaBrowserWindow) {
        return;
    }
    if (!m_mediaBrowserShown) {
        m_mediaBrowserShown = true;
        m_mediaBrowserWindow->show();
        m_mediaBrowserWindow->raise();
        fadeMediaBrowser(1);
        return;
    }
    m_mediaBrowserShown = false;
    fadeMediaBrowser(0);
    QPointer<QMSimpleWindow> window(m_mediaBrowserWindow);
    // The window must stay visible until the fade has run. The timer also runs on Wayland, where
    // nothing fades and the window simply hides after the same delay.
    QTimer::singleShot(kMediaBrowserFadeMs, this, [this, window] {
        // A show in the meantime keeps it.
        if (window && !m_mediaBrowserShown) {
            closeMediaBrowser();
        }
    });
    if (m_mediaBrowserHost) {
        // The preview stops at the click, not after the fade, so it does not play on in a
        // vanishing window.
        m_mediaBrowserHost->stopPreview();
    }
}

void MainWindowCtrl::closeMediaBrowser()
{
    if (m_mediaBrowserWindow) {
        m_mediaBrowserWindow->hide();
    }
}

void MainWindowCtrl::mediaBrowserWindowWillClose()
{
    // During the fade-out the state is already "not shown", and passing a second close on to the
    // toggle would open the window again.
    if (!m_mediaBrowserShown) {
        return;
    }
    clickMediaBrowers();
}

void MainWindowCtrl::themeMediaBrowser()
{
    m_mediaBrowser->changeShowArrow(false);
    m_mediaBrowser->setIconImageName(QStringLiteral("MainSlice"));
    m_mediaBrowser->setNormalIconName(QStringLiteral("Show-MediaBrowers"));
    m_mediaBrowser->setHighlightIconName(QStringLiteral("Show-MediaBrowers"));
    m_mediaBrowser->setDownIconName(QStringLiteral("Show-MediaBrowers"));
    m_mediaBrowser->setText(tr("Media Browers"));
    m_mediaBrowser->changeTextColor(ThemeColor::commonTextColor());
    m_mediaBrowser->update();
    if (m_mediaBrowserHost) {
        m_mediaBrowserHost->refresh();
    }
}

void MainWindowCtrl::importMediasFromMediaBrowers(const QList<std::shared_ptr<MediaAdderInfo>>& items)
{
    // The page whose view fills the body gets the picks. m_bodyContent is tested for null first,
    // since a null body would otherwise equal a page whose view is null.
    if (m_convert && m_bodyContent && m_bodyContent == m_convert->view()) {
        m_convert->loadMediaFromMediaBrowers(items);
    } else if (m_transfer && m_bodyContent && m_bodyContent == m_transfer->view()) {
        m_transfer->loadMediaFromMediaBrowers(items);
    } else {
        IM_Logger::share().logInfo("media-browser picks dropped: neither Convert nor Transfer is shown");
    }
}
