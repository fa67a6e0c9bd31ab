// The Preferences window over a prepared settings domain, driven with real clicks.

#include "BasicModule/Preferences/PreferenceWndCtr.h"
#include "BasicModule/FormatSelector/FSTabIndicator.h"
#include "BasicModule/MessageBox/MGMessageBox.h"
#include "BasicModule/Preferences/AccountManager/AccountManager.h"
#include "BasicModule/Preferences/DefaultValueConfiger.h"
#include "BasicModule/Preferences/PreferencesConstants.h"
#include "DataModule/Converter/Controller/LoadSubtitle/SubtitleEncodings.h"
#include "DataModule/Download/Model/DownloadModelConstants.h"
#include "Foundation/CocoaControl/Control/MGCheckButton.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/Control/MGPullDownButton.h"
#include "Foundation/CocoaControl/ToolBar/QVToolBar.h"
#include "Foundation/CocoaControl/ToolBar/QVToolBarItem.h"
#include "Foundation/Common/CommonFunUI.h"

#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"

#include "support/ModalWait.h"

#include <QFile>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Opens real windows on the process-wide settings, emptied before and after so that tests don't
// see one another's values.
class Preferences : public ::testing::Test {
protected:
    void SetUp() override
    {
        UserDefaults::standard().removeAllStoredObjects();
        // Stored values are gone, but the registered defaults must be there, since no application
        // start has supplied them.
        UserDefaults::standard().registerDefaults(DefaultValueConfiger::defaultValues());
    }
    void TearDown() override { UserDefaults::standard().removeAllStoredObjects(); }

    std::unique_ptr<PreferenceWndCtr> open(bool allowDownload = true)
    {
        // The window gets a plain pointer to the fixture's account store, which outlives it
        // because tests hold the window in a local variable.
        auto window = std::make_unique<PreferenceWndCtr>([allowDownload] { return allowDownload; }, &accounts);
        window->setupViewDefault();
        window->showWindow();
        return window;
    }
    static void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }
    static void selectTab(PreferenceWndCtr& window, int tag)
    {
        QVToolBar* bar = window.toolBar();
        bar->grab(); // items know their frames once drawn
        // Clicks the middle of the item's drawn frame, so the tab changes through the toolbar's
        // own mouse handling and not by a direct call.
        const QRectF frame = bar->getItemWidgetFrame(bar->toolBarItemWithTag(tag));
        ASSERT_FALSE(frame.isEmpty());
        QTest::mouseClick(bar, Qt::LeftButton, {}, frame.center().toPoint());
    }

    QTemporaryDir folder;
    // The initializer uses folder, so folder must stay declared above it.
    AccountManager accounts{folder.filePath(QStringLiteral("accounts.json")), QStringLiteral("com.example.PrefsTest")};
};

} // namespace

TEST_F(Preferences, AnUntouchedOkStoresNothingNewAndPostsOnce)
{
    const int32_t encoding = SubtitleEncodings::defaultList().at(3).value;
    // Includes values the lists don't offer, such as 12 conversions or encoding 987654. Pressing
    // OK without touching anything must keep them and not write back whatever the control fell
    // back to.
    const struct {
        QString key;
        QVariant stored;
    } cases[] = {{KUDKeyConvertTaskNumber, 6},
                 {KUDKeyConvertTaskNumber, 12},
                 {KUDKeySubtitleDefaultEncoding, encoding},
                 {KUDKeySubtitleDefaultEncoding, 987654},
                 {KUDKeyGeneralCheckForUpdata, 9}};
    for (const auto& c : cases) {
        UserDefaults::standard().setObject(c.stored, c.key);
        auto window = open();
        int posted = 0;
        // The address of a local serves as a unique token for removing the observer.
        const void* owner = &posted;
        NotificationCenter::defaultCenter().addObserver(
            owner, kNotificationPreferencesUpdate, [&](const Notification& n) {
                ++posted;
                EXPECT_EQ(n.object, NotificationCenter::objectRef(window.get()));
            });
        click(window->okButton());
        // Removed before the loop body ends, because the callback refers to posted and window,
        // which are gone after it.
        NotificationCenter::defaultCenter().removeObserver(owner);
        EXPECT_EQ(UserDefaults::standard().objectForKey(c.key).toLongLong(), c.stored.toLongLong())
            << qPrintable(c.key);
        EXPECT_EQ(posted, 1);
        EXPECT_FALSE(window->window()->isVisible());
    }
}

