/*
 * Tests the manager that opens the encoder settings for a format and decides what to keep from
 * them. A fake window, installed through the factory, takes the record it is given, lets a script
 * edit it and returns the scripted result at once, so no user is needed. The manager's effects are
 * then read from its current record, the stored settings, the format catalogue, the delegate's
 * calls and the warnings. The catalogue and the settings are shared by the tests, while the script
 * and the warnings belong to one fixture.
 */
#include "BasicModule/FormatSelector/EnCodecParamsManager.h"
#include "BasicModule/FormatSelector/EnCodecParamsManagerDelegate.h"
#include "BasicModule/FormatSelector/EncSettingWindow.h"
#include "BasicModule/FormatSelector/FormatSelectorConstants.h"
#include "BasicModule/FormatSelector/FormatSelectorWarning.h"
#include "Platform/UserDefaults.h"

#include "Basterra/BasterraHelpers.h"
#include "Velmora/EncFormatMgr.h"
#include "Velmora/EncodeParamAutomatic.h"
#include "Velmora/FormatItem.h"

#include "FormatSelectorTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// What the fake settings window saw and what it answers.
struct Script {
    // The default answer is OK; tests set kEncSettingCancelResult for Cancel.
    int result = kEncSettingStopResult;
    // Set to true, it makes an OK count as the creation of a custom format under `title`.
    bool customInput = false;
    QString title;
    // Stands for the user's changes; left empty, the record comes back as it was given.
    std::function<void(tagEncodeParamEx&)> edit;
    // One record for each window opened, as it was before any edit.
    QList<tagEncodeParamEx> given;
    int runs = 0;
};

// Keeps a reference to the fixture's script, so what was recorded can still be read after the
// manager has destroyed the window.
class FakeSettingWindow : public EncSettingWindow {
public:
    explicit FakeSettingWindow(Script& script) : m_script(script) {}
    void setDelegate(EncSettingWindowCtlDelegate*) override {}
    void setFormatItem(const std::shared_ptr<FormatItem>& format, const tagEncodeParamEx& param) override
    {
        m_format = format;
        m_param = param;
        // Copied before runModal() applies the edit, which shows where the window starts from.
        m_script.given.append(param);
    }
    // The edit is applied whatever the result, so after a Cancel the window still holds a changed
    // record that the manager has to ignore.
    int runModal() override
    {
        ++m_script.runs;
        if (m_script.edit) {
            m_script.edit(m_param);
        }
        return m_script.result;
    }
    tagEncodeParamEx encodeParam() const override { return m_param; }
    std::shared_ptr<FormatItem> formatItem() const override { return m_format; }
    QString title() const override { return m_script.title; }
    bool hasCustomInput() const override { return m_script.customInput; }
    QRect frame() const override { return {}; }

private:
    Script& m_script;
    std::shared_ptr<FormatItem> m_format;
    tagEncodeParamEx m_param{};
};

// Implements both interfaces in one object and writes their calls into a single list, so that
// tests can check the order between them.
class RecordingDelegate : public EnCodecParamsManagerDelegate, public EnCodecParamsManagerCustomFormatListener {
public:
    QString defaultVideoFourCC() override { return {}; }
    QString defaultAudeoFourCC() override { return {}; }
    void beginAddCustomFormat() override { calls << QStringLiteral("begin"); }
    void endAddCustomFormat() override { calls << QStringLiteral("end"); }
    void addCustomFormatSuccessed(int32_t iD) override { calls << QStringLiteral("added %1").arg(iD); }
    void addCustomFormatFailed(const EncFormatMgrError& error) override
    {
        calls << QStringLiteral("failed %1").arg(error.code);
    }
    QStringList calls;
};

class EnCodecParamsManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FormatSelectorTestSupport::formats()->isLoaded());
        // Each request gets a new window, but all of them share this fixture's script.
        EncSettingWindow::setFactory([this] { return std::make_unique<FakeSettingWindow>(script); });
        // Replaces the warning box: the message is noted and the answer 0 returned without waiting
        // for anyone.
        FormatSelectorWarning::setPresenter(
            [this](const QString& message, const QString&, const QString&, const QRect&) {
                warnings << message;
                return 0;
            });
    }
    // Both callbacks capture this fixture, so they have to be gone before it is destroyed.
    void TearDown() override
    {
        EncSettingWindow::setFactory({});
        FormatSelectorWarning::setPresenter({});
    }
    static qint64 stored(const QString& key) { return UserDefaults::standard().integerForKey(key); }

    Script script;
    QStringList warnings;
};

} // namespace

