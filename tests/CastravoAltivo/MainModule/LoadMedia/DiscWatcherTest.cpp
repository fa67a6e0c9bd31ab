/*
 * Drives the disc watcher and the offer to load a disc with made-up drive events, so no real drive
 * is needed. A test calls the fake source, which hands the event straight to the handler the
 * watcher gave it; the watcher updates its list and calls its delegates. The offer object in turn
 * questions the main-window side, asks the user and passes the path on. The listeners write what
 * they hear into string lists, so both content and order can be compared. The watcher must exist
 * before the first event, since it supplies the handler.
 */
#include "Foundation/CocoaAdditions/ApplicationAppMainWindow.h"
#include "MainModule/LoadMedia/AutoLoadDVDCtr.h"
#include "MainModule/LoadMedia/LoadMediaConstants.h"
#include "MainModule/LoadMedia/UIDVDRomDetect.h"
#include "Platform/NotificationCenter.h"
#include "Questrel/QuestrelDisc.h"

#include "support/TestWait.h"

#include <QDialog>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

class FakeSource : public IDVDDriveEventSource {
public:
    std::function<void(const DVDDriveEvent&)> handler;
    void start(std::function<void(const DVDDriveEvent&)> h) override { handler = std::move(h); }

    void appear(const QString& id) { send(DVDDriveEvent::Kind::Appeared, id, DVDDriveEvent::MediaState::None); }
    // Sends the fuller event, with the mount path and the busy flag. The serial is made from the
    // id, so "sr0" has "serial-sr0" throughout and the watcher sees the same drive across its
    // events.
    void status(const QString& id, DVDDriveEvent::MediaState state, const QString& volume = {}, bool busy = false)
    {
        DVDDriveEvent event;
        event.kind = DVDDriveEvent::Kind::StatusChanged;
        event.deviceId = id;
        event.serial = QStringLiteral("serial-") + id;
        event.mediaState = state;
        event.volumePath = volume;
        event.busy = busy;
        handler(event);
    }
    void unplug(const QString& id) { send(DVDDriveEvent::Kind::Disappeared, id, DVDDriveEvent::MediaState::None); }

private:
    void send(DVDDriveEvent::Kind kind, const QString& id, DVDDriveEvent::MediaState state)
    {
        DVDDriveEvent event;
        event.kind = kind;
        event.deviceId = id;
        event.serial = QStringLiteral("serial-") + id;
        event.mediaState = state;
        handler(event);
    }
};

class Listener : public QObject, public UIDVDRomDetectDelegate {
public:
    QStringList calls;
    void dvdRomDetectorDidDetectNewDVD(const QString& path) override { calls << QStringLiteral("new ") + path; }
    void dvdRomDetectorDidDetectDVDQuit(const QString& path) override { calls << QStringLiteral("quit ") + path; }
};

class MainWindowSide : public AutoLoadDVDCtrDelegate {
public:
    bool convertShown = true;
    QStringList calls;
    // Answers with convertShown and records the question either way, so a test can tell a refused
    // offer from one that was not raised.
    bool shouldLoadDvd(int module) override
    {
        calls << QStringLiteral("should %1").arg(module);
        return convertShown;
    }
    void dvdAutoLoadDVDCtrAutoLoadDVDpath(const QString& path, int module) override
    {
        calls << QStringLiteral("load %1 %2").arg(path).arg(module);
    }
    void dvdAutoLoadDVDCtrDidDetectDVDQuit(const QString& path) override { calls << QStringLiteral("quit ") + path; }
};

using MS = DVDDriveEvent::MediaState;

} // namespace