TEST_F(Preferences, CancelAndClosingStoreNothingAndShowTheStoredValuesAgain)
{
    UserDefaults::standard().setBool(true, KUDKeyGeneralAlertSound);
    auto window = open();
    click(window->alertSoundBox());
    // Makes sure the click really changed the box. Otherwise the checks after Cancel would prove
    // nothing.
    ASSERT_EQ(window->alertSoundBox()->state(), 0);
    click(window->cancelButton());
    EXPECT_TRUE(UserDefaults::standard().boolForKey(KUDKeyGeneralAlertSound));
    // The window object lives on after it is hidden, so it has to load the stored values into its
    // controls again.
    EXPECT_EQ(window->alertSoundBox()->state(), 1);

    window->showWindow();
    click(window->alertSoundBox());
    // Closing the window directly must discard changes just as the Cancel button does.
    window->window()->close();
    EXPECT_TRUE(UserDefaults::standard().boolForKey(KUDKeyGeneralAlertSound));
    EXPECT_EQ(window->alertSoundBox()->state(), 1);
}

TEST_F(Preferences, WithoutDownloadsThreeTabsRemainAndOnlyTheConvertFolder)
{
    auto window = open(false);
    QStringList labels;
    for (const auto& item : window->toolBar()->allBarItem()) {
        labels << item->label();
    }
    EXPECT_EQ(labels, (QStringList{"General", "Convert", "Location"}));
    // A tag belongs to its tab and not to a position: Location keeps tag 4 although it is now
    // third, at index 2.
    selectTab(*window, 4);
    EXPECT_EQ(window->tabIndicator()->optionIndex(), 2u);
    EXPECT_FALSE(window->resetButton()->isVisible());
    EXPECT_TRUE(window->convertFolderRow()->isVisible());
    EXPECT_FALSE(window->downloadFolderRow()->isVisible());
}

TEST_F(Preferences, DownloadTabShowsWhatItCanAndOkStoresIt)
{
    UserDefaults& defaults = UserDefaults::standard();
    // Values the download tab can't show: a count of 0, an unlisted language code, and an audio
    // bitrate as the quality for the Video format.
    defaults.setInteger(0, kUDKeyMaxDownlingTaskCount);
    defaults.setObject(QStringLiteral("zh-hans"), kDefaultSubtitleLanguageCode);
    defaults.setObject(QStringLiteral("320Kbps"), KUDKeyDesiredVideoResolution);
    defaults.setObject(QStringLiteral("Video"), kUDKeyDesiredDownloadFormat);
    auto window = open();
    EXPECT_EQ(window->downloadCountPullDown()->title(), QStringLiteral("4"));
    EXPECT_EQ(window->subtitleLanguagePullDown()->title(), QStringLiteral("English"));
    EXPECT_EQ(window->qualityPullDown()->title(), QStringLiteral("720P"));
    // Unlike the unlisted conversion and encoding values in the untouched OK test, these are
    // replaced by what the tab shows.
    click(window->okButton());
    EXPECT_EQ(defaults.integerForKey(kUDKeyMaxDownlingTaskCount), 4);
    EXPECT_EQ(defaults.stringForKey(kDefaultSubtitleLanguageCode), QStringLiteral("en"));
    EXPECT_EQ(defaults.stringForKey(KUDKeyDesiredVideoResolution), QStringLiteral("720P"));
}

