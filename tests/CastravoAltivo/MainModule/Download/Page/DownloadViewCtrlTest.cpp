/*
 * Drives the download page through its buttons, the clipboard and notifications, and checks what
 * reaches the downloading list. The fixture replaces the list's dispatcher factory and options
 * dialog for the suite, then gives each test a visible page with a clock the test sets by hand.
 * Calls that open a modal dialog block, so the reply is registered beforehand, or NoModal stands
 * guard where no dialog may appear. Settings, clipboard and the store of finished downloads
 * outlive a page, so SetUp resets the first two and the tests that fill the store empty it.
 */
#include "MainModule/Download/DownloadViewCtrl.h"
#include "BasicModule/FormatSelector/FormatItem+FormatSelector.h"
#include "BasicModule/FormatSelector/FormatSelector.h"
#include "BasicModule/MessageBox/MGMessageBox.h"
#include "BasicModule/Preferences/PreferencesConstants.h"
#include "DataModule/Download/Model/DataBaseManager.h"
#include "DataModule/Download/Model/DownloadNode.h"
#include "DataModule/Download/Model/DownloadedItem.h"
#include "Drayfen/Drayfen.h"
#include "Drayfen/DrayfenConstants.h"
#include "Drayfen/QVMediaDownloadTask.h"
#include "Drayfen/QVMediaDownloadTaskDispatcher.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/Control/MGPopupButton.h"
#include "Foundation/CocoaControl/View/BackgroundView.h"
#include "Foundation/CocoaControl/Window/ModalRunDialog.h"
#include "Foundation/Common/GolobFun.h"
#include "MainModule/Download/BatchURLWndCtrl.h"
#include "MainModule/Download/Downloaded/DownloadedViewCtrl.h"
#include "MainModule/Download/Downloading/DownloadingConstants.h"
#include "MainModule/Download/Downloading/DownloadingViewCtr.h"
#include "MainModule/Download/OneModeConvertSetting.h"
#include "MainModule/ToolBox/NSWindowEx.h"
#include "Menvoy/CMMenu.h"
#include "Platform/AppPaths.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "Questrel/EncodeParamSerializer.h"
#include "Velmora/EncFormatMgr.h"
#include "Velmora/FormatItem.h"

#include "support/ModalWait.h"
#include "support/TestHome.h"
#include "support/TestWait.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace DrayfenConstants;

