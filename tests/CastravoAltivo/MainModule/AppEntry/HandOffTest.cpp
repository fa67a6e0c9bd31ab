/*
 * Checks what happens when a notification asks the main window to pass downloaded items to the
 * Convert or Transfer page. The notification's object is a DownloadedItemList, and its info may
 * hold a start rectangle as text. The controller flies a disc from that rectangle to the tab's
 * toolbar icon and hands the paths or items to the page; the tests read the flight from
 * addToTaskAnimationWnd() and the hand-over from the fake pages. Flight targets come from toolbar
 * icon frames, so SetUp has to show and paint the window before a test posts anything.
 */
#include "BasicModule/AddToTaskAnimationWnd/AddToTaskAnimationWnd.h"
#include "DataModule/Download/Model/DownloadedItem.h"
#include "Foundation/CocoaControl/ToolBar/QVToolBar.h"
#include "Foundation/CocoaControl/ToolBar/QVToolBarItem.h"
#include "Foundation/CocoaControl/Window/CustomTitleBarWindow.h"
#include "Foundation/ThemeKit/ThemeManager.h"
#include "Foundation/UIManager/UIManager.h"
#include "MainModule/AppEntry/MainWindowCtrl+HandOff.h"
#include "MainModule/AppEntry/MainWindowCtrl.h"
#include "Platform/NotificationCenter.h"

#include "FakePages.h"
#include "support/TestWait.h"

#include <QApplication>
#include <QThread>

#include <gtest/gtest.h>

using namespace MainWindowHandOff;

namespace {

class HandOffTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ThemeManager::share().setTheme(ThemeManager::darkTheme());
        UIManager::reloadConfigs();
        ctrl = std::make_unique<MainWindowCtrl>(pages.registry(), [] { return true; });
        ctrl->window()->show();
        // Lets the show and layout events run first, so the bar is painted at its final size and
        // the frames it learns are the ones in use.
        QApplication::processEvents();
        ctrl->toolBar()->repaint(); // the bar learns its item frames when it paints
        QApplication::processEvents();
    }

    static DownloadedItemList items(const QStringList& paths)
    {
        DownloadedItemList list;
        for (const QString& path : paths) {
            auto item = std::make_shared<DownloadedItem>();
            item->setFilePath(path);
            list.append(item);
        }
        return list;
    }

    // Where a fly-in towards `tag` ends: the middle of the tab's icon, 32 points lower.
    QPointF tabTarget(int64_t tag) const
    {
        const QVToolBarItem* item = ctrl->toolBar()->toolBarItemWithTag(tag);
        const QRectF icon = item->icoFrame();
        // The icon frame is relative to the toolbar, so its corner is mapped to the window.
        // toPoint() rounds the corner to whole points while the size keeps its fractions, and the
        // test compares the resulting centre exactly.
        return QRectF(QPointF(ctrl->toolBar()->mapTo(ctrl->window(), icon.topLeft().toPoint())), icon.size())
            .translated(0, MainWindowCtrl::kFlyInTargetDrop)
            .center();
    }

    FakePages pages;
    std::unique_ptr<MainWindowCtrl> ctrl;
};

} // namespace

TEST(HandOffFrame, ParsesTheRectangleTextOrGivesZero)
{
    EXPECT_EQ(rectFromString(QStringLiteral("{{10, 20}, {30, 40}}")), QRectF(10, 20, 30, 40));
    // Spaces around and between the parts, negative numbers and decimals are all accepted.
    EXPECT_EQ(rectFromString(QStringLiteral(" {{-1.5,2},{3 , 4.25}} ")), QRectF(-1.5, 2, 3, 4.25));
    EXPECT_EQ(rectFromString(stringFromRect(QRectF(1, 2, 3, 4))), QRectF(1, 2, 3, 4));
    // In turn: no text, a missing height, missing inner braces, a letter for a number, and
    // trailing text. The whole text has to fit the pattern; a valid beginning is not enough.
    for (const char* bad : {"", "{{1, 2}, {3}}", "{1, 2, 3, 4}", "{{a, 2}, {3, 4}}", "{{1, 2}, {3, 4}} x"}) {
        EXPECT_TRUE(rectFromString(QLatin1String(bad)).isNull()) << bad;
    }
}

