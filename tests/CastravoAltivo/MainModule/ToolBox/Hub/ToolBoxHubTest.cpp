/*
 * These tests cover the tool page from the layout of its tiles to the opening of a tool. A request
 * reaches the hub as a notification, by a direct call or by a tile click; the hub then reports a
 * usage event and runs the opener registered for the tool, or shows an alert for a number without
 * one. Recorder supplies openers that log their calls and stay open briefly, so the tests can
 * check order, thread and whether the poster waited. Since these callbacks point back at the
 * Recorder, it has to be declared before the hub and outlive it.
 */
#include "MainModule/ToolBox/Hub/ToolBoxViewCtrl.h"

#include "Foundation/CocoaControl/View/BackgroundView.h"
#include "Foundation/ThemeKit/ThemeManager.h"
#include "Foundation/UIManager/UIManager.h"
#include "MainModule/ToolBox/Hub/ToolBoxLayout.h"
#include "MainModule/ToolBox/ToolBoxConstants.h"
#include "MainModule/ToolBox/ToolBoxItemView.h"
#include "Platform/Geometry.h"
#include "Platform/NotificationCenter.h"

#include "support/ModalWait.h"
#include "support/TestWait.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

namespace {

// Openers that record their calls; each "window" stays open for a short modal run.
struct Recorder {
    struct Call {
        uint64_t tool;
        QObject* requester;
        // Number of usage events already logged when the opener starts; 1 on the first call means
        // that the event came before the window.
        int eventsBefore;
        bool onGuiThread;
    };
    QList<Call> calls;
    QStringList events;
    // Atomic because a worker thread reads openerDone while the opener runs on the GUI thread.
    std::atomic<bool> openerRunning{false};
    std::atomic<bool> openerDone{false};

    ToolBoxViewCtrl::ToolOpener opener(uint64_t tool)
    {
        return [this, tool](const QVariantMap&, QObject* requester) {
            openerRunning = true;
            calls.append({tool, requester, int(events.size()), QThread::currentThread() == qApp->thread()});
            // A nested event loop stands in for a modal window: the opener does not return for 30
            // ms, though events are still handled. A caller that does not wait would be seen to
            // return before openerDone is set.
            QEventLoop run;
            QTimer::singleShot(30, &run, &QEventLoop::quit);
            run.exec();
            openerRunning = false;
            openerDone = true;
        };
    }

    std::unique_ptr<ToolBoxViewCtrl> hub(bool riskOn = false)
    {
        // Theme and configuration are set before the page controller is created, so that each hub
        // starts from the same state whatever an earlier test left.
        ThemeManager::share().setTheme(ThemeManager::darkTheme());
        UIManager::reloadConfigs();
        ToolBoxViewCtrl::ToolOpeners openers;
        // Only these three tools get an opener. The image converter has none, which a later test
        // relies on.
        for (uint64_t tool : {ToolBoxToolFixMetadata, ToolBoxToolVideoCompress, ToolBoxToolVRConverter}) {
            openers[tool] = opener(tool);
        }
        auto made = std::make_unique<ToolBoxViewCtrl>(openers, [riskOn] { return riskOn; });
        // Events are stored as category/action in a single string, in the order in which they
        // arrive.
        made->setUsageEvent(
            [this](const QString& category, const QString& action) { events << category + QLatin1Char('/') + action; });
        return made;
    }
};

Notification request(const QVariant& type, const QVariant& object = {}, bool sync = false)
{
    QVariantMap info{{kToolBoxItemTypeKey, type}};
    // The sync key is added only when wanted, so the default request has no such key rather than
    // one set to false.
    if (sync) {
        info.insert(kToolBoxSyncKey, true);
    }
    return {kToolBoxSwitchViewNotification, object, info};
}

// The tiles' frames in the panel, bottom-left numbers, by tool.
std::map<uint64_t, QRectF> shownFrames(ToolBoxViewCtrl& hub)
{
    std::map<uint64_t, QRectF> frames;
    for (uint64_t tool = 0; tool < 10; ++tool) {
        // Some numbers have no tile and give null. isHidden() is used because it also works while
        // the page itself is not on screen.
        ToolBoxItemView* item = hub.toolboxItem(tool);
        if (item && !item->isHidden()) {
            // Qt counts y downwards from the top. After the flip a smaller y means a lower row.
            frames[tool] = Geometry::flipped(QRectF(item->geometry()), hub.tilePanel()->height());
        }
    }
    return frames;
}

} // namespace

