// The after-tasks scheduler and the main window's hand-off, as the user sees them.

#include "AfterTasksPage.h"

#include "BasicModule/AddToTaskAnimationWnd/AddToTaskAnimationWnd.h"
#include "BasicModule/TimeScheduler/TimeSchedulerViewCtrl.h"
#include "BasicModule/TimeScheduler/TimingAlertWnd.h"
#include "DataModule/Download/Model/DownloadedItem.h"
#include "Foundation/CocoaAdditions/ApplicationAppMainWindow.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/View/MenuItemView.h"
#include "Foundation/CocoaControl/Window/CustomTitleBarWindow.h"
#include "Foundation/CocoaControl/Window/TipBubbleWindow.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "GalleryDrawing.h"
#include "MainModule/AppEntry/MainWindowCtrl+HandOff.h"
#include "MainModule/AppEntry/MainWindowCtrl.h"
#include "Platform/NotificationCenter.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QElapsedTimer>
#include <QPainter>

namespace {

// Brings the scheduler's windows and the main window into chosen states and grabs them as
// pictures. renderAfterTasksPage collects several grabs on one canvas and moves the count-downs on
// by calling their tick itself, so it does not wait for real seconds. renderHandOffPage does need
// time to pass: it posts the hand-off notification and calls runEventsFor, which keeps handling
// events until the given milliseconds are over, so the animation advances before the grab.
void runEventsFor(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

// Nothing but a page's view.
class PlainConvertPage : public IConvertPage {
public:
    // The widget is a member, so the pointer is good only as long as the page lives.
    QWidget* view() override { return &m_view; }

private:
    QWidget m_view;
};

} // namespace

bool renderAfterTasksPage(const QString& output)
{
    QImage page(900, 420, QImage::Format_ARGB32_Premultiplied);
    page.fill(QColor(0x22, 0x22, 0x24));
    QPainter painter(&page);

    QWidget main;
    main.resize(800, 500);
    main.show();
    // main is a local widget, so this registration is taken back before the function returns.
    // Otherwise a pointer to a destroyed window would remain.
    ApplicationAppMainWindow::setDelegateMainWindow(&main);
    TimeSchedulerViewCtrl& scheduler = TimeSchedulerViewCtrl::share();
    // Replaces the sink with one that drops its events, so the clicks made here are not recorded
    // as usage.
    scheduler.setUsageEventSink([](const QString&) {});
    MGHoverButton fallback;
    fallback.resize(20, 20);
    scheduler.setupTimeSchedulerUI(&fallback);
    // Modes count from 1 and menu rows from 0, hence the subtraction here and in the loop below.
    scheduler.menuItemClick(scheduler.menuRows().at(TimeSchedulerModeShutdown - 1));
    scheduler.showTimeScheduler(QPoint(200, 400));
    QApplication::processEvents();
    TipBubbleWindow* popover = scheduler.popoverWindow();
    galleryCaption(painter, {20, 24}, QStringLiteral("After-tasks pop-over, Shutdown chosen"));
    painter.drawImage(QPoint(20, 34), popover->grab().toImage());
    // The arrow points at the anchor: mark where it lies relative to the bubble.
    const QPointF tip = popover->arrowTip() - QPointF(popover->pos());
    painter.setPen(ThemeColor::color_F9745F().color());
    painter.drawEllipse(QPointF(20, 34) + tip + QPointF(0, scheduler.kPopoverDistance), 3, 3);
    scheduler.hiddenTimeSchedulerWindow();

    galleryCaption(painter, {20, 270}, QStringLiteral("Button: none, then modes 1-4"));
    painter.drawImage(QPoint(20, 284), paintedPicture(fallback));
    for (int32_t mode = TimeSchedulerModeDoNothing; mode <= TimeSchedulerModeQuit; ++mode) {
        scheduler.menuItemClick(scheduler.menuRows().at(mode - 1));
        // A fresh button for each mode, so nothing carries over from the look before.
        MGHoverButton button;
        button.resize(20, 20);
        scheduler.setupTimeSchedulerUI(&button);
        // Slot 0 at x = 20 holds the fallback button, so mode 1 lands at 56 and mode 4 at 164.
        painter.drawImage(QPoint(20 + mode * 36, 284), paintedPicture(button));
    }

    TimingAlertWnd alert;
    alert.countDownByCode(TimeSchedulerModeShutdown, 30, &main);
    // One call counts as one second, without waiting for a timer.
    alert.startCountingDown();
    QApplication::processEvents();
    galleryCaption(painter, {300, 24}, QStringLiteral("Count-down sheet after one second"));
    painter.drawImage(QPoint(300, 34), alert.window()->grab().toImage());
    alert.clickCancelButton();

    TimingAlertWnd quit;
    quit.countDownByCode(TimeSchedulerModeQuit, 30, &main);
    // Twenty ticks take the count from 30 to the 10 named in the caption.
    for (int i = 0; i < 20; ++i) {
        quit.startCountingDown();
    }
    QApplication::processEvents();
    galleryCaption(painter, {300, 194}, QStringLiteral("Quit count-down at 10"));
    painter.drawImage(QPoint(300, 204), quit.window()->grab().toImage());
    quit.clickCancelButton();
    ApplicationAppMainWindow::setDelegateMainWindow(nullptr);
    // Painting has to end before the page is saved.
    painter.end();
    return page.save(output);
}

bool renderHandOffPage(const QString& output)
{
    MainPageRegistry pages;
    pages.convert = [] { return std::make_unique<PlainConvertPage>(); };
    MainWindowCtrl main(std::move(pages), [] { return true; });
    // Parks the pointer in the screen corner, so the picture does not depend on where it was left.
    QCursor::setPos(0, 0);
    main.window()->show();
    main.gotoDownloadView();
    QApplication::processEvents();
    main.window()->repaint();
    QApplication::processEvents();
    // A row near the bottom left of the Download list sends its file to Convert; the start frame
    // comes in bottom-left coordinates.
    auto item = std::make_shared<DownloadedItem>();
    item->setFilePath(QStringLiteral("/home/user/Videos/Holiday clip.mp4"));
    // The hand-off is started by notification, with the clips as the object and the start frame as
    // a string in the user info. The frame's 120 counts upwards from the bottom edge.
    NotificationCenter::defaultCenter().postNotification(
        MainWindowHandOff::kAddToConverterNotification,
        QVariant::fromValue(MainWindowHandOff::DownloadedItemList{item}),
        {{MainWindowHandOff::kAminFrame, MainWindowHandOff::stringFromRect(QRectF(60, 120, 40, 40))}});
    // Half the animation's length puts the grab in the middle of the flight.
    runEventsFor(AddToTaskAnimationWnd::kDurationMs / 2);
    return main.window()->grab().toImage().save(output);
}