namespace {

constexpr int32_t kMKVFormatId = 65;
// The video site of the build's Info.plist: its single links get the options dialog.
const QString kVideoSiteLink = QStringLiteral("https://www.youtube.com/watch?v=single");

void click(QAbstractButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

// What the page handed to the downloading list: each request with its contents, and each options
// dialog the list was asked to run. The engine is real; its tool is missing, so nothing is
// fetched and the tasks stay in the list.
struct Recorder {
    QStringList optionsAskedFor;
};

// The dialog runner is installed once for the suite and outlives the single tests, so it reaches
// the current recorder through this pointer. Between tests it is null and a call records nothing.
Recorder* g_recorder = nullptr;

class DownloadPage : public ::testing::Test {
protected:
    // Runs before the first SetUp, because the page made there creates a downloading list that
    // needs the factory. The paths point to no tool, so tasks are created but cannot fetch.
    static void SetUpTestSuite()
    {
        DownloadingViewCtr::setDispatcherFactory([](const QVariantMap&) {
            return Drayfen().createMediaDownloadTaskDispatcherWithPreference(
                {{kPrefNimbrel, QStringLiteral("/nonexistent/download-tool")},
                 {kPrefFFmpeg, QStringLiteral("/nonexistent/ffmpeg")}});
        });
        DownloadingViewCtr::setOptionsDialogRunner(
            [](QVMediaDownloadTaskDispatcher&, const QString& url, const QString&, DownloadingViewCtr::TaskPtr*) {
                if (g_recorder) {
                    g_recorder->optionsAskedFor << url;
                }
                // Code 0 with the task pointer left untouched is the answer of a closed dialog,
                // and the list adds no task for it.
                DownloadingDialogAnswer closed;
                closed.code = 0;
                return closed;
            });
    }
    static void TearDownTestSuite()
    {
        DownloadingViewCtr::setDispatcherFactory({});
        DownloadingViewCtr::setOptionsDialogRunner({});
    }

    void SetUp() override
    {
        g_recorder = &recorder;
        UserDefaults& defaults = UserDefaults::standard();
        // These come before the page is made, because a new page reads stored settings at
        // construction; the one-click test relies on that with its second page.
        defaults.setBool(false, kUDKeyAutoDownloadSpeedup);
        defaults.setBool(false, kDownAndConvertOneModeKey);
        defaults.setObject(QVariant(), OneModeConvertSetting::kSettingKey);
        page = std::make_unique<DownloadViewCtrl>();
        // The page asks this lambda for the time, so a test moves the clock by assigning `now`
        // instead of sleeping.
        page->setClock([this] { return now; });
        page->view()->resize(1000, 650);
        page->view()->show();
        QGuiApplication::clipboard()->clear();
    }

    void TearDown() override
    {
        // The engine's stored tasks go with the test.
        if (list()) {
            // The dispatcher is reached through the page, so the tasks have to go before the page
            // does. A test that has already reset its page is skipped here and must remove its
            // tasks itself.
            list()->mediaDownloadDispatcher()->removeTasks();
        }
        page.reset();
        g_recorder = nullptr;
    }

    DownloadingViewCtr* list() const { return page ? page->downloadingViewCtr() : nullptr; }

    QStringList taskUrls() const
    {
        QStringList urls;
        for (const auto& node : list()->downloadTaskNodeArray()) {
            urls << node->mediaDownloadTask()->pageUrl();
        }
        return urls;
    }

    // Answers for the first task with this link, or -1 when there is none. -1 has every bit set
    // and would pass any mask, so the caller checks the list with taskUrls as well.
    int32_t contentsOf(const QString& url) const
    {
        for (const auto& node : list()->downloadTaskNodeArray()) {
            if (node->mediaDownloadTask()->pageUrl() == url) {
                return node->mediaDownloadTask()->downloadContent();
            }
        }
        return -1;
    }

    // Presses Paste URL's main part with `text` on the clipboard at `time`.
    void paste(const QString& text, uint64_t time)
    {
        QGuiApplication::clipboard()->setText(text);
        // The page reads the clock during the click, so the time has to be set before it. The
        // fixed point near the left edge stays within the button's main part.
        now = time;
        QTest::mouseClick(page->psateUrlBtn(), Qt::LeftButton, {}, QPoint(10, 10));
    }

    Recorder recorder;
    uint64_t now = 100000;
    std::unique_ptr<DownloadViewCtrl> page;
};

// Notes and closes any modal window that shows while it lives.
struct NoModal {
    // The timer also fires inside the nested event loop of a modal dialog. An unexpected question
    // is therefore noted and closed within about 10 ms, and the blocked call returns instead of
    // hanging the test.
    NoModal()
    {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                // A dialog without an object name still needs a non-empty text here, or the tests'
                // isEmpty check would miss it.
                shown = dialog->objectName().isEmpty() ? QStringLiteral("a dialog") : dialog->objectName();
                dialog->done(0);
            }
        });
        timer.start();
    }
    QTimer timer;
    QString shown;
};

} // namespace

TEST(DownloadPageLinks, ValidationTable)
{
    struct Case {
        const char* text;
        const char* link; // formatMutiURL
    } cases[] = {
        {"www.example.com/v", "http://www.example.com/v"},
        {"HTTPS://a", "HTTPS://a"},
        {"https://x.org/a%20b", "https://x.org/a%20b"},
        {"ftp://example.com/v", ""},
        {"abcdef", ""},
        {"www.ab", ""},
        {"www.abc", ""}, // seven characters, not "http://"
        {"http://", "http://"},
        {"https://a.b/first\nhttps://c.d/second", "https://a.b/first"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DownloadViewCtrl::formatMutiURL(QString::fromUtf8(c.text)), QString::fromUtf8(c.link)) << c.text;
    }
    EXPECT_EQ(DownloadViewCtrl::separatedValidURLs(
                  QStringLiteral("words\r\nwww.example.com/v\nHTTPS://a\nhttp://a\nftp://b.c/d\n"
                                 "https://x.y/z \nwww.example.com/v")),
              (QStringList{QStringLiteral("http://www.example.com/v"), QStringLiteral("HTTPS://a"),
                           QStringLiteral("https://x.y/z"), QStringLiteral("http://www.example.com/v")}));
    // The URL scheme's own reading decodes escapes; the page's does not.
    EXPECT_EQ(DownloadViewCtrl::formatMutiURL(QStringLiteral("http://a.b/%41")), QStringLiteral("http://a.b/%41"));
}

