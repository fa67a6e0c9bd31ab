/*
 * Runs the real encoder settings window and operates it as a user would. runModal() blocks, so
 * each test first arms a timer through whenModal(); its step then picks, types and clicks inside
 * the modal loop, and the result and the record are read once the window has closed. One test goes
 * through the format selector and the manager behind it, down to the stored custom format. The
 * format catalogue and UserDefaults are shared, so tests delete the formats they create, and the
 * fixture sets the flag that keeps the help window away.
 */
#include "BasicModule/FormatSelector/EncodeSetting/EncSettingWindowCtl.h"
#include "BasicModule/FormatSelector/EncodeSetting/QuestionMaskWndCtl.h"
#include "BasicModule/FormatSelector/FormatSelectViewCtrl.h"
#include "BasicModule/FormatSelector/FormatSelector.h"
#include "BasicModule/FormatSelector/FormatSelectorConstants.h"
#include "BasicModule/FormatSelector/FormatSelectorContent.h"
#include "BasicModule/FormatSelector/FormatSelectorDelegate.h"
#include "BasicModule/FormatSelector/FormatSelectorWarning.h"
#include "Foundation/CocoaControl/Control/MGCheckButton.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/Control/MGPullDownButton.h"
#include "MainModule/ToolBox/NSWindowEx.h"
#include "Platform/UserDefaults.h"

#include "Menvoy/CMMenu.h"
#include "Velmora/EncFormatMgr.h"
#include "Velmora/FormatCategory.h"
#include "Velmora/FormatItem.h"

#include "../FormatSelectorTestSupport.h"
#include "EncSettingWindowDriver.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

using Logic = EncSettingWindowLogic;
using namespace EncSettingWindowDriver;

// The identifier has to exist in the catalogue, as the item is used without a null check.
tagEncodeParamEx defaults(int32_t iD)
{
    tagEncodeParamEx record{};
    FormatSelectorTestSupport::formats()->formatItemForID(iD)->getDefaultSettings(&record);
    return record;
}

// Runs `step` once a modal window of the given title is up (checked every 20 ms).
void whenModal(const QString& title, std::function<void(QWidget*)> step)
{
    // Has to be armed before the call that opens the window, since that call does not return until
    // the window closes.
    auto* timer = new QTimer;
    timer->setInterval(20);
    // Captured by value, because whenModal() has returned long before the timer fires.
    QObject::connect(timer, &QTimer::timeout, timer, [timer, title, step] {
        QWidget* modal = QApplication::activeModalWidget();
        // Comparing the title keeps the step from acting on another modal window, such as the help
        // over the settings.
        if (modal && modal->isVisible() && modal->windowTitle() == title) {
            // Stopped before the step runs: a step may wait and process events, and the timer
            // would otherwise start it a second time.
            timer->stop();
            // The timer is still sending its signal here, so it can only be deleted later.
            timer->deleteLater();
            step(modal);
        }
    });
    timer->start();
}

// Finds a control by its object name; the result is null when the name or the type does not match.
template <class T> T* child(QWidget* window, const QString& name)
{
    return window->findChild<T*>(name);
}

// Answers the window's question whether Create may go on. It refuses until a test sets `answer`,
// and counts how often it was asked.
class Answering : public EncSettingWindowCtlDelegate {
public:
    void willDoneIfContinue(bool* shouldContinue) override
    {
        ++asked;
        *shouldContinue = answer;
    }
    bool answer = false;
    int asked = 0;
};

// Satisfies the selector's need for a delegate; the test reads the selection from the selector
// itself.
class SelectorDelegate : public FormatSelectorDelegate {
public:
    void formatSelectorDidSelectItem(int32_t) override {}
};

} // namespace

class EncSettingWindowCtlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FormatSelectorTestSupport::formats()->isLoaded());
        // Marks the help as already shown. Otherwise it would open over the settings and be the
        // active modal window that the steps do not expect.
        UserDefaults::standard().setBool(true, kSettingTipPopedKey);
        FormatSelectorWarning::setPresenter(
            [this](const QString& message, const QString&, const QString&, const QRect&) {
                warnings << message;
                return 0;
            });
    }
    // The presenter captures this fixture and must not outlive it.
    void TearDown() override { FormatSelectorWarning::setPresenter({}); }
    QStringList warnings;
};

