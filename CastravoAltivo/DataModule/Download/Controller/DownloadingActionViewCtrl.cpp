/*
 * Builds the hover bar's five buttons once, then only shows, hides and moves them as the task
 * status changes. A status is first turned into flags by a static function that touches no widget;
 * the flags are then applied and the shown buttons are packed against the right edge. A click runs
 * the other way: its slot hands a code to send(), which passes it to the current delegate. The
 * images are set again at each theme notice, so the observer has to go before the buttons do.
 */
#include "DataModule/Download/Controller/DownloadingActionViewCtrl.h"

#include "DataModule/Download/Controller/DownloadingActionDelegate.h"
#include "DataModule/Download/Controller/RowWidgets.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/ThemeKit/ThemeKitConstants.h"
#include "Foundation/UIManager/UIManager.h"
#include "Platform/NotificationCenter.h"

#include <QCoreApplication>
#include <QWidget>

using namespace RowWidgets;

namespace {

QString localized(const char* text)
{
    return QCoreApplication::translate("Localizable", text);
}

// Both properties change together, so a button that is not offered ignores click() from code as
// well as the mouse.
void showButton(MGHoverButton* button, bool shown)
{
    button->setVisible(shown);
    button->setEnabled(shown);
}

constexpr int kButtonSide = 20;
constexpr int kButtonGap = 10;
constexpr int kRightMargin = 14;

} // namespace

DownloadingActionViewCtrl::DownloadingActionViewCtrl(QObject* parent) : QObject(parent)
{
    m_view = new QWidget;
    QWidget* bar = m_view.data();
    bar->setObjectName(QStringLiteral("DownloadingActionView"));
    bar->resize(kWidth, kHeight);
    // Each button is hidden explicitly, or showing the bar would show all five before a status has
    // been applied.
    for (MGHoverButton** button : {&m_deleteButton, &m_pauseButton, &m_retryButton, &m_resumeButton, &m_stopButton}) {
        *button = new MGHoverButton(bar);
        (*button)->resize(kButtonSide, kButtonSide);
        (*button)->hide();
    }
    m_deleteButton->setToolTip(localized("Delete"));
    m_pauseButton->setToolTip(localized("Pause"));
    m_retryButton->setToolTip(localized("Retry"));
    m_resumeButton->setToolTip(localized("Resume"));
    m_stopButton->setToolTip(localized("Stop"));
    connect(m_deleteButton, &QAbstractButton::clicked, this, &DownloadingActionViewCtrl::clickDelete);
    connect(m_pauseButton, &QAbstractButton::clicked, this, &DownloadingActionViewCtrl::clickPause);
    connect(m_retryButton, &QAbstractButton::clicked, this, &DownloadingActionViewCtrl::clickRetry);
    connect(m_resumeButton, &QAbstractButton::clicked, this, &DownloadingActionViewCtrl::clickResume);
    connect(m_stopButton, &QAbstractButton::clicked, this, &DownloadingActionViewCtrl::clickStop);
    // The notice tells only of later changes, so the first images are set here, after the buttons
    // exist.
    theme();
    NotificationCenter::defaultCenter().addObserver(this, kAppThemeDidChange, [this](const Notification&) { theme(); });
}

DownloadingActionViewCtrl::~DownloadingActionViewCtrl()
{
    // Comes before the widget is deleted: the observer calls theme(), which uses the buttons.
    NotificationCenter::defaultCenter().removeObserver(this);
    m_delegate = nullptr;
    // The bar was made without a parent. If a widget it was later placed in has already destroyed
    // it, the QPointer is null and the delete does nothing.
    delete m_view.data();
}

QWidget* DownloadingActionViewCtrl::view() const
{
    return m_view.data();
}

void DownloadingActionViewCtrl::theme()
{
    setButtonImages(m_pauseButton, "mainform-761", "mainform-763");
    setButtonImages(m_retryButton, "mainform-753", "mainform-754");
    setButtonImages(m_resumeButton, "mainform-769", "mainform-771");
    setButtonImages(m_stopButton, "mainform-745", "mainform-747");
    setButtonImages(m_deleteButton, "Slice-picture-27_", "Slice-picture-29_");
}

// Status 6 gives Delete and Resume, status 3 gives Delete alone, and 10 or -1 gives only
// `unchanged`.
DownloadingBarButtons DownloadingActionViewCtrl::buttonsForTaskState(int32_t status)
{
    DownloadingBarButtons b;
    b.deleteShown = true;
    switch (status) {
    case 0:
    case 1:
        b.stop = true;
        break;
    case 2:
        b.retry = true;
        break;
    case 3:
    case 7:
    case 8:
    case 9:
        break;
    case 4:
    case 5:
        b.pause = true;
        break;
    case 6:
        b.resume = true;
        break;
    default:
        // The reset clears deleteShown too, so a caller must test `unchanged` before it reads the
        // other flags, or it would hide Delete.
        b = DownloadingBarButtons{};
        b.unchanged = true;
        break;
    }
    return b;
}

void DownloadingActionViewCtrl::setButtonStateWithTaskState(int32_t status)
{
    const DownloadingBarButtons b = buttonsForTaskState(status);
    if (b.unchanged) {
        // Retry comes last in the layout order, so hiding it shifts no other button.
        showButton(m_retryButton, false);
    } else {
        showButton(m_deleteButton, b.deleteShown);
        showButton(m_pauseButton, b.pause);
        showButton(m_retryButton, b.retry);
        showButton(m_resumeButton, b.resume);
        showButton(m_stopButton, b.stop);
    }
    layoutButtons();
}

// The first shown button gets x = 270 - 14 - 20 = 236, the next 206, then 176; hidden ones leave
// no gap. At the full height of 81, y is 30.
void DownloadingActionViewCtrl::layoutButtons()
{
    int x = kWidth - kRightMargin - kButtonSide;
    const int y = (m_view->height() - kButtonSide) / 2;
    for (MGHoverButton* button : {m_deleteButton, m_stopButton, m_pauseButton, m_resumeButton, m_retryButton}) {
        // isHidden() reads the button's own flag. isVisible() would be false for every button
        // while the bar itself is not on screen, and nothing would be placed.
        if (!button->isHidden()) {
            button->move(x, y);
            x -= kButtonSide + kButtonGap;
        }
    }
}

// Delete takes the rightmost place, so a lone Stop at x = 236 moves to 206; hence the new layout.
void DownloadingActionViewCtrl::displayWithMediaDownloadTask()
{
    showButton(m_deleteButton, true);
    layoutButtons();
}

void DownloadingActionViewCtrl::send(int32_t type)
{
    if (m_delegate) {
        m_delegate->downloadingActionChangedWithType(type);
    }
}

void DownloadingActionViewCtrl::clickDelete()
{
    send(DownloadingActionDelete);
}

void DownloadingActionViewCtrl::clickPause()
{
    send(DownloadingActionPause);
}

void DownloadingActionViewCtrl::clickRetry()
{
    send(DownloadingActionRetry);
}

void DownloadingActionViewCtrl::clickResume()
{
    send(DownloadingActionResume);
}

void DownloadingActionViewCtrl::clickStop()
{
    send(DownloadingActionStop);
}