TEST_F(DownloadPage, TwoClicksWithin800MsStartOneIntake)
{
    paste(QStringLiteral("https://www.example.com/first"), 1000);
    EXPECT_EQ(taskUrls(), QStringList{QStringLiteral("https://www.example.com/first")});
    // An accepted click empties the clipboard; the refused one below leaves its text there for
    // another try.
    EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
    // 1799 is 799 ms after the accepted click and is refused. 1800 is exactly 800 ms after it and
    // is accepted, so the limit itself counts as free. It also shows that a refused click does not
    // restart the wait, since 1800 is just 1 ms after that one.
    paste(QStringLiteral("https://www.example.com/second"), 1799);
    EXPECT_EQ(taskUrls().size(), 1);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("https://www.example.com/second"));
    paste(QStringLiteral("https://www.example.com/second"), 1800);
    EXPECT_EQ(taskUrls().size(), 2);
    // A single link of the video site is offered the options dialog (closed here: nothing added).
    paste(kVideoSiteLink, 2600);
    EXPECT_EQ(recorder.optionsAskedFor, QStringList{kVideoSiteLink});
}

TEST_F(DownloadPage, OneValidLineGoesStraightToTheListTwoOpenTheBatchDialogPrefilled)
{
    {
        // The guard sits in its own scope because its timer would otherwise close the batch dialog
        // that is expected next.
        NoModal none;
        paste(QStringLiteral("some words\nwww.example.com/one\nmore words"), 1000);
        EXPECT_TRUE(none.shown.isEmpty()) << qPrintable(none.shown);
    }
    EXPECT_EQ(taskUrls(), QStringList{QStringLiteral("http://www.example.com/one")});
    // The condition stays false, so this is a plain wait of 350 ms in real time; the page's own
    // clock does not move.
    TestWait::until([] { return false; }, 350);

    const QString two = QStringLiteral("https://www.youtube.com/watch?v=two\nhttps://www.youtube.com/watch?v=three");
    QString prefilled;
    ModalWait::whenShown<ModalRunDialog>([&](ModalRunDialog& window) {
        // The text is read before any button is pressed, as confirming ends the dialog.
        prefilled = window.findChild<QPlainTextEdit*>()->toPlainText();
        for (MGHoverButton* button : window.findChildren<MGHoverButton*>()) {
            click(button);
        }
    });
    recorder.optionsAskedFor.clear();
    paste(two, 5000);
    EXPECT_EQ(prefilled, two);
    // mid(1) skips the task left from the first half of the test. Both links keep the order of the
    // batch text.
    EXPECT_EQ(taskUrls().mid(1), (QStringList{QStringLiteral("https://www.youtube.com/watch?v=two"),
                                              QStringLiteral("https://www.youtube.com/watch?v=three")}));
    EXPECT_TRUE(recorder.optionsAskedFor.isEmpty());             // several links: no options dialog
    EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty()); // handed back unchanged
}

TEST_F(DownloadPage, EditedBatchTextLeavesTheClipboardAndMP3AsksNoOptions)
{
    const QString two = QStringLiteral("https://www.example.com/a1\nhttps://www.example.com/a2");
    ModalWait::whenShown<ModalRunDialog>([&](ModalRunDialog& window) {
        auto* text = window.findChild<QPlainTextEdit*>();
        text->setPlainText(QStringLiteral("https://www.example.com/a3"));
        for (MGHoverButton* button : window.findChildren<MGHoverButton*>()) {
            click(button);
        }
    });
    QGuiApplication::clipboard()->setText(two);
    now = 1000;
    page->downloadMP3();
    EXPECT_EQ(taskUrls(), QStringList{QStringLiteral("https://www.example.com/a3")});
    // Masking asks just for the audio part, so other content flags may be set beside it.
    EXPECT_EQ(contentsOf(QStringLiteral("https://www.example.com/a3")) & kContentAudio, kContentAudio);
    EXPECT_TRUE(recorder.optionsAskedFor.isEmpty());
    // The edited text no longer equals the clipboard, so the clipboard is kept. In the test above
    // the text came back unchanged and the clipboard was emptied.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), two);
}