TEST_F(EncSettingWindowCtlTest, OkTypedValuesAndTheCloseBoxApplyCancelAborts)
{
    // Typing 721 and 127 in the resolution box and pressing OK (the width still being edited, so not
    // yet clamped) keeps the width and stores 722.
    {
        EncSettingWindowCtl window;
        window.setFormatItem(FormatSelectorTestSupport::formats()->formatItemForID(49), defaults(49));
        EXPECT_EQ(window.window()->windowTitle(), QStringLiteral("Create Custom"));
        whenModal(QStringLiteral("Create Custom"), [](QWidget* dialog) {
            // Choosing "Custom" widens the window to make room for the number boxes, so the step
            // waits for the full width before it types.
            pick(child<MGPullDownButton>(dialog, kEncListResolution), QStringLiteral("Custom"));
            EXPECT_TRUE(QTest::qWaitFor([dialog] { return dialog->width() == Logic::kWideWidth; }, 5000))
                << "widened over 0.1 s";
            typeInto(child<QLineEdit>(dialog, QStringLiteral("field1")), QStringLiteral("721"));
            // Typed last, so this box still has the focus when OK is pressed.
            typeInto(child<QLineEdit>(dialog, QStringLiteral("field0")), QStringLiteral("127"));
            click(child<MGHoverButton>(dialog, QStringLiteral("btnOK")));
        });
        EXPECT_EQ(window.runModal(), kEncSettingStopResult);
        EXPECT_EQ(window.encodeParam().video.width, 1920) << "below 128 keeps the record's width";
        // 721 is odd and is raised to the next even number.
        EXPECT_EQ(window.encodeParam().video.height, 722);
        // OK applies the settings without asking for a new custom format.
        EXPECT_FALSE(window.hasCustomInput());
    }
    // The close box is OK; Cancel answers -1001.
    for (const bool cancel : {false, true}) {
        EncSettingWindowCtl window;
        window.setFormatItem(FormatSelectorTestSupport::formats()->formatItemForID(49), defaults(49));
        whenModal(QStringLiteral("Create Custom"), [cancel](QWidget* dialog) {
            pick(child<MGPullDownButton>(dialog, kEncListSampleRate), QStringLiteral("44100 Hz"));
            if (cancel) {
                click(child<MGHoverButton>(dialog, QStringLiteral("btnCancel")));
            } else {
                dialog->close();
            }
        });
        EXPECT_EQ(window.runModal(), cancel ? kEncSettingCancelResult : kEncSettingStopResult);
        // Holds after Cancel too: the window keeps the edited record, and it is the caller who has
        // to drop it on kEncSettingCancelResult.
        EXPECT_EQ(window.encodeParam().audio.sampleRate, 44100);
        EXPECT_FALSE(window.window()->isVisible());
    }
}