TEST_F(HandOffTest, ConverterItemsWhileDownloadIsShownFlyToConvertAndWait)
{
    // Another page has to be in front, so that the test can show that the hand-over leaves the
    // current page alone.
    ctrl->gotoDownloadView();
    QWidget* downloadView = ctrl->currentPageView();
    ASSERT_EQ(downloadView, pages.download->view());
    // Bottom-left numbers: 100 from the left, 50 up from the window's bottom.
    const QVariantMap info{{kAminFrame, QStringLiteral("{{100, 50}, {20, 20}}")}};
    NotificationCenter::defaultCenter().postNotification(
        kAddToConverterNotification, QVariant::fromValue(items({QStringLiteral("/a.mp4"), QStringLiteral("/b.mkv")})),
        info);

    EXPECT_EQ(ctrl->currentPageView(), downloadView);
    ASSERT_NE(pages.convert, nullptr);
    // One call carries both paths, in the order of the items.
    EXPECT_EQ(pages.convert->queuedPaths, QList<QStringList>{(QStringList{"/a.mp4", "/b.mkv"})});
    ASSERT_NE(ctrl->addToTaskAnimationWnd(), nullptr);
    const QList<QLineF> flights = ctrl->addToTaskAnimationWnd()->flightPaths();
    ASSERT_EQ(flights.size(), 1);
    // The frame's centre is 100 + 10 = 110 from the left and 50 + 10 = 60 above the bottom. Window
    // coordinates count down from the top, so y is the height minus 60: 540 in a window 600 high.
    EXPECT_EQ(flights[0].p1(), QPointF(110, ctrl->window()->height() - 60));
    EXPECT_EQ(flights[0].p2(), tabTarget(MainWindowCtrl::TagConvert));

    // An empty list is handed on as such.
    NotificationCenter::defaultCenter().postNotification(kAddToConverterNotification,
                                                         QVariant::fromValue(DownloadedItemList{}));
    EXPECT_EQ(pages.convert->queuedPaths.size(), 2);
    EXPECT_TRUE(pages.convert->queuedPaths.last().isEmpty());
}

// The object's type decides. A string or an invalid QVariant is not an item list, so the disc
// flies but the page is not called, whereas an empty list does reach the page.
TEST_F(HandOffTest, NonArrayObjectsFlyButHandNothingOn)
{
    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.postNotification(kAddToConverterNotification, QStringLiteral("/a.mp4"));
    center.postNotification(kAddToTransferNotification, QVariant());
    ASSERT_NE(ctrl->addToTaskAnimationWnd(), nullptr);
    EXPECT_EQ(ctrl->addToTaskAnimationWnd()->flightCount(), 2);
    ASSERT_NE(pages.convert, nullptr);
    // The fake stores even empty lists, so an empty queuedPaths means that no call was made.
    EXPECT_TRUE(pages.convert->queuedPaths.isEmpty());
    ASSERT_NE(pages.transfer, nullptr); // made, not shown
    EXPECT_EQ(pages.transfer->handed, 0);
    EXPECT_NE(ctrl->currentPageView(), pages.transfer->view());

    center.postNotification(kAddToTransferNotification, QVariant::fromValue(items({QStringLiteral("/c.mp4")})));
    EXPECT_EQ(pages.transfer->handed, 1);
}

TEST_F(HandOffTest, WithoutAStartFrameTheDiscStartsInTheMiddle)
{
    // Three infos lead to the same fallback: no frame, a frame without size, and a text that
    // cannot be parsed.
    for (const QVariantMap& info : {QVariantMap{}, QVariantMap{{kAminFrame, QStringLiteral("{{0, 0}, {0, 0}}")}},
                                    QVariantMap{{kAminFrame, QStringLiteral("garbage")}}}) {
        NotificationCenter::defaultCenter().postNotification(kAddToConverterNotification,
                                                             QVariant::fromValue(DownloadedItemList{}), info);
    }
    const QList<QLineF> flights = ctrl->addToTaskAnimationWnd()->flightPaths();
    ASSERT_EQ(flights.size(), 3);
    const QWidget* window = ctrl->window();
    // The expected start is 20 points right of and below the exact centre: (420, 320) for a window
    // of 800 by 600.
    const QPointF middle(window->width() / 2.0 + 20, window->height() / 2.0 + 20);
    for (const QLineF& flight : flights) {
        EXPECT_EQ(flight.p1(), middle);
    }
}

TEST_F(HandOffTest, APostFromAWorkerIsHandledOnTheGuiThread)
{
    // The page records the thread it was called on.
    QThread* calledOn = nullptr;
    // Overrides the one method under test and still calls the base, so the paths are recorded as
    // usual.
    struct ThreadConvertPage : FakeConvertPage {
        QThread** thread = nullptr;
        void addFilesFromOtherModel(const QStringList& paths) override
        {
            *thread = QThread::currentThread();
            FakeConvertPage::addFilesFromOtherModel(paths);
        }
    };
    MainPageRegistry registry;
    registry.convert = [&calledOn] {
        auto page = std::make_unique<ThreadConvertPage>();
        page->thread = &calledOn;
        return page;
    };
    // Assignment alone would destroy the old controller after the new one is built, and for that
    // time both would exist.
    ctrl.reset();
    ctrl = std::make_unique<MainWindowCtrl>(std::move(registry), [] { return true; });
    // QThread::create() leaves ownership with the caller, and a QThread must not be destroyed
    // while it runs, so the wait below has to succeed first.
    std::unique_ptr<QThread> worker(QThread::create([] {
        NotificationCenter::defaultCenter().postNotification(
            kAddToConverterNotification, QVariant::fromValue(DownloadedItemList{std::make_shared<DownloadedItem>()}));
    }));
    worker->start();
    // The GUI thread blocks here without running events. That the worker still finishes shows that
    // posting does not wait for the GUI thread to handle the notification.
    ASSERT_TRUE(worker->wait(30000));
    // The page is called once the GUI thread runs events again, so the result has to be waited
    // for.
    ASSERT_TRUE(TestWait::until([&] { return calledOn != nullptr; }));
    EXPECT_EQ(calledOn, QApplication::instance()->thread());
    EXPECT_EQ(ctrl->addToTaskAnimationWnd()->flightCount(), 1);
}