TEST_F(DownloadPage, ADownloadingLinkAsksForVideoAndMP3AndTheCloseBoxDownloadsAgain)
{
    paste(QStringLiteral("https://www.example.com/dup"), 1000);
    ASSERT_EQ(taskUrls().size(), 1);
    // A link still in the downloading list counts as known for both types; finished downloads are
    // judged by their file instead, as a later test shows.
    EXPECT_TRUE(
        page->isHasDownload(QStringLiteral("https://www.example.com/dup"), DownloadViewCtrl::kDownloadTypeVideo));
    EXPECT_TRUE(page->isHasDownload(QStringLiteral("https://www.example.com/dup"), DownloadViewCtrl::kDownloadTypeMP3));

    // "Do not download": nothing added, the clipboard keeps the link.
    QString question;
    ModalWait::whenShown<MGMessageBox>([&](MGMessageBox& box) {
        question = box.messageField()->text();
        // 1 is the refusal. Closing the box gives another result, which the page takes as consent,
        // so the two ways out of this dialog are not interchangeable.
        box.done(1);
    });
    paste(QStringLiteral("https://www.example.com/dup"), 3000);
    EXPECT_EQ(question, QStringLiteral("Are you sure you want to download it again? We detected that the video/audio "
                                       "has been downloaded."));
    EXPECT_EQ(taskUrls().size(), 1);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("https://www.example.com/dup"));

    // The close box downloads again.
    ModalWait::whenShown<MGMessageBox>([](MGMessageBox& box) { box.close(); });
    paste(QStringLiteral("https://www.example.com/dup"), 5000);
    EXPECT_EQ(taskUrls().size(), 2);
    EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
}

TEST_F(DownloadPage, DroppedLinksAreAddedWithoutAQuestion)
{
    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.postNotification(kDragURLToMainApp, QStringLiteral("www.example.com/dropped"));
    QMimeData data;
    data.setUrls({QUrl(QStringLiteral("https://www.example.com/mime"))});
    // A drop arrives either as text or as an object holding mime data. The cast makes the QVariant
    // hold a QObject pointer; without it the variant would carry the type QMimeData* instead.
    center.postNotification(kDragURLToMainApp, QVariant::fromValue(static_cast<QObject*>(&data)));
    center.postNotification(kDragURLToMainApp, QStringLiteral("not a link"));
    {
        NoModal none;
        // This link is already in the list, and pasting it would bring up the question. Four posts
        // thus give three tasks, the plain text being the one left out.
        center.postNotification(kDragURLToMainApp, QStringLiteral("www.example.com/dropped"));
        EXPECT_TRUE(none.shown.isEmpty());
    }
    EXPECT_EQ(taskUrls(), (QStringList{QStringLiteral("http://www.example.com/dropped"),
                                       QStringLiteral("https://www.example.com/mime"),
                                       QStringLiteral("http://www.example.com/dropped")}));
    EXPECT_TRUE(recorder.optionsAskedFor.isEmpty());
}

TEST_F(DownloadPage, ThePasteMenuIsMadeAnewAtEachOpening)
{
    page->clickPopupButton();
    // Holding the first menu keeps it alive, so the second cannot be created at the same address
    // and pass for the same menu in the comparison below.
    const std::shared_ptr<CMMenu> first = page->pasteListMenu();
    ASSERT_NE(first, nullptr);
    QStringList titles;
    for (const auto& item : first->itemArray()) {
        titles << item->title();
    }
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Download Video"), QStringLiteral("Download MP3"),
                                   QStringLiteral("Batch Download")}));
    // The open menu is ended before the button is pressed again, and the second one likewise
    // before the test leaves.
    first->cancelTracking();
    page->clickPopupButton();
    EXPECT_NE(page->pasteListMenu(), first);
    page->pasteListMenu()->cancelTracking();
}