TEST_F(EncSettingWindowCtlTest, ValuesAboveTheLimitsConfirmedAtOnceAreClampedAndStoredAsShown)
{
    // Each box typed past its maximum and the window closed at once, the last box still in its
    // edit: the record takes the box's maximum (3,000,000 kb/s is not wrapped round in 32 bits),
    // the boxes show it, and a custom format made from it reads back unchanged.
    EncFormatMgr* formats = FormatSelectorTestSupport::formats();
    const auto format = formats->formatItemForID(49);
    // The expected values come from the format's own limits, not from fixed numbers.
    const Logic::Limits limits = Logic::limitsFor(format.get());
    // The same input is confirmed once with OK and once with Create.
    for (const bool create : {false, true}) {
        EncSettingWindowCtl window;
        Answering delegate;
        // Create asks the delegate first; a refusal would leave the window open and runModal()
        // waiting.
        delegate.answer = true;
        window.setDelegate(&delegate);
        window.setFormatItem(format, defaults(49));
        whenModal(QStringLiteral("Create Custom"), [create](QWidget* dialog) {
            // Each of the four lists has to stand on "Custom" before its box takes a typed value.
            pick(child<MGPullDownButton>(dialog, kEncListResolution), QStringLiteral("Custom"));
            pick(child<MGPullDownButton>(dialog, kEncListFrameRate), QStringLiteral("Custom"));
            pick(child<MGPullDownButton>(dialog, kEncListVideoBitrate), QStringLiteral("Custom"));
            pick(child<MGPullDownButton>(dialog, kEncListAudioBitrate), QStringLiteral("Custom"));
            // The video bit rate comes last, so it is the box still in its edit when the button is
            // clicked. In bits per second its 3,000,000 would be 3,000,000,000, above the
            // 2,147,483,647 of a signed 32-bit number.
            const struct {
                int field;
                const char* typed;
            } boxes[] = {{Logic::WidthField, "5000"},
                         {Logic::HeightField, "1001"},
                         {Logic::FrameRateField, "75"},
                         {Logic::AudioBitrateField, "999999"},
                         {Logic::VideoBitrateField, "3000000"}};
            for (const auto& box : boxes) {
                typeInto(child<QLineEdit>(dialog, QStringLiteral("field%1").arg(box.field)), QLatin1String(box.typed));
            }
            click(child<MGHoverButton>(dialog, create ? QStringLiteral("btnCreateCustom") : QStringLiteral("btnOK")));
        });
        ASSERT_EQ(window.runModal(), kEncSettingStopResult) << create;
        EXPECT_EQ(window.hasCustomInput(), create);
        const tagEncodeParamEx record = window.encodeParam();
        EXPECT_EQ(record.video.width, limits.maxWidth) << create;
        EXPECT_EQ(record.video.height, 1002) << "made even";
        EXPECT_DOUBLE_EQ(record.video.frameRate, limits.maxFrameRate);
        // The limit is in kb/s and the record in bits per second, hence the factor of 1000.
        EXPECT_EQ(record.video.bitRate, limits.maxBitrate * 1000);
        EXPECT_EQ(record.audio.bitRate, limits.maxBitrate * 1000);
        EXPECT_EQ(window.field(Logic::WidthField)->text(), QString::number(record.video.width));
        // 75 was typed; the box has to show the value that was stored, not the text that was
        // entered.
        EXPECT_EQ(window.field(Logic::FrameRateField)->text(), QStringLiteral("60"));
        EXPECT_EQ(window.field(Logic::VideoBitrateField)->text(), QString::number(record.video.bitRate / 1000));
        EXPECT_EQ(window.field(Logic::AudioBitrateField)->text(), QString::number(record.audio.bitRate / 1000));
        // Only the Create round goes on to store a format.
        if (!create) {
            continue;
        }
        EncFormatMgrError error;
        const auto custom =
            formats->addCustomFormatFromItem(format, QStringLiteral("Clamped custom"), &record, {}, &error);
        ASSERT_TRUE(custom) << error.message.toStdString();
        tagEncodeParamEx stored{};
        // Read back through the new format, so this compares what the catalogue kept, not the
        // record passed in.
        custom->getDefaultSettings(&stored);
        EXPECT_EQ(stored.video.width, record.video.width);
        EXPECT_EQ(stored.video.height, record.video.height);
        EXPECT_DOUBLE_EQ(stored.video.frameRate, record.video.frameRate);
        EXPECT_EQ(stored.video.bitRate, record.video.bitRate);
        EXPECT_EQ(stored.audio.bitRate, record.audio.bitRate);
        // Leaves the catalogue as it was found.
        formats->deleteCustomFormatWithId(custom->iD());
    }
}

