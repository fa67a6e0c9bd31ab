/*
 * Runs the connecting page from one timer, whose tick moves the middle picture and the bar on
 * together. Starting resets both counters, draws the first step at once and restarts the timer.
 * Stopping halts the timer and returns the picture to frame 0, but leaves the bar where it was.
 * Both requeue themselves on the main queue when called from another thread.
 */
#include "MainModule/Transfer/DeviceConnect/ConnectingViewCtrl.h"

#include "Foundation/CocoaControl/Control/MGProgressIndicator.h"
#include "Foundation/ThemeKit/ThemeKitConstants.h"
#include "Foundation/UIManager/UIManager.h"
#include "MainModule/Transfer/DeviceConnect/ConnectPageStyle.h"
#include "Platform/MainQueue.h"
#include "Platform/NotificationCenter.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>

using namespace ConnectPageStyle;

ConnectingViewCtrl::ConnectingViewCtrl(QObject* parent) : QObject(parent)
{
    m_view = new QWidget;
    m_view->setObjectName(QStringLiteral("ConnectingView"));
    m_view->resize(kWidth, kHeight);
    m_title =
        makeLabel(m_view, ConnectPageStyle::tr("Connecting to your device..."), 24, false, QRect(0, 50, kWidth, 40));
    m_title->setAlignment(Qt::AlignCenter);
    m_computer = makePicture(m_view, QRect(180, 130, 120, 120));
    m_animation = makePicture(m_view, QRect(340, 130, 120, 120));
    m_phone = makePicture(m_view, QRect(500, 130, 120, 120));
    m_progress = new MGProgressIndicator(m_view);
    m_progress->setMinValue(0);
    m_progress->setMaxValue(100);
    m_progress->setGeometry(200, 290, 400, 8);
    m_timer.setInterval(kTickMs);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &ConnectingViewCtrl::tick);
    theme();
    m_timer.start();
    // The handler captures a raw this, so the destructor has to remove it. invokeMethod runs theme
    // on the page's own thread if the notification is posted from another.
    NotificationCenter::defaultCenter().addObserver(this, kAppThemeDidChange, [this](const Notification&) {
        QMetaObject::invokeMethod(this, [this] { theme(); });
    });
}

ConnectingViewCtrl::~ConnectingViewCtrl()
{
    NotificationCenter::defaultCenter().removeObserver(this);
    m_timer.stop();
    // A host that took the view into its own widgets may have deleted it already; the QPointer is
    // then null and the delete does nothing.
    delete m_view.data();
}

void ConnectingViewCtrl::theme()
{
    setTextColor(m_title, ThemeColor::commonTextColor());
    setPicture(m_computer, UIManager::sliceNamedInIllustration(QStringLiteral("illustration-05_")));
    setPicture(m_phone, UIManager::sliceNamedInIllustration(QStringLiteral("illustration-07_")));
    // Redraws the frame on screen; m_frame already stands at the next one.
    showFrame(m_shownFrame);
}

void ConnectingViewCtrl::showFrame(int frame)
{
    m_shownFrame = frame;
    setPicture(m_animation,
               UIManager::sliceNamedInAnimation(QStringLiteral("loading-%1_").arg(frame, 2, 10, QLatin1Char('0'))));
}

void ConnectingViewCtrl::tick()
{
    // After frame 53 the counter is 54 and wraps to 1, so frame 0 opens a run but is not part of
    // the loop.
    if (m_frame >= kFrameCount) {
        m_frame = 1;
    }
    showFrame(m_frame++);
    const double share = double(m_ticks++) / kFullTicks;
    // At tick count 65 the share is 0.5 and the bar shows 50; at 130 it is 100, and later ticks
    // hold it at 99.
    m_progress->setDoubleValue(share > 1 ? 99 : share * 100);
}

double ConnectingViewCtrl::progressValue() const
{
    return m_progress->doubleValue();
}

void ConnectingViewCtrl::startConnectAnimation()
{
    if (!MainQueue::isMainThread()) {
        // The page may be gone when the queued call runs, so the call holds a QPointer and checks
        // it.
        MainQueue::async([self = QPointer<ConnectingViewCtrl>(this)] {
            if (self) {
                self->startConnectAnimation();
            }
        });
        return;
    }
    m_frame = 0;
    m_ticks = 0;
    m_progress->setDoubleValue(0);
    tick();
    m_timer.start();
}

void ConnectingViewCtrl::stopConnectAnimation()
{
    if (!MainQueue::isMainThread()) {
        MainQueue::async([self = QPointer<ConnectingViewCtrl>(this)] {
            if (self) {
                self->stopConnectAnimation();
            }
        });
        return;
    }
    m_frame = 0;
    m_timer.stop();
    showFrame(0);
}