TEST_F(DownloadPage, TurboClosedStaysOffTurnOnTurnsItOnAndOffIsImmediate)
{
    // A default QSize is -1 by -1, so the size check also fails if the dialog was not shown at
    // all.
    QSize shownSize;
    ModalWait::whenShown<ModalRunDialog>([&](ModalRunDialog& window) {
        shownSize = window.size();
        window.close();
    });
    click(page->turboTaskBtn());
    EXPECT_EQ(shownSize, QSize(526, 279));
    EXPECT_FALSE(UserDefaults::standard().boolForKey(kUDKeyAutoDownloadSpeedup));
    // The click alone must not leave the button checked: its state has to follow the setting,
    // which stays off when the dialog is closed.
    EXPECT_FALSE(page->turboTaskBtn()->isChecked());

    ModalWait::whenShown<ModalRunDialog>([](ModalRunDialog& window) {
        for (MGHoverButton* button : window.findChildren<MGHoverButton*>()) {
            // The button is found by its text, so pressing it shows that the one labelled "Turn
            // on" is the one that stores the setting.
            if (button->text() == QStringLiteral("Turn on")) {
                click(button);
            }
        }
    });
    click(page->turboTaskBtn());
    EXPECT_TRUE(UserDefaults::standard().boolForKey(kUDKeyAutoDownloadSpeedup));
    EXPECT_TRUE(page->turboTaskBtn()->isChecked());
    EXPECT_EQ(page->turboTaskBtn()->cell()->normalSliceName(), QStringLiteral("Slice-picture-342_"));

    // Switching off asks nothing. Should a dialog come up after all, the guard closes it and the
    // next check reports its name.
    NoModal none;
    click(page->turboTaskBtn());
    EXPECT_TRUE(none.shown.isEmpty());
    EXPECT_FALSE(UserDefaults::standard().boolForKey(kUDKeyAutoDownloadSpeedup));
    EXPECT_EQ(page->btnLightning()->cell()->normalSliceName(), QStringLiteral("Slice-picture-193_"));
}

TEST_F(DownloadPage, OneClickStoresItsFormatKeepsItWhenOffAndPreselectsIt)
{
    // Built-in formats come from the resources, while the custom format file is placed under the
    // test home.
    EncFormatMgr* formats =
        EncFormatMgr::sharedManager(AppPaths::resourcesDir() + QLatin1Char('/') + kBuiltInFormatFileName,
                                    TestHome::path() + QLatin1Char('/') + kCustomFormatFileName);
    ASSERT_NE(formats, nullptr);
    const std::shared_ptr<FormatItem> mkv = formats->formatItemForID(kMKVFormatId);
    ASSERT_NE(mkv, nullptr);
    EXPECT_EQ(page->oneConverterBtn()->size(), QSize(75, 23));

    click(page->oneConverterBtn()); // off: the selector pops up, nothing changes yet
    FormatSelector& selector = FormatSelector::sharedFormatSelector();
    EXPECT_EQ(selector.delegate(), page.get());
    // 0 means that no format is preselected, because SetUp cleared the stored one. After a format
    // has been stored, the same click preselects it, as checked at the end.
    EXPECT_EQ(selector.formatID(), 0);
    EXPECT_FALSE(UserDefaults::standard().boolForKey(kDownAndConvertOneModeKey));
    selector.dismiss();

    page->formatSelectorDidSelectItem(987654); // unknown: ignored
    EXPECT_FALSE(UserDefaults::standard().boolForKey(kDownAndConvertOneModeKey));
    EXPECT_FALSE(OneModeConvertSetting::load());

    page->formatSelectorDidSelectItem(kMKVFormatId);
    TestWait::until([] { return false; }, 50);
    // The title is taken from the format itself, so the expected label follows the format's name
    // instead of repeating it here.
    const QString title = FormatItemFormatSelector::displayName(*mkv);
    EXPECT_TRUE(UserDefaults::standard().boolForKey(kDownAndConvertOneModeKey));
    // The mode is kept twice, in the user defaults and in the shared info values, and both have to
    // change together; switching off below checks the pair again.
    EXPECT_EQ(GolobFun::infoValueForKey(OneModeConvertSetting::kInfoKey).toBool(), true);
    EXPECT_EQ(page->lblConverted()->text(), QStringLiteral("Download then Convert to %1").arg(title));
    EXPECT_TRUE(page->oneConverterBtn()->isChecked());
    EXPECT_EQ(page->oneConverterBtn()->cell()->iconSliceName(), QStringLiteral("Slice-picture-342_"));
    const std::optional<OneModeConvertSetting::Value> stored = OneModeConvertSetting::load();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->formatID, kMKVFormatId);
    EXPECT_EQ(stored->formatTitle, title);
    ASSERT_TRUE(stored->encParam);
    // The braces give members that getDefaultSettings leaves alone a fixed value. Uninitialised
    // ones could make the byte comparison below differ from run to run.
    tagEncodeParamEx defaults{};
    mkv->getDefaultSettings(&defaults);
    EXPECT_EQ(EncodeParamSerializer::toBytes(*stored->encParam), EncodeParamSerializer::toBytes(defaults));

    // A page made later reads it back.
    {
        // A second page exists beside the first one for this scope. It has received no click, so
        // its button and label can come only from the stored setting.
        DownloadViewCtrl again;
        EXPECT_TRUE(again.oneConverterBtn()->isChecked());
        EXPECT_EQ(again.lblConverted()->text(), QStringLiteral("Download then Convert to %1").arg(title));
    }

    click(page->oneConverterBtn()); // off, the format stays
    EXPECT_FALSE(UserDefaults::standard().boolForKey(kDownAndConvertOneModeKey));
    EXPECT_EQ(GolobFun::infoValueForKey(OneModeConvertSetting::kInfoKey).toBool(), false);
    EXPECT_EQ(page->lblConverted()->text(), QStringLiteral("Download then Convert"));
    EXPECT_FALSE(page->oneConverterBtn()->isChecked());
    // Switching off clears the mode but leaves the record, which is what makes the preselection on
    // the next click possible.
    ASSERT_TRUE(OneModeConvertSetting::load());
    EXPECT_EQ(OneModeConvertSetting::load()->formatID, kMKVFormatId);

    click(page->oneConverterBtn()); // on again: the stored format is preselected
    EXPECT_EQ(selector.formatID(), kMKVFormatId);
    selector.dismiss();
}