TEST_F(EncSettingWindowCtlTest, ACustomRecordOutOfRangeIsRefusedNotSwapped)
{
    // A record the catalogue cannot keep as given is refused with a reason; nothing is stored.
    EncFormatMgr* formats = FormatSelectorTestSupport::formats();
    tagEncodeParamEx record = defaults(49);
    // Only the width is changed from a valid record, so the refusal and its reason must concern
    // the width.
    record.video.width = 5000;
    EncFormatMgrError error;
    EXPECT_FALSE(formats->addCustomFormatFromItem(formats->formatItemForID(49), QStringLiteral("Too wide"), &record, {},
                                                  &error));
    EXPECT_TRUE(error.message.contains(QStringLiteral("width"))) << error.message.toStdString();
    EXPECT_FALSE(formats->formatItemForTitle(QStringLiteral("Too wide")));

    // Every built-in format's own record is kept as given.
    int tried = 0;
    for (const auto& category : formats->formatCategorys()) {
        for (const auto& sub : category->children()) {
            for (const auto& format : sub->formatItems()) {
                // Only built-in formats are tried; custom ones may be in the catalogue from other
                // tests.
                if (format->isCustomFormat()) {
                    continue;
                }
                tagEncodeParamEx own{};
                format->getDefaultSettings(&own);
                const auto custom =
                    formats->addCustomFormatFromItem(format, QStringLiteral("Own record"), &own, {}, &error);
                ASSERT_TRUE(custom) << format->iD() << ": " << error.message.toStdString();
                // Deleted at once, because the next round uses the same title again.
                formats->deleteCustomFormatWithId(custom->iD());
                ++tried;
            }
        }
    }
    // Without this an empty catalogue would pass, as the loops would check nothing.
    EXPECT_GT(tried, 100);
}

TEST_F(EncSettingWindowCtlTest, TheAudioSwitchTurnsTheGroupOffAndARefusedTitleKeepsTheWindowOpen)
{
    EncSettingWindowCtl window;
    Answering delegate;
    window.setDelegate(&delegate);
    window.setFormatItem(FormatSelectorTestSupport::formats()->formatItemForID(49), defaults(49));
    // The step uses the test's local variables by reference; they stay alive because runModal()
    // returns within this function.
    whenModal(QStringLiteral("Create Custom"), [&](QWidget* dialog) {
        click(window.enableAudioCheckBtn());
        EXPECT_FALSE(window.pullDown(kEncListAudioEncoders)->isEnabled());
        // The switch itself stays usable while its group is off, or audio could not be turned on
        // again.
        EXPECT_TRUE(window.enableAudioCheckBtn()->isEnabled());
        click(child<MGHoverButton>(dialog, QStringLiteral("btnCreateCustom")));
        EXPECT_EQ(delegate.asked, 1);
        // The refused click has asked the delegate once and left the window open, so the same
        // button can be clicked again.
        EXPECT_TRUE(dialog->isVisible());
        delegate.answer = true;
        click(child<MGHoverButton>(dialog, QStringLiteral("btnCreateCustom")));
    });
    EXPECT_EQ(window.runModal(), kEncSettingStopResult);
    EXPECT_TRUE(window.hasCustomInput());
    // -1 is the value for audio switched off.
    EXPECT_EQ(window.encodeParam().AudioDisable, -1);
    // Nothing was typed as a title, so this is the one the window proposed.
    EXPECT_EQ(window.title(), QStringLiteral("MP4-custom0"));
}