TEST(ToolBoxLayout, VisibleTilesFillFreedSlotsPerGroupAndStayCentred)
{
    // The page as the application lays it out, with the switch off and on.
    const struct {
        bool riskOn;
        std::set<uint64_t> visible;
    } rows[] = {{false, {0, 1, 3, 4, 5}}, {true, {0, 1, 4, 5}}};
    // Filled by the first row, with the switch off, and compared in the second, so the order of
    // the rows matters.
    std::map<uint64_t, QRectF> offFrames;
    for (const auto& row : rows) {
        Recorder recorder;
        auto hub = recorder.hub(row.riskOn);
        hub->view();
        const auto frames = shownFrames(*hub);
        std::set<uint64_t> visible;
        QRectF box;
        for (const auto& [tool, frame] : frames) {
            visible.insert(tool);
            box = box.isNull() ? frame : box.united(frame);
        }
        EXPECT_EQ(visible, row.visible) << row.riskOn;
        const QRectF panel(hub->tilePanel()->rect());
        // Widget positions are whole pixels, so the centre may be off by up to one.
        EXPECT_NEAR(box.center().x(), panel.center().x(), 1) << row.riskOn;
        EXPECT_NEAR(box.center().y(), panel.center().y(), 1) << row.riskOn;
        if (!row.riskOn) {
            offFrames = frames;
            // Tile 3 keeps its own slot: the slot tile 2 leaves is its group's only.
            EXPECT_LT(frames.at(3).y(), frames.at(0).y());
            EXPECT_EQ(frames.at(3).x(), frames.at(0).x());
            continue;
        }
        // With the switch on 4 takes 3's slot and 5 takes 4's, as seen from tile 0.
        const auto relative = [](const std::map<uint64_t, QRectF>& all, uint64_t tool) {
            return all.at(tool).topLeft() - all.at(0).topLeft();
        };
        // Offsets from tile 0 are compared because centring may shift the whole block differently
        // in the two states.
        EXPECT_EQ(relative(frames, 4), relative(offFrames, 3));
        EXPECT_EQ(relative(frames, 5), relative(offFrames, 4));
        EXPECT_EQ(relative(frames, 1), relative(offFrames, 1));
    }
}

// Checks the layout rule on plain rectangles, without widgets. Visible tiles close the gaps within
// their own group, then one common shift centres the box around them.
TEST(ToolBoxLayout, PureRuleOverSlots)
{
    const QRectF bounds(0, 0, 400, 300);
    const auto slot = [](int column, int row) { return QRectF(10 + column * 110, 200 - row * 100, 100, 80); };
    // Groups compacted apart: 0 hidden, so 1 moves left; 2 hidden leaves a slot 3 never takes.
    QList<ToolBoxLayout::Tile> tiles{{0, slot(0, 0), true},  {1, slot(1, 0), false}, {2, slot(2, 0), true},
                                     {3, slot(0, 1), false}, {4, slot(1, 1), true},  {5, slot(2, 1), false}};
    ToolBoxLayout::Result placed = ToolBoxLayout::layout(bounds, tiles);
    // The visible tiles land on slots at (10, 200), (10, 100) and (120, 100). Their box runs from
    // 10 to 220 and from 100 to 280, with its centre at (115, 190). The centre of the bounds is
    // (200, 150), so the shift is (85, -40).
    const QPointF shift = placed.shift;
    EXPECT_EQ(placed.frames[1], slot(0, 0).translated(shift));
    EXPECT_EQ(placed.frames[3], slot(0, 1).translated(shift));
    // Tile 4 is hidden, so 5 takes its slot at (120, 100), which the shift brings to (205, 60).
    EXPECT_EQ(placed.frames[5], slot(1, 1).translated(shift));
    // Tile 0 ends up with the same frame as tile 1, as it keeps its slot while the visible tile
    // moves into it.
    EXPECT_EQ(placed.frames[0], slot(0, 0).translated(shift)); // hidden tiles only shift
    QRectF box = placed.frames[1].united(placed.frames[3]).united(placed.frames[5]);
    EXPECT_EQ(box.center(), bounds.center());

    // No visible tile: nothing moves; no tile at all: no shift either.
    for (auto& tile : tiles) {
        tile.hidden = true;
    }
    placed = ToolBoxLayout::layout(bounds, tiles);
    EXPECT_EQ(placed.shift, QPointF(0, 0));
    EXPECT_EQ(placed.frames[3], slot(0, 1));
    EXPECT_EQ(ToolBoxLayout::layout(bounds, {}).shift, QPointF(0, 0));
}