TEST(UIDVDRomDetect, InsertEjectAndUnplug)
{
    // The watcher owns the source through the unique_ptr; the raw pointer is kept to send events
    // and is valid as long as the watcher lives.
    auto* source = new FakeSource;
    UIDVDRomDetect watcher{std::unique_ptr<IDVDDriveEventSource>(source)};
    Listener listener;
    watcher.setDelegate(&listener);
    QStringList outs;
    // The address of outs serves as the observer's key, so the same address must be given to
    // removeObserver() before the list goes out of scope.
    NotificationCenter::defaultCenter().addObserver(
        &outs, kDvdIsOutNotification, [&](const Notification& n) { outs << n.userInfo.value(kDVDPathKey).toString(); });

    source->appear(QStringLiteral("sr0"));
    source->status(QStringLiteral("sr0"), MS::InTransition);
    // Present before the disc is mounted: nothing yet; the mount brings it.
    source->status(QStringLiteral("sr0"), MS::Present);
    EXPECT_TRUE(watcher.getDVDList().isEmpty());
    source->status(QStringLiteral("sr0"), MS::Present, QStringLiteral("/media/u/FILM"));
    // The second identical report adds nothing: one path stays in the list and one "new" call is
    // recorded.
    source->status(QStringLiteral("sr0"), MS::Present, QStringLiteral("/media/u/FILM"));
    EXPECT_EQ(watcher.getDVDList(), QStringList{QStringLiteral("/media/u/FILM")});
    EXPECT_TRUE(IsDVDNeedTobeAuthorized(QStringLiteral("/media/u/FILM")));
    EXPECT_EQ(listener.calls, QStringList{QStringLiteral("new /media/u/FILM")});

    // A busy drive's change is ignored.
    source->status(QStringLiteral("sr0"), MS::None, {}, true);
    EXPECT_EQ(watcher.getDVDList().size(), 1);
    source->status(QStringLiteral("sr0"), MS::None);
    EXPECT_TRUE(watcher.getDVDList().isEmpty());
    EXPECT_EQ(outs, QStringList{QStringLiteral("/media/u/FILM")});
    EXPECT_FALSE(IsDVDNeedTobeAuthorized(QStringLiteral("/media/u/FILM")));
    EXPECT_EQ(listener.calls.last(), QStringLiteral("quit /media/u/FILM"));

    // Two drives in order of arrival; unplugging one with its disc in sends the quit, no "dvdIsOut".
    source->appear(QStringLiteral("sr1"));
    // sr1 delivers its disc before sr0 does, so B comes before A although sr0 was known first.
    source->status(QStringLiteral("sr1"), MS::Present, QStringLiteral("/media/u/B"));
    source->status(QStringLiteral("sr0"), MS::Present, QStringLiteral("/media/u/A"));
    EXPECT_EQ(watcher.getDVDList(), (QStringList{QStringLiteral("/media/u/B"), QStringLiteral("/media/u/A")}));
    source->unplug(QStringLiteral("sr1"));
    EXPECT_EQ(watcher.getDVDList(), QStringList{QStringLiteral("/media/u/A")});
    EXPECT_EQ(listener.calls.last(), QStringLiteral("quit /media/u/B"));
    EXPECT_EQ(outs.size(), 1);
    NotificationCenter::defaultCenter().removeObserver(&outs);

    // A delegate that is gone is not called.
    {
        // brief is destroyed without being taken off the watcher, so the watcher has to notice by
        // itself that it is gone.
        Listener brief;
        watcher.addDVDDelegate(&brief);
    }
    source->status(QStringLiteral("sr0"), MS::None);
    EXPECT_EQ(listener.calls.last(), QStringLiteral("quit /media/u/A"));
}

TEST(AutoLoadDVDCtr, OffersOneDiscAndNewDiscsWhenNothingModalIsUp)
{
    auto* source = new FakeSource;
    UIDVDRomDetect watcher{std::unique_ptr<IDVDDriveEventSource>(source)};
    QWidget main;
    main.show();
    ApplicationAppMainWindow::setDelegateMainWindow(&main);
    MainWindowSide side;
    QStringList asked;
    int answer = 1;
    auto offer = std::make_unique<AutoLoadDVDCtr>(&watcher);
    offer->setDelegate(&side);
    offer->setAsker([&](const QString& message) {
        asked << message;
        return answer;
    });

    // No disc: nothing.
    offer->autoLoadDVD();
    EXPECT_TRUE(asked.isEmpty());
    // One disc: asked once, OK hands the path over for module 2.
    source->status(QStringLiteral("sr0"), MS::Present, QStringLiteral("/media/u/HOLIDAY"));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], QStringLiteral("Do you want to load the following DVD?\r\n\r\nName: HOLIDAY"));
    EXPECT_EQ(side.calls.last(), QStringLiteral("load /media/u/HOLIDAY 2"));
    asked.clear();
    side.calls.clear();
    // An answer of 0 declines: the main-window side is still asked whether module 2 may load, but
    // no "load" entry follows.
    answer = 0;
    offer->autoLoadDVD();
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(side.calls, QStringList{QStringLiteral("should 2")});
    // Two discs: nothing.
    source->status(QStringLiteral("sr1"), MS::Present, QStringLiteral("/media/u/SECOND"));
    // The second disc's arrival may itself raise a question, so the list is emptied before the
    // explicit call is checked.
    asked.clear();
    offer->autoLoadDVD();
    EXPECT_TRUE(asked.isEmpty());

    // A disc arriving under a sheet is not offered, not even later.
    QDialog sheet(&main, Qt::Sheet);
    sheet.setWindowModality(Qt::WindowModal);
    sheet.show();
    source->status(QStringLiteral("sr2"), MS::Present, QStringLiteral("/media/u/THIRD"));
    sheet.hide();
    EXPECT_TRUE(asked.isEmpty());
    // Another page shown: no question.
    side.convertShown = false;
    // shouldLoadDvd() now returns false, which ends the offer before the asker is called.
    source->status(QStringLiteral("sr3"), MS::Present, QStringLiteral("/media/u/FOURTH"));
    EXPECT_TRUE(asked.isEmpty());
    // A leaving disc is passed on.
    source->status(QStringLiteral("sr3"), MS::None);
    EXPECT_EQ(side.calls.last(), QStringLiteral("quit /media/u/FOURTH"));

    // Gone, it is no longer the watcher's delegate.
    offer.reset();
    // The watcher outlives the offer here, so a delegate pointer left behind would dangle at the
    // next event.
    EXPECT_EQ(watcher.delegate(), nullptr);
    // The main window is registered globally but lives on this stack, so it is taken back before
    // it is destroyed.
    ApplicationAppMainWindow::setDelegateMainWindow(nullptr);
}
