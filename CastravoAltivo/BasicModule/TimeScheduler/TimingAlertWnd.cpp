/*
 * Builds one reusable frameless dialog with a label and two buttons, and drives it from a
 * repeating timer. A count-down begins in countDownByCode, which stores the code and duration,
 * titles the buttons and starts the timer; each tick rewrites the label until the duration falls
 * below zero. Running out of time and pressing the now button end in the same method, which calls
 * the delegate, while Cancel and a rejected dialog only stop the timer and close. The running
 * timer is the sole mark that a count-down is in progress.
 */
#include "BasicModule/TimeScheduler/TimingAlertWnd.h"

#include "BasicModule/TimeScheduler/TimeSchedulerViewCtrl.h"
#include "BasicModule/TimeScheduler/TimingAlertWndDelegate.h"
#include "Foundation/CocoaAdditions/FontExtension.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/Common/ViewAdaptFrame.h"
#include "Foundation/ThemeKit/ThemeColor.h"

#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QPalette>
#include <QTimer>

namespace {

// Only a variable reaches translate here, so each key has to be marked with QT_TRANSLATE_NOOP
// under this same context at its call site to be collected for translation.
QString localized(const char* key)
{
    return QCoreApplication::translate("TimingAlertWnd", key);
}

// The product family name in the quit text.
const QString kFamilyName = QStringLiteral("Castravo");

constexpr int kWindowWidth = 420;
constexpr int kWindowHeight = 120;
constexpr int kButtonHeight = 28;
constexpr int kButtonY = kWindowHeight - kButtonHeight - 16;

} // namespace

TimingAlertWnd::TimingAlertWnd(QObject* parent) : QObject(parent)
{
    m_window = new QDialog(nullptr, Qt::Sheet | Qt::FramelessWindowHint);
    m_window->setFixedSize(kWindowWidth, kWindowHeight);
    m_window->setWindowTitle(QString());
    m_countDownLabel = new QLabel(m_window);
    m_countDownLabel->setGeometry(20, 24, kWindowWidth - 40, 40);
    m_countDownLabel->setWordWrap(true);
    m_cancelButton = new MGHoverButton(m_window);
    // Room for the longest now title ("Shutdown Now"): the fit below only widens a button whose
    // title does not fit, towards the left.
    m_cancelButton->setGeometry(kWindowWidth - 246, kButtonY, 90, kButtonHeight);
    m_nowButton = new MGHoverButton(m_window);
    m_nowButton->setGeometry(kWindowWidth - 146, kButtonY, 130, kButtonHeight);
    connect(m_cancelButton, &QAbstractButton::clicked, this, &TimingAlertWnd::clickCancelButton);
    connect(m_nowButton, &QAbstractButton::clicked, this, &TimingAlertWnd::clickNowButton);
    // Closing the sheet by the window system counts as Cancel.
    connect(m_window, &QDialog::rejected, this, [this] {
        // The buttons close the dialog with Accepted, which does not emit rejected; the check
        // makes a rejection without a running count-down do nothing.
        if (isCounting()) {
            clickCancelButton();
        }
    });
    m_timer = new QTimer(this);
    m_timer->setInterval(kTickIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &TimingAlertWnd::startCountingDown);
    windowDidLoad();
}

TimingAlertWnd::~TimingAlertWnd()
{
    // Once the dialog has been given a parent window, that window may delete it first; the
    // QPointer is then null and the delete does nothing.
    delete m_window.data();
}

void TimingAlertWnd::windowDidLoad()
{
    m_window->setAutoFillBackground(true);
    QPalette palette = m_window->palette();
    palette.setColor(QPalette::Window, ThemeColor::backgroundColor().color());
    m_window->setPalette(palette);
    QPalette labelPalette = m_countDownLabel->palette();
    labelPalette.setColor(QPalette::WindowText, ThemeColor::commonTextColor().color());
    m_countDownLabel->setPalette(labelPalette);
    m_countDownLabel->setFont(FontExtension::systemFontOfSize(14));
    m_cancelButton->setButtonDisplayType(MGHoverButtonDisplayTypeDialog);
    m_nowButton->setButtonDisplayType(MGHoverButtonDisplayTypeDialog);
}

bool TimingAlertWnd::isCounting() const
{
    return m_timer->isActive();
}