TEST(ToolBoxHub, SetupCentresThePanelAndTheTilesCarryTheirTexts)
{
    Recorder recorder;
    auto hub = recorder.hub();
    EXPECT_FALSE(hub->isRecording()); // before the page was ever shown
    QWidget* page = hub->view();
    // The page gets its size before setup(), since the panel's expected place is worked out from
    // 1000 x 600.
    page->resize(1000, 600);
    hub->setup();
    const QRect panel = hub->tilePanel()->geometry();
    EXPECT_EQ(panel.x(), (1000 - panel.width()) / 2);
    EXPECT_EQ(panel.y(), (600 - panel.height()) / 2);
    EXPECT_EQ(hub->mediaToolsLabel()->text(), QStringLiteral("Media Tools"));
    EXPECT_EQ(hub->otherToolsLabel()->text(), QStringLiteral("Assistant Tools"));
    EXPECT_EQ(hub->toolboxItem(5)->title().string(), QStringLiteral("VR Converter"));
    EXPECT_EQ(hub->toolboxItem(4)->subTitle().string(), QStringLiteral("Compress video without lose of quality."));
    EXPECT_FALSE(hub->toolboxItem(4)->favicon().isNull());
    EXPECT_FALSE(hub->isRecording());
    EXPECT_EQ(ToolBoxViewCtrl::subTitleFontSize(QStringLiteral("fr")), 10);
    EXPECT_EQ(ToolBoxViewCtrl::subTitleFontSize(QStringLiteral("es")), 10);
    EXPECT_EQ(ToolBoxViewCtrl::subTitleFontSize(QStringLiteral("de")), 11);
}

TEST(ToolBoxHub, NumbersWithoutAToolAlertAndTenDoesNothing)
{
    Recorder recorder;
    auto hub = recorder.hub();
    int alerts = 0;
    // Arms a watcher that answers the next alert. It has to be armed before the request, because
    // the alert is counted as soon as the handler returns and so must be answered while the
    // handler is still running.
    const auto answerAlert = [&alerts] {
        ModalWait::whenShown<QMessageBox>(
            [&alerts](QMessageBox& box) {
                ++alerts;
                EXPECT_EQ(box.windowTitle(), QStringLiteral("Reminder"));
                EXPECT_EQ(box.text(), QStringLiteral("Soon to come, please wait..."));
                ASSERT_EQ(box.buttons().size(), 1);
                EXPECT_EQ(box.buttons().first()->text(), QStringLiteral("OK"));
                box.buttons().first()->click();
            },
            3000);
    };
    // Seven numbers without a tool, below, between and above the known ones. 4000000000 does not
    // fit a signed 32-bit integer, so it also checks large values.
    for (const QVariant& type : {QVariant(2), QVariant(6), QVariant(7), QVariant(8), QVariant(9), QVariant(11),
                                 QVariant(qulonglong(4000000000ULL))}) {
        const int before = alerts;
        answerAlert();
        hub->toolItemNofityHandle(request(type));
        EXPECT_EQ(alerts, before + 1) << type.toULongLong();
    }
    // 10, a request without a number, and tool 3 without a requester: no alert, no window, no event.
    ModalWait::whenShown<QMessageBox>(
        [&alerts](QMessageBox& box) {
            ++alerts;
            box.buttons().first()->click();
        },
        300);
    hub->toolItemNofityHandle(request(10));
    hub->toolItemNofityHandle(Notification{kToolBoxSwitchViewNotification, {}, {}});
    hub->toolItemNofityHandle(request(3));
    // The condition is never true, so this just lets events run for 400 ms. That outlasts the 300
    // ms watcher and gives an opening that was wrongly queued time to show up.
    TestWait::until([] { return false; }, 400);
    // Still the seven from the loop above; the three silent requests added none.
    EXPECT_EQ(alerts, 7);
    EXPECT_TRUE(recorder.calls.isEmpty());
    EXPECT_TRUE(recorder.events.isEmpty());
}

