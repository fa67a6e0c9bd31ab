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
#include "Velmora/FormatItem.h"

#include "../FormatSelectorTestSupport.h"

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

tagEncodeParamEx defaults(int32_t iD)
{
    tagEncodeParamEx record{};
    FormatSelectorTestSupport::formats()->formatItemForID(iD)->getDefaultSettings(&record);
    return record;
}

// Runs `step` once a modal window of the given title is up (checked every 20 ms).
void whenModal(const QString& title, std::function<void(QWidget*)> step)
{
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, title, step] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible() && modal->windowTitle() == title) {
            timer->stop();
            timer->deleteLater();
            step(modal);
        }
    });
    timer->start();
}

template <class T> T* child(QWidget* window, const QString& name)
{
    return window->findChild<T*>(name);
}

void click(QWidget* widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// Opens a pull-down with a click and picks the item with a click in its menu.
void pick(MGPullDownButton* button, const QString& title)
{
    click(button);
    QMenu* menu = button->cmmenu() ? button->cmmenu()->qmenu() : nullptr;
    ASSERT_TRUE(menu && menu->isVisible()) << title.toStdString();
    for (QAction* action : menu->actions()) {
        if (action->text() == title) {
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
            return;
        }
    }
    FAIL() << "no item " << title.toStdString();
}

void typeInto(QLineEdit* field, const QString& text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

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
        UserDefaults::standard().setBool(true, kSettingTipPopedKey);
        FormatSelectorWarning::setPresenter(
            [this](const QString& message, const QString&, const QString&, const QRect&) {
                warnings << message;
                return 0;
            });
    }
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
            pick(child<MGPullDownButton>(dialog, kEncListResolution), QStringLiteral("Custom"));
            EXPECT_TRUE(QTest::qWaitFor([dialog] { return dialog->width() == Logic::kWideWidth; }, 5000))
                << "widened over 0.1 s";
            typeInto(child<QLineEdit>(dialog, QStringLiteral("field1")), QStringLiteral("721"));
            typeInto(child<QLineEdit>(dialog, QStringLiteral("field0")), QStringLiteral("127"));
            click(child<MGHoverButton>(dialog, QStringLiteral("btnOK")));
        });
        EXPECT_EQ(window.runModal(), kEncSettingStopResult);
        EXPECT_EQ(window.encodeParam().video.width, 1920) << "below 128 keeps the record's width";
        EXPECT_EQ(window.encodeParam().video.height, 722);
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
        EXPECT_EQ(window.encodeParam().audio.sampleRate, 44100);
        EXPECT_FALSE(window.window()->isVisible());
    }
}

TEST_F(EncSettingWindowCtlTest, TheAudioSwitchTurnsTheGroupOffAndARefusedTitleKeepsTheWindowOpen)
{
    EncSettingWindowCtl window;
    Answering delegate;
    window.setDelegate(&delegate);
    window.setFormatItem(FormatSelectorTestSupport::formats()->formatItemForID(49), defaults(49));
    whenModal(QStringLiteral("Create Custom"), [&](QWidget* dialog) {
        click(window.enableAudioCheckBtn());
        EXPECT_FALSE(window.pullDown(kEncListAudioEncoders)->isEnabled());
        EXPECT_TRUE(window.enableAudioCheckBtn()->isEnabled());
        click(child<MGHoverButton>(dialog, QStringLiteral("btnCreateCustom")));
        EXPECT_EQ(delegate.asked, 1);
        EXPECT_TRUE(dialog->isVisible());
        delegate.answer = true;
        click(child<MGHoverButton>(dialog, QStringLiteral("btnCreateCustom")));
    });
    EXPECT_EQ(window.runModal(), kEncSettingStopResult);
    EXPECT_TRUE(window.hasCustomInput());
    EXPECT_EQ(window.encodeParam().AudioDisable, -1);
    EXPECT_EQ(window.title(), QStringLiteral("MP4-custom0"));
}