TEST_F(EnCodecParamsManagerTest, UnknownLastFormatFallsBackToTheDefault)
{
    // Stored before the manager is built, so that it meets an identifier the catalogue does not
    // know.
    UserDefaults::standard().setInteger(987654, EnCodecParamsManager::lastUsedFormatIDKey());
    EnCodecParamsManager manager;
    const auto fallback = FormatSelectorTestSupport::formats()->defaultFormatItem();
    ASSERT_TRUE(fallback);
    EXPECT_EQ(manager.currentFormatID(), fallback->iD());
    tagEncodeParamEx expected{};
    // Set before getDefaultSettings(), so a value the format itself writes to this field would
    // win.
    expected.video.editField8 = 1;
    fallback->getDefaultSettings(&expected);
    EXPECT_EQ(*manager.currntEncodeParam(), expected);
}

TEST_F(EnCodecParamsManagerTest, OkAndCloseBoxKeepTheEditsCancelChangesNothing)
{
    EnCodecParamsManager manager;
    RecordingDelegate delegate;
    manager.setDelegate(&delegate);
    // The width and the frame rate are edited to check a whole number and a fractional one in the
    // stored settings.
    script.edit = [](tagEncodeParamEx& p) {
        p.video.width = 1234;
        p.video.frameRate = 29.97;
    };
    manager.editFormatForID(49, false);
    EXPECT_EQ(manager.currentFormatID(), 49);
    EXPECT_EQ(manager.currntEncodeParam()->video.width, 1234);
    EXPECT_EQ(stored(EnCodecParamsManager::lastUsedFormatIDKey()), 49);
    EXPECT_EQ(stored(EnCodecParamsManager::lastUsedEncKey(QStringLiteral("VideoWidth"))), 1234);
    EXPECT_DOUBLE_EQ(
        UserDefaults::standard().doubleForKey(EnCodecParamsManager::lastUsedEncKey(QStringLiteral("VideoFramerate"))),
        29.97);

    // The same format again: the window starts from the edits.
    script.edit = {};
    script.result = kEncSettingCancelResult;
    manager.editFormatForID(49, false);
    ASSERT_EQ(script.given.size(), 2);
    // 1234 is the edit from the first run, so reopening the same format does not go back to its
    // defaults.
    EXPECT_EQ(script.given[1].video.width, 1234);
    EXPECT_EQ(manager.currntEncodeParam()->video.width, 1234);

    // Cancel after edits in the window leaves the record and the settings alone.
    script.edit = [](tagEncodeParamEx& p) { p.video.width = 640; };
    manager.editFormatForID(49, false);
    EXPECT_EQ(manager.currntEncodeParam()->video.width, 1234);
    EXPECT_EQ(stored(EnCodecParamsManager::lastUsedEncKey(QStringLiteral("VideoWidth"))), 1234);
    // A cancelled window is still framed by "begin" and "end": three runs give six calls.
    EXPECT_EQ(delegate.calls, QStringList({"begin", "end", "begin", "end", "begin", "end"}));

    // Unknown and negative identifiers.
    manager.editFormatForID(987654, false);
    manager.editFormatForID(-1, false);
    // Still three: neither identifier opened a window.
    EXPECT_EQ(script.runs, 3);
    // The six calls of the three runs plus two more for the pair of refused identifiers.
    EXPECT_EQ(delegate.calls.size(), 8);
    // The delegate was declared after the manager and is destroyed first, so the manager must not
    // keep its address.
    manager.setDelegate(nullptr);
}

TEST_F(EnCodecParamsManagerTest, CreateStoresTheCustomFormatAndRemembersIt)
{
    EnCodecParamsManager manager;
    RecordingDelegate delegate;
    manager.setDelegate(&delegate);
    script.customInput = true;
    script.title = QStringLiteral("My Phone Format");
    script.edit = [](tagEncodeParamEx& p) { p.video.height = 480; };
    // Starts from built-in format 48; the new format gets an identifier of its own, which becomes
    // the current one.
    manager.editFormatForID(48, false);
    EncFormatMgr* formats = FormatSelectorTestSupport::formats();
    const auto custom = formats->formatItemForTitle(script.title);
    ASSERT_TRUE(custom);
    EXPECT_TRUE(custom->isCustomFormat());
    EXPECT_EQ(manager.currentFormatID(), custom->iD());
    EXPECT_EQ(stored(EnCodecParamsManager::lastUsedFormatIDKey()), custom->iD());
    // The new format has to head the recent list; -1 stands for an empty list and makes the check
    // fail instead of reading a null pointer.
    EXPECT_EQ(formats->recently().value(0) ? formats->recently().value(0)->iD() : -1, custom->iD());
    // The success call comes between "begin" and "end".
    EXPECT_EQ(delegate.calls, QStringList({"begin", QStringLiteral("added %1").arg(custom->iD()), "end"}));
    manager.setDelegate(nullptr);
}