TEST(OneModeConvertSetting, ARecordOfAnotherLayoutIsRefusedAndTheFormatIdKept)
{
    // The raw record bytes of an older store: read back as nothing, never as a record.
    UserDefaults::standard().setObject(QVariantMap{{OneModeConvertSetting::kEncParamKey, QByteArray(70576, '\x01')},
                                                   {OneModeConvertSetting::kFormatIDKey, kMKVFormatId},
                                                   {OneModeConvertSetting::kFormatTitleKey, QStringLiteral("MKV")}},
                                       OneModeConvertSetting::kSettingKey);
    // Two levels of absence matter here: load still returns a value, because format id and title
    // have keys of their own, while the parameters inside it are empty. A caller therefore checks
    // encParam separately before using it.
    const std::optional<OneModeConvertSetting::Value> stored = OneModeConvertSetting::load();
    ASSERT_TRUE(stored);
    EXPECT_FALSE(stored->encParam);
    EXPECT_EQ(stored->formatID, kMKVFormatId);
    EXPECT_EQ(stored->formatTitle, QStringLiteral("MKV"));
    // This test has no fixture to reset settings for it, so it removes the refused record itself.
    UserDefaults::standard().setObject(QVariant(), OneModeConvertSetting::kSettingKey);
}

TEST_F(DownloadPage, UnreachedOperations)
{
    // downloadWithType: a link on the clipboard goes over at once, escaped.
    QGuiApplication::clipboard()->setText(QStringLiteral("  www.example.com/a b#c \n"));
    // Spaces and the line break around the link are trimmed, the space inside becomes %20, and #
    // stays as it is, so the fragment is kept.
    page->downloadWithType(DownloadViewCtrl::kDownloadTypeMP3);
    EXPECT_EQ(taskUrls(), QStringList{QStringLiteral("http://www.example.com/a%20b#c")});
    // No link: the paste dialog, closed.
    QGuiApplication::clipboard()->setText(QStringLiteral("nothing"));
    bool pasteShown = false;
    ModalWait::whenShown<ModalRunDialog>([&](ModalRunDialog& window) {
        pasteShown = window.windowTitle() == QStringLiteral("Paste URL");
        window.close();
    });
    page->downloadWithType(DownloadViewCtrl::kDownloadTypeVideo);
    EXPECT_TRUE(pasteShown);
    EXPECT_EQ(taskUrls().size(), 1);

    // Both positions are read before the layout changes them. The expected x reduces to
    // schedulerX: with the scheduler button hidden, the lightning button moves left into its
    // place.
    const int lightningX = page->btnLightning()->x();
    const int schedulerX = page->btnTimeSchedule()->x();
    page->appStoreLayout();
    EXPECT_TRUE(page->btnTimeSchedule()->isHidden());
    EXPECT_TRUE(page->boxLine()->isHidden());
    EXPECT_EQ(page->btnLightning()->x(), lightningX - (lightningX - schedulerX));

    EXPECT_FALSE(page->isRecording());
    // The page has no separate recording flag to set here: disabling the record button is enough
    // to make isRecording true. cropWillClose and recordDidEnd both have to end that state.
    page->btnRecord()->setEnabled(false); // as a recorder would while it records
    EXPECT_TRUE(page->isRecording());
    EXPECT_TRUE(page->isHasTask());
    page->cropWillClose();
    EXPECT_FALSE(page->isRecording());
    page->btnRecord()->setEnabled(false);
    page->recordDidEnd(QStringLiteral("/tmp/none.mp4"));
    EXPECT_FALSE(page->isRecording());
    EXPECT_TRUE(page->btnRecord()->isHidden());
}