TEST_F(EncSettingWindowCtlTest, CreateThroughTheSelectorStoresAndSelectsTheCustomFormat)
{
    EncFormatMgr* formats = FormatSelectorTestSupport::formats();
    // Empty factories bring back the real content and the real settings window in place of
    // replacements set elsewhere.
    FormatSelectorContent::setFactory({});
    EncSettingWindow::setFactory({});
    QWidget host;
    host.resize(900, 700);
    host.show();
    // The popup is placed by the host's screen position, so the host has to be on screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    FormatSelector& selector = FormatSelector::sharedFormatSelector();
    SelectorDelegate selectorDelegate;
    selector.setDelegate(&selectorDelegate);
    selector.setFormatID(56);
    selector.popupAtLocation(host.mapToGlobal(QPoint(20, 20)), &host);
    ASSERT_TRUE(selector.isShown());

    const QString title = QStringLiteral("HEVC MP4-custom0");
    // The title has to be free, since the window is expected to propose exactly this one.
    ASSERT_FALSE(formats->formatItemForTitle(title));
    whenModal(QStringLiteral("Create Custom"), [&](QWidget* dialog) {
        auto* field = child<QLineEdit>(dialog, QStringLiteral("edtTitle"));
        EXPECT_EQ(field->text(), title);
        // Takes a title that is already in use, so the first click on Create has to be refused and
        // the window stay open for the second.
        typeInto(field, QStringLiteral("HD 1080P"));
        click(child<MGHoverButton>(dialog, QStringLiteral("btnCreateCustom")));
        EXPECT_TRUE(dialog->isVisible()) << "a title already in use is refused";
        typeInto(field, title);
        pick(child<MGPullDownButton>(dialog, kEncListVideoBitrate), QStringLiteral("3000 kbps"));
        click(child<MGHoverButton>(dialog, QStringLiteral("btnCreateCustom")));
    });
    // Returns only after the armed step has closed the settings window, so the checks below see
    // the finished result.
    selector.editSubCategoryItemID(56, false);
    // Exactly one warning: the refused title gives it and the accepted one adds none.
    EXPECT_EQ(warnings,
              QStringList{QStringLiteral("An item with the same name already exists, please use a different name.")});
    const auto custom = formats->formatItemForTitle(title);
    ASSERT_TRUE(custom);
    EXPECT_TRUE(custom->isCustomFormat());
    EXPECT_EQ(custom->videoBitrate(), 3000);
    ASSERT_TRUE(selector.window());
    auto* content = dynamic_cast<FormatSelectViewCtrl*>(selector.window()->viewController());
    ASSERT_TRUE(content);
    // The selector has to move from format 56 to the format just created.
    EXPECT_EQ(content->formatID(), custom->iD());
    EXPECT_EQ(formats->recently().value(0) ? formats->recently().value(0)->iD() : -1, custom->iD());
    selector.dismiss();
    // The selector is shared and outlives this test, while the delegate is a local variable.
    selector.setDelegate(nullptr);
    formats->deleteCustomFormatWithId(custom->iD());
}

TEST_F(EncSettingWindowCtlTest, TheFirstWindowEverOpensTheHelpASecondLaterOverItself)
{
    // Undoes what SetUp() stored, so the next window counts as the first one.
    UserDefaults::standard().removeObject(kSettingTipPopedKey);
    EncSettingWindowCtl window;
    // The flag is set as soon as the window is built, before the help has appeared.
    EXPECT_TRUE(UserDefaults::standard().boolForKey(kSettingTipPopedKey));
    window.setFormatItem(FormatSelectorTestSupport::formats()->formatItemForID(201), defaults(201));
    QRect helpFrame;
    QRect settingsFrame;
    QStringList texts;
    // The help has no title, so the empty text matches it and passes over the settings window,
    // which is titled "Create Custom".
    whenModal(QString(), [&](QWidget* help) {
        // Both frames are read while the two windows are open, as they are compared with each
        // other below.
        helpFrame = help->frameGeometry();
        settingsFrame = window.window()->frameGeometry();
        for (QLabel* label : help->findChildren<QLabel*>()) {
            texts << label->text();
        }
        help->close();
        // Armed only after the help is closed. Armed earlier, it would find the settings window
        // before the help opens and close it too soon.
        whenModal(QStringLiteral("Create Custom"), [](QWidget* dialog) { dialog->close(); });
    });
    EXPECT_EQ(window.runModal(), kEncSettingStopResult);
    // The heading ends in the full-width question mark U+FF1F, not the ASCII one.
    EXPECT_EQ(texts.value(0), QStringLiteral("What's Smart Fit\uFF1F"));
    EXPECT_EQ(texts.value(2), QStringLiteral("What's Create Custom\uFF1F"));
    // The help sits 30 pixels below the top of the settings window and is centred across it.
    EXPECT_EQ(helpFrame.top(), settingsFrame.top() + 30);
    EXPECT_EQ(helpFrame.left(), settingsFrame.left() + (settingsFrame.width() - helpFrame.width()) / 2);
    // Subtracting the border, which is the frame's width minus the window's own, leaves the inner
    // width to compare.
    EXPECT_EQ(settingsFrame.width() - (window.window()->frameGeometry().width() - window.window()->width()),
              Logic::kNarrowWidth);
}