// Covers three ways of posting: sync on the GUI thread, no sync, and sync from a worker thread.
// The calls list grows by one each time, so its size tells how far the hub has got.
TEST(ToolBoxHub, SyncRequestsWaitForTheToolAndOthersOpenOnTheNextPass)
{
    Recorder recorder;
    auto hub = recorder.hub();
    QObject requester;
    // "sync" on the GUI thread: the post returns once the tool has closed.
    NotificationCenter::defaultCenter().postNotification(kToolBoxSwitchViewNotification,
                                                         QVariant::fromValue<QObject*>(&requester),
                                                         {{kToolBoxItemTypeKey, 3}, {kToolBoxSyncKey, true}});
    ASSERT_EQ(recorder.calls.size(), 1);
    EXPECT_TRUE(recorder.openerDone);
    EXPECT_EQ(recorder.calls[0].requester, &requester);
    EXPECT_EQ(recorder.calls[0].eventsBefore, 1); // the usage event goes first
    EXPECT_EQ(recorder.events, QStringList{QStringLiteral("Toolbox/Toolbox_FixVideoMetadata")});

    // Without "sync": queued.
    NotificationCenter::defaultCenter().postNotification(
        kToolBoxSwitchViewNotification, QVariant::fromValue<QObject*>(&requester), {{kToolBoxItemTypeKey, 3}});
    // The post has returned but no event has been handled yet, so the second call cannot have been
    // made.
    EXPECT_EQ(recorder.calls.size(), 1);
    ASSERT_TRUE(TestWait::until([&] { return recorder.calls.size() == 2; }, 3000));

    // From a worker with "sync": the poster blocks until the tool has closed on the GUI thread.
    recorder.openerDone = false;
    // Written by the poster thread and read by the test, hence atomic. openerDone was reset just
    // before, or the value left by the earlier openings would pass for this one.
    std::atomic<bool> returned{false};
    std::atomic<bool> doneWhenReturned{false};
    std::thread poster([&] {
        NotificationCenter::defaultCenter().postNotification(kToolBoxSwitchViewNotification, {},
                                                             {{kToolBoxItemTypeKey, 5}, {kToolBoxSyncKey, true}});
        // Taken right after the post returns: true only if the opener had already finished by
        // then.
        doneWhenReturned = recorder.openerDone.load();
        returned = true;
    });
    // The GUI thread has to keep handling events here, since the opener runs on it. Joining at
    // once would deadlock, with the poster waiting for the GUI thread and the GUI thread for the
    // poster.
    EXPECT_TRUE(TestWait::until([&] { return returned.load(); }, 5000));
    poster.join();
    ASSERT_EQ(recorder.calls.size(), 3);
    EXPECT_TRUE(doneWhenReturned);
    // Tool 5 opens although the post named no requester, unlike tool 3 in the test above.
    EXPECT_TRUE(recorder.calls[2].onGuiThread);
    EXPECT_EQ(recorder.events.last(), QStringLiteral("Toolbox/Toolbox_VR Converter"));
}

TEST(ToolBoxHub, ATileClickPassesTheHubAndAnEmptyEntryOnlyLogs)
{
    Recorder recorder;
    auto hub = recorder.hub();
    QWidget* page = hub->view();
    page->resize(1000, 600);
    hub->setup();
    page->show();
    QApplication::processEvents();
    ToolBoxItemView* compress = hub->toolboxItem(ToolBoxToolVideoCompress);
    QTest::mouseClick(compress, Qt::LeftButton, {}, compress->rect().center());
    // The call is there as soon as the click returns: a tile click is not queued like a
    // notification without sync.
    ASSERT_EQ(recorder.calls.size(), 1);
    EXPECT_EQ(recorder.calls[0].tool, uint64_t(ToolBoxToolVideoCompress));
    // For a click the hub names itself as the requester, not the tile.
    EXPECT_EQ(recorder.calls[0].requester, hub.get());
    EXPECT_EQ(recorder.events, QStringList{QStringLiteral("Toolbox/Toolbox_Compress")});

    // The image converter has no opener yet: its event, then nothing.
    ToolBoxItemView* images = hub->toolboxItem(ToolBoxToolImageConverter);
    QTest::mouseClick(images, Qt::LeftButton, {}, images->rect().center());
    EXPECT_EQ(recorder.calls.size(), 1);
    EXPECT_EQ(recorder.events.last(), QStringLiteral("Toolbox/Toolbox_Image Converter"));
}