TEST_F(EncSettingWindowCtlTest, CreateThroughTheSelectorStoresAndSelectsTheCustomFormat)
{
    EncFormatMgr* formats = FormatSelectorTestSupport::formats();
    FormatSelectorContent::setFactory({});
    EncSettingWindow::setFactory({});
    QWidget host;
    host.resize(900, 700);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    FormatSelector& selector = FormatSelector::sharedFormatSelector();
    SelectorDelegate selectorDelegate;
    selector.setDelegate(&selectorDelegate);
    selector.setFormatID(56);
    selector.popupAtLocation(host.mapToGlobal(QPoint(20, 20)), &host);
    ASSERT_TRUE(selector.isShown());

    const QString title = QStringLiteral("HEVC MP4-custom0");
    ASSERT_FALSE(formats->formatItemForTitle(title));
    whenModal(QStringLiteral("Create Custom"), [&](QWidget* dialog) {
        auto* field = child<QLineEdit>(dialog, QStringLiteral("edtTitle"));
        EXPECT_EQ(field->text(), title);
        typeInto(field, QStringLiteral("HD 1080P"));
        click(child<MGHoverButton>(dialog, QStringLiteral("btnCreateCustom")));
        EXPECT_TRUE(dialog->isVisible()) << "a title already in use is refused";
        typeInto(field, title);
        pick(child<MGPullDownButton>(dialog, kEncListVideoBitrate), QStringLiteral("3000 kbps"));
        click(child<MGHoverButton>(dialog, QStringLiteral("btnCreateCustom")));
    });
    selector.editSubCategoryItemID(56, false);
    EXPECT_EQ(warnings,
              QStringList{QStringLiteral("An item with the same name already exists, please use a different name.")});
    const auto custom = formats->formatItemForTitle(title);
    ASSERT_TRUE(custom);
    EXPECT_TRUE(custom->isCustomFormat());
    EXPECT_EQ(custom->videoBitrate(), 3000);
    ASSERT_TRUE(selector.window());
    auto* content = dynamic_cast<FormatSelectViewCtrl*>(selector.window()->viewController());
    ASSERT_TRUE(content);
    EXPECT_EQ(content->formatID(), custom->iD());
    EXPECT_EQ(formats->recently().value(0) ? formats->recently().value(0)->iD() : -1, custom->iD());
    selector.dismiss();
    selector.setDelegate(nullptr);
    formats->deleteCustomFormatWithId(custom->iD());
}

TEST_F(EncSettingWindowCtlTest, TheFirstWindowEverOpensTheHelpASecondLaterOverItself)
{
    UserDefaults::standard().removeObject(kSettingTipPopedKey);
    EncSettingWindowCtl window;
    EXPECT_TRUE(UserDefaults::standard().boolForKey(kSettingTipPopedKey));
    window.setFormatItem(FormatSelectorTestSupport::formats()->formatItemForID(201), defaults(201));
    QRect helpFrame;
    QRect settingsFrame;
    QStringList texts;
    whenModal(QString(), [&](QWidget* help) {
        helpFrame = help->frameGeometry();
        settingsFrame = window.window()->frameGeometry();
        for (QLabel* label : help->findChildren<QLabel*>()) {
            texts << label->text();
        }
        help->close();
        whenModal(QStringLiteral("Create Custom"), [](QWidget* dialog) { dialog->close(); });
    });
    EXPECT_EQ(window.runModal(), kEncSettingStopResult);
    EXPECT_EQ(texts.value(0), QStringLiteral("What's Smart Fit\uFF1F"));
    EXPECT_EQ(texts.value(2), QStringLiteral("What's Create Custom\uFF1F"));
    EXPECT_EQ(helpFrame.top(), settingsFrame.top() + 30);
    EXPECT_EQ(helpFrame.left(), settingsFrame.left() + (settingsFrame.width() - helpFrame.width()) / 2);
    EXPECT_EQ(settingsFrame.width() - (window.window()->frameGeometry().width() - window.window()->width()),
              Logic::kNarrowWidth);
}