namespace {

// Finished downloads stored before a page is made (the finished list reads them at start).
void storeFinished(const QString& url, const QString& path)
{
    DownloadedItem item;
    item.setPageURL(url);
    item.setFilePath(path);
    item.setStatus(5);
    // A negative result means the insert failed. The ASSERT returns from this helper alone, so the
    // calling test goes on and fails at its own checks. The path is not required to exist, which
    // the test of a missing file makes use of.
    ASSERT_GE(DataBaseManager::defaultManager().insertDownloadedItem(item), 0);
}

void forgetFinished()
{
    DataBaseManager& store = DataBaseManager::defaultManager();
    // value_or returns the list by value, so the loop runs over its own copy while items are being
    // deleted. A store that cannot be read counts as empty, and nothing is deleted.
    for (const auto& item : store.getAllDownloadedItems().value_or(QList<std::shared_ptr<DownloadedItem>>())) {
        store.deleteDownloadedItem(*item);
    }
}

} // namespace

TEST_F(DownloadPage, FinishedFilesCountAsKnownByTypeAndAFileGoneDoesNot)
{
    const QString folder = TestHome::path() + QStringLiteral("/finished-known");
    TestHome::writeFile(folder + QStringLiteral("/clip.mp4"), "video");
    // The upper-case extension checks that the type is recognised regardless of case.
    TestHome::writeFile(folder + QStringLiteral("/song.MP3"), "audio");
    const QString video = QStringLiteral("https://www.example.com/video");
    const QString audio = QStringLiteral("https://www.example.com/audio");
    const QString gone = QStringLiteral("https://www.example.com/gone");
    storeFinished(video, folder + QStringLiteral("/clip.mp4"));
    storeFinished(audio, folder + QStringLiteral("/song.MP3"));
    storeFinished(gone, folder + QStringLiteral("/deleted.mp4"));
    // The page from SetUp was made before the items were stored, so a new one is needed to read
    // them. It has a clock of its own, which has to be set again for the pastes below.
    page = std::make_unique<DownloadViewCtrl>();
    page->setClock([this] { return now; });
    page->view()->resize(1000, 650);
    page->view()->show();
    // Nothing downloads and something has finished: the page opens on Finished.
    EXPECT_TRUE(page->isShowingFinished());

    using T = DownloadViewCtrl;
    // The mp4 answers for video only, so an MP3 of the same link still counts as new. The audio
    // file answers for both types. The third item is stored too, but its file was not written, so
    // it does not count.
    EXPECT_TRUE(page->isHasDownload(video, T::kDownloadTypeVideo));
    EXPECT_FALSE(page->isHasDownload(video, T::kDownloadTypeMP3));
    EXPECT_TRUE(page->isHasDownload(audio, T::kDownloadTypeMP3));
    EXPECT_TRUE(page->isHasDownload(audio, T::kDownloadTypeVideo));
    EXPECT_FALSE(page->isHasDownload(gone, T::kDownloadTypeVideo));

    // "Do not download" selects the finished item and shows its list.
    page->switchDispalyContent(page->downloadingBtn());
    ModalWait::whenShown<MGMessageBox>([](MGMessageBox& box) { box.done(1); });
    paste(video, 1000);
    EXPECT_TRUE(taskUrls().isEmpty());
    EXPECT_TRUE(page->isShowingFinished());
    ASSERT_FALSE(page->downloadedViewCtrl()->selectedNodes().isEmpty());
    EXPECT_EQ(page->downloadedViewCtrl()->selectedNodes().first()->pageURL(), video);
    // The count covers all three stored items, including the one whose file is missing.
    EXPECT_EQ(page->stateInfoLable()->text(), QStringLiteral("3 items"));
    // MP3 of a video link downloads without asking.
    {
        NoModal none;
        QGuiApplication::clipboard()->setText(video);
        now = 5000;
        page->downloadMP3();
        EXPECT_TRUE(none.shown.isEmpty());
    }
    EXPECT_EQ(taskUrls(), QStringList{video});
    // The tasks are removed here because the page is gone by the time TearDown runs, and its way
    // to the dispatcher with it. The store is emptied after the page that read it.
    list()->mediaDownloadDispatcher()->removeTasks();
    page.reset();
    forgetFinished();
}