TEST_F(EnCodecParamsManagerTest, TitleCheck)
{
    EncFormatMgr* formats = FormatSelectorTestSupport::formats();
    EnCodecParamsManager manager;
    const auto builtIn = formats->formatItemForID(48);
    script.customInput = true;
    script.title = QStringLiteral("Kept Title");
    // Creates the custom format that the last two rows of the table need.
    manager.editFormatForID(48, false);
    const auto custom = formats->formatItemForTitle(script.title);
    ASSERT_TRUE(custom);

    // An empty title is refused silently, while a title in use is refused with a warning. The
    // format being edited matters: "Kept Title" is allowed for its owner and refused for format
    // 48.
    const struct {
        int32_t format;
        const char* title;
        bool allowed;
        bool warned;
    } rows[] = {
        {48, "", false, false},
        {48, "A Fresh Title", true, false},
        {48, "MP4", false, true},                  // a built-in format's title
        {custom->iD(), "Kept Title", true, false}, // a custom format re-saved under its own title
        {48, "Kept Title", false, true},           // another format taking the custom format's title
    };
    for (const auto& row : rows) {
        warnings.clear();
        // Starts as the opposite of the expected answer, so a check that never writes to it fails.
        bool answer = !row.allowed;
        script.title = QString::fromUtf8(row.title);
        // Cancel keeps an allowed title from creating another format, which would disturb the
        // following rows.
        script.result = kEncSettingCancelResult;
        // The question is put while the window is running, because the manager has to look at that
        // window's title and format.
        script.edit = [&manager, &answer](tagEncodeParamEx&) { manager.willDoneIfContinue(&answer); };
        manager.editFormatForID(row.format, false);
        EXPECT_EQ(answer, row.allowed) << row.title;
        EXPECT_EQ(!warnings.isEmpty(), row.warned) << row.title;
    }
    ASSERT_TRUE(builtIn);
}

TEST_F(EnCodecParamsManagerTest, UsageLabel)
{
    EncFormatMgr* formats = FormatSelectorTestSupport::formats();
    const auto format = formats->formatItemForID(47);
    ASSERT_TRUE(format);
    tagEncodeParamEx defaults{};
    format->getDefaultSettings(&defaults);
    // The expected label rests on size and both bit rates being automatic in this format; a
    // changed catalogue stops the test here.
    ASSERT_TRUE(IsAutomaticOfEncParam(&defaults, kEncAutoSize) && IsAutomaticOfEncParam(&defaults, kEncAutoVbr) &&
                IsAutomaticOfEncParam(&defaults, kEncAutoAbr));
    tagEncodeParamEx edited = defaults;
    // These values differ from what an automatic setting shows, so they would appear in the label
    // if it were built from the record alone.
    edited.video.width = 999;
    edited.video.bitRate = 123;
    // Every value the defaults leave automatic reads "Smart", whatever was typed.
    EXPECT_EQ(EnCodecParamsManager::usageLabel(*format, edited),
              QStringLiteral("MP4_Smart_Smart-Smart_%1-%2")
                  .arg(FourCCToString(edited.video.fourCC), FourCCToString(edited.audio.fourCC)));

    const auto audio = formats->formatItemForID(201);
    ASSERT_TRUE(audio);
    tagEncodeParamEx audioRecord{};
    audio->getDefaultSettings(&audioRecord);
    // Video is switched off in this format, which is why its label has 0*0 in place of a size and
    // ends with the audio codec alone.
    ASSERT_NE(audioRecord.VideoDisable, 0);
    const QString label = EnCodecParamsManager::usageLabel(*audio, audioRecord);
    EXPECT_TRUE(label.startsWith(QStringLiteral("MP3_0*0_"))) << label.toStdString();
    EXPECT_TRUE(label.endsWith(FourCCToString(audioRecord.audio.fourCC))) << label.toStdString();
}