TEST_F(Preferences, ResetConvertSelectsTheCoreCountWhenTheListHasIt)
{
    // The list has 4 but not 12. With 12 cores the selection therefore stays at the stored 2, and
    // with 4 it moves to 4.
    const struct {
        int cores;
        QString shown;
    } cases[] = {{12, QStringLiteral("2")}, {4, QStringLiteral("4")}};
    for (const auto& c : cases) {
        UserDefaults::standard().setInteger(2, KUDKeyConvertTaskNumber);
        auto window = open();
        // Replaces the real core count, which would make the result depend on the machine. It has
        // to be set before Reset is clicked.
        window->setPhysicalCoreCount([&c] { return c.cores; });
        selectTab(*window, 1);
        ASSERT_TRUE(window->resetButton()->isVisible());
        click(window->resetButton());
        EXPECT_EQ(window->convertCountPullDown()->title(), c.shown) << c.cores;
        EXPECT_EQ(window->chapterMarkersBox()->state(), 1);
        // Reset changes the controls and leaves the stored number at 2, as OK hasn't been pressed.
        EXPECT_EQ(UserDefaults::standard().integerForKey(KUDKeyConvertTaskNumber), 2);
    }
}

TEST_F(Preferences, ResetWarningsIsStoredAtOnceAndSurvivesCancel)
{
    UserDefaults& defaults = UserDefaults::standard();
    // Both flags start in the state that silences a warning. They have opposite senses, so the
    // reset must turn one on and the other off.
    defaults.setBool(false, kUDKeyAlertWhenDeleteDownloading);
    defaults.setBool(true, kDoNotRemindDelete4Converted);
    auto window = open();
    click(window->resetWarningsButton());
    // Cancel drops edits made in the controls but can't undo this button, which writes to the
    // settings directly.
    click(window->cancelButton());
    EXPECT_TRUE(defaults.boolForKey(kUDKeyAlertWhenDeleteDownloading));
    EXPECT_TRUE(defaults.boolForKey(kUDKeyIsShowQuitWhenTaskRunning));
    EXPECT_FALSE(defaults.boolForKey(kDoNotRemindDelete4Converted));
}

TEST_F(Preferences, AnUnwritableFolderBringsTheWarningAndThenTheChooserAgain)
{
    QTemporaryDir choices;
    QString locked = choices.filePath(QStringLiteral("locked"));
    const QString open_ = choices.filePath(QStringLiteral("open"));
    ASSERT_TRUE(QDir().mkpath(locked) && QDir().mkpath(open_));
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // The superuser passes write checks whatever the permission bits say, so the locked folder
    // would be accepted there.
    if (::access(QFile::encodeName(locked).constData(), W_OK) == 0) {
        locked = QStringLiteral("/proc/1"); // refused even with the rights to write anywhere
    }
    ASSERT_NE(::access(QFile::encodeName(locked).constData(), W_OK), 0);
    auto window = open();
    // Handed out in order: the locked folder, the writable one, and then an empty string, which
    // means the chooser was cancelled.
    QStringList answers{locked, open_};
    int asked = 0;
    QStringList startedIn;
    window->setFolderChooser([&](QWidget*, const QString& folder) {
        ++asked;
        startedIn << folder;
        return answers.isEmpty() ? QString() : answers.takeFirst();
    });
    int warnings = 0;
    // Set up before the click, since the warning appears while the click is still being handled.
    ModalWait::whenShown<MGMessageBox>([&](MGMessageBox& box) {
        ++warnings;
        box.done(1);
    });
    selectTab(*window, 4);
    const QString before = window->convertFolderField()->text();
    ASSERT_FALSE(before.isEmpty());
    click(window->locationButton(5));
    // One click asks twice: the locked folder brings the warning, and closing that opens the
    // chooser again, which returns the writable folder.
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(window->convertFolderField()->text(), open_);
    // The field shows the new folder, but the setting keeps the old one because OK hasn't been
    // pressed.
    EXPECT_TRUE(CommonFunUI::dirForPreferencesKey(kUDKeyConvertedPath) != open_);
    // The chooser opens in the folder the row shows now: the stored one, then the one just chosen.
    EXPECT_EQ(startedIn.value(0), before);
    click(window->locationButton(5));
    // Index 2 is the third opening, from the second click. Indexes 0 and 1 both belong to the
    // first click.
    EXPECT_EQ(startedIn.value(2), open_);
    EXPECT_EQ(window->convertFolderField()->text(), open_); // cancelled: unchanged
}