TEST_F(DownloadPage, TheRedDotComesWhileDownloadingShowsAndGoesWithTheFinishedTab)
{
    // Chosen explicitly, since the page opens on Finished when finished items are stored, and the
    // dot appears while the other tab is showing.
    page->switchDispalyContent(page->downloadingBtn());
    paste(QStringLiteral("https://www.example.com/dot"), 1000);
    ASSERT_EQ(taskUrls(), QStringList{QStringLiteral("https://www.example.com/dot")});
    const auto task = list()->downloadTaskNodeArray().first()->mediaDownloadTask();
    // The finish is reported by hand, as the missing tool cannot complete a task.
    page->mediaDownloadTaskDidFinished(task);
    EXPECT_TRUE(page->downloadedBtn()->drawRedOval());
    EXPECT_FALSE(page->startAllTaskBtn()->isHidden());
    click(page->downloadedBtn());
    EXPECT_TRUE(page->isShowingFinished());
    EXPECT_FALSE(page->downloadedBtn()->drawRedOval());
    EXPECT_TRUE(page->startAllTaskBtn()->isHidden());
    EXPECT_TRUE(page->turboTaskBtn()->isHidden());
    // The same report again, now with Finished in view: the user already sees the list, so no dot
    // is drawn.
    page->mediaDownloadTaskDidFinished(task);
    EXPECT_FALSE(page->downloadedBtn()->drawRedOval());
    click(page->downloadingBtn());
    EXPECT_FALSE(page->isShowingFinished());
    EXPECT_FALSE(page->turboTaskBtn()->isHidden());
    list()->mediaDownloadDispatcher()->removeTasks();
    page.reset();
    forgetFinished();
}

TEST_F(DownloadPage, TheButtonBandWorksOnTheFinishedSelection)
{
    const QString folder = TestHome::path() + QStringLiteral("/finished-band");
    TestHome::writeFile(folder + QStringLiteral("/band.mp4"), "video");
    storeFinished(QStringLiteral("https://www.example.com/band"), folder + QStringLiteral("/band.mp4"));
    page = std::make_unique<DownloadViewCtrl>();
    page->view()->resize(1000, 650);
    page->view()->show();
    QStringList revealed;
    DownloadedListServices services;
    // Revealing a file is replaced by noting its path, so no file manager opens. The lambda refers
    // to a local list, and the page that holds it is reset before that list goes out of scope.
    services.revealFile = [&revealed](const QString& path) { revealed << path; };
    page->downloadedViewCtrl()->setServices(std::move(services));
    click(page->downloadedBtn());
    // The two buttons act on the selection, so the test stops here if the item cannot be selected.
    ASSERT_TRUE(page->downloadedViewCtrl()->seleteDownloadItemByUrl(QStringLiteral("https://www.example.com/band")));
    click(page->openItemPathBtn());
    EXPECT_EQ(revealed, QStringList{folder + QStringLiteral("/band.mp4")});

    QStringList handedToConvert;
    NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("AddToConverterNotification"),
                                                    [&handedToConvert](const Notification& notification) {
                                                        for (const QVariant& item : notification.object.toList()) {
                                                            handedToConvert << item.toString();
                                                        }
                                                        // Added on arrival even if the notification carries
                                                        // an empty list, so the check below is about the
                                                        // posting and not about the paths.
                                                        handedToConvert << QStringLiteral("posted");
                                                    });
    click(page->converterItemBtn());
    // The observer refers to a local list, so it has to be removed before the test ends; a later
    // notification would otherwise write into a list that no longer exists.
    NotificationCenter::defaultCenter().removeObserver(this);
    EXPECT_TRUE(handedToConvert.contains(QStringLiteral("posted")));
    page.reset();
    forgetFinished();
}