void TimingAlertWnd::refreshElements()
{
    // A code without a case leaves the button's earlier title in place.
    switch (m_code) {
    case TimeSchedulerModeShutdown:
        m_nowButton->setText(localized(QT_TRANSLATE_NOOP("TimingAlertWnd", "Shutdown Now")));
        break;
    case TimeSchedulerModeSleep:
        m_nowButton->setText(localized(QT_TRANSLATE_NOOP("TimingAlertWnd", "Sleep Now")));
        break;
    case TimeSchedulerModeQuit:
        m_nowButton->setText(localized(QT_TRANSLATE_NOOP("TimingAlertWnd", "Quit Now")));
        break;
    default:
        break;
    }
    m_cancelButton->setText(localized(QT_TRANSLATE_NOOP("TimingAlertWnd", "Cancel")));
    // The two buttons keep the distance between their left edges as they fit their titles.
    const int distance = m_nowButton->x() - m_cancelButton->x();
    // On the first call the left edges are 174 and 274, so the distance is 100: if fitting moves
    // Cancel to 164, the other button goes to 264 before its own fit.
    ViewAdaptFrame::frameToFitWithAlign(m_cancelButton, ViewAdaptFrame::AlignRightEdge, 4);
    ViewAdaptFrame::moveToX(m_nowButton, m_cancelButton->x() + distance);
    ViewAdaptFrame::frameToFitWithAlign(m_nowButton, ViewAdaptFrame::AlignRightEdge, 4);
}

void TimingAlertWnd::countDownByCode(int32_t code, int64_t duration, QWidget* forWindow)
{
    m_code = code;
    m_duration = duration;
    refreshElements();
    // A call during a running count-down replaces it: code and duration are already overwritten,
    // and the first tick comes a full interval after this restart.
    stopTimer();
    m_timer->start();
    QWidget* parent = forWindow ? forWindow->window() : nullptr;
    if (m_window->parentWidget() != parent) {
        // Passing the flags on keeps the dialog a window of its own; setParent without them would
        // clear the window type and embed it in the parent.
        m_window->setParent(parent, m_window->windowFlags());
    }
    if (parent) {
        // Centred under the parent's top edge, the way a sheet drops.
        const QPoint origin = parent->mapToGlobal(QPoint((parent->width() - kWindowWidth) / 2, 0));
        m_window->move(origin);
    }
    m_window->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    m_window->open();
    m_window->raise();
}

void TimingAlertWnd::startCountingDown()
{
    // With a duration of 3 the ticks show 2, 1 and 0, and the fourth tick reaches -1 and acts, so
    // 0 is still displayed for one interval.
    m_duration = static_cast<int64_t>(static_cast<double>(m_duration) - kTickIntervalMs / 1000.0);
    if (m_duration >= 0) {
        const int seconds = static_cast<int>(m_duration);
        switch (m_code) {
        case TimeSchedulerModeQuit:
            m_countDownLabel->setText(
                localized(QT_TRANSLATE_NOOP("TimingAlertWnd", "Quit %1 in %2 seconds.")).arg(kFamilyName).arg(seconds));
            break;
        case TimeSchedulerModeSleep:
            m_countDownLabel->setText(
                localized(QT_TRANSLATE_NOOP("TimingAlertWnd", "Sleep in %1 seconds.")).arg(seconds));
            break;
        case TimeSchedulerModeShutdown:
            m_countDownLabel->setText(
                localized(QT_TRANSLATE_NOOP("TimingAlertWnd", "Shutdown in %1 seconds.")).arg(seconds));
            break;
        default:
            break;
        }
        return;
    }
    clickNowButton();
}

void TimingAlertWnd::stopTimer()
{
    m_timer->stop();
}

void TimingAlertWnd::endSheet()
{
    // The dialog may be gone with its parent or already hidden by a rejection; done is then
    // skipped.
    if (m_window && m_window->isVisible()) {
        m_window->done(QDialog::Accepted);
    }
}

void TimingAlertWnd::clickNowButton()
{
    // The timer stops first so that no tick can act a second time while the delegate runs.
    stopTimer();
    if (m_delegate) {
        m_delegate->excuteTaskRightNowByCode(m_code);
    }
    // Closed only after the delegate returns; without a delegate the dialog just closes.
    endSheet();
}

void TimingAlertWnd::clickCancelButton()
{
    stopTimer();
    endSheet();
}
