/*
 * Exercises the VR conversion page from the naming of the output to the finished file, partly
 * through its static helpers and partly through its widgets and the VRConverter host. The status
 * number links the tests: 0 is idle, 2 waiting, 3 converting, and 5, 6 and 7 are the ends
 * cancelled, failed and succeeded, so waits look for 5 or more. Questions are modal, so the
 * callback that answers one is registered before the call that raises it. The output folder and
 * similar settings are shared by the whole process, and tests that depend on them store their own
 * values first.
 */
#include "MainModule/ToolBox/VRConverter/VRConvertionViewCtrl.h"

#include "ConverterTestSupport.h"
#include "VRTestSupport.h"

#include "BasicModule/MessageBox/MGMessageBox.h"
#include "BasicModule/Preferences/PreferencesConstants.h"
#include "DataModule/Converter/Controller/VRSetting/VRIMageRadioButton.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/Control/ThinProgressView.h"
#include "Foundation/Common/CommonFunUI.h"
#include "Foundation/ThemeKit/ThemeManager.h"
#include "Foundation/UIManager/UIManager.h"
#include "MainModule/ToolBox/MaskView.h"
#include "MainModule/ToolBox/NSWindowEx.h"
#include "MainModule/ToolBox/ResponseView.h"
#include "MainModule/ToolBox/ToolBoxConstants.h"
#include "MainModule/ToolBox/VRConverter/VRConverter.h"
#include "Platform/UserDefaults.h"
#include "Velmora/EncFormatMgr.h"
#include "Velmora/IM_ConvertTask.h"

#include "support/FakeFileManager.h"
#include "support/ModalWait.h"
#include "support/PrivateSessionBus.h"
#include "support/TestHome.h"
#include "support/TestWait.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

using ConverterTestSupport::formats;

namespace {

// The dark theme's sheets, as the application loads them.
class ThemeEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        ThemeManager::share().setTheme(ThemeManager::darkTheme());
        UIManager::reloadConfigs();
    }
};
// The variable exists only so that the registration runs during static initialisation, before the
// tests start. GoogleTest takes ownership of the environment and deletes it, so nothing here may
// do so.
const ::testing::Environment* const kTheme = ::testing::AddGlobalTestEnvironment(new ThemeEnvironment);

QString touch(const QString& path)
{
    // Callers pass paths such as a/clip.mp4 in an empty folder and rely on the parent being
    // created as well. The single byte is no valid media, and its size later serves to show that a
    // file was left alone.
    TestHome::writeFile(path, "x");
    return path;
}

} // namespace

TEST(VRConverter, OutputNames)
{
    QTemporaryDir output;
    ASSERT_TRUE(output.isValid());
    const QString o = output.path();
    // A final _VR with or without a number is dropped before _VR is added, so clip_VR2 becomes
    // clip and then clip_VR. Only the last extension is removed, which keeps the dot in my.movie,
    // and the match is case-sensitive, so clip_vr becomes clip_vr_VR.
    const struct {
        const char* input;
        const char* expected;
    } rows[] = {{"/a/clip_VR2.mov", "clip_VR.mp4"},
                {"/a/my.movie.mov", "my.movie_VR.mp4"},
                {"/a/clip_vr.mov", "clip_vr_VR.mp4"},
                {"/a/clip_VR.mp4", "clip_VR.mp4"}};
    for (const auto& row : rows) {
        EXPECT_EQ(VRConvertionViewCtrl::rename(QLatin1String(row.input), o),
                  o + QLatin1Char('/') + QLatin1String(row.expected))
            << row.input;
    }
    // When the name is taken, a number counted from 1 is added. With clip_VR.mp4 present the
    // result is clip_VR1.mp4, even though the input itself ends in 2; with both present it is
    // clip_VR2.mp4.
    touch(o + QStringLiteral("/clip_VR.mp4"));
    EXPECT_EQ(VRConvertionViewCtrl::rename(QStringLiteral("/a/clip_VR2.mov"), o), o + QStringLiteral("/clip_VR1.mp4"));
    touch(o + QStringLiteral("/clip_VR1.mp4"));
    EXPECT_EQ(VRConvertionViewCtrl::rename(QStringLiteral("/a/clip.mov"), o), o + QStringLiteral("/clip_VR2.mp4"));
    // Without a folder or without an input there is no name to propose, and the result is empty.
    EXPECT_TRUE(VRConvertionViewCtrl::rename(QStringLiteral("/a/clip.mov"), QString()).isEmpty());
    EXPECT_TRUE(VRConvertionViewCtrl::rename(QString(), o).isEmpty());
}

TEST(VRConverter, ResultCodesFromTheTopDown)
{
    ASSERT_TRUE(formats());
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString source = touch(folder.filePath(QStringLiteral("not media.mp4")));
    const QString output = folder.filePath(QStringLiteral("out.mp4"));
    const auto vive = formats()->formatItemForID(0);
    ASSERT_TRUE(vive);
    // The early rows break several rules at once, and the expected code shows which check comes
    // first: blank input 2, missing input 3, no format 5, blank output 4, same file 6, and last
    // the engine's refusal 1. The codes do not rise with the order of the checks, so they say
    // nothing about it.
    const struct {
        const char* what;
        QString input;
        bool format;
        QString output;
        int expected;
    } rows[] = {
        {"blank input, before a missing format", QStringLiteral("  "), false, QString(), 2},
        {"missing input, before a missing format", folder.filePath(QStringLiteral("gone.mp4")), false, QString(), 3},
        {"no format, before a blank output", source, false, QString(), 5},
        {"blank output", source, true, QStringLiteral(" "), 4},
        {"output is the input", source, true, source, 6},
        {"a file the engine cannot read", source, true, output, 1},
    };
    for (const auto& row : rows) {
        VRConvertionViewCtrl ctrl;
        EXPECT_EQ(ctrl.convertWithMode(3, row.format ? vive : nullptr, row.input, row.output), row.expected)
            << row.what;
        // A refused call must leave the page as it was: still idle and without a task.
        EXPECT_EQ(ctrl.statu(), 0u) << row.what;
        EXPECT_FALSE(ctrl.task()) << row.what;
    }
    // The last row gets as far as the engine, and even then no output file may be left behind.
    EXPECT_FALSE(QFileInfo::exists(output));
    EXPECT_EQ(VRConvertionViewCtrl::errorText(6),
              QStringLiteral("The input and output path can't be the same. Please select a different output path."));
    // A code without a text of its own falls back to a general message.
    EXPECT_EQ(VRConvertionViewCtrl::errorText(99), QStringLiteral("Unknown error."));

    // Through the button: the warning names the reason; the fields keep their texts.
    VRConvertionViewCtrl ctrl;
    ctrl.inputField()->setText(source);
    ctrl.outputField()->setText(source);
    QString note;
    // The output exists (it is the source): "Replace", then the warning.
    ModalWait::whenShown<MGMessageBox>([&note](MGMessageBox& question) {
        // The second waiter is set only after "Replace" has answered the question, so that it
        // waits for the warning and does not catch the same box again.
        question.secondButton()->click();
        ModalWait::whenShown<MGMessageBox>([&note](MGMessageBox& box) {
            note = box.noteField()->text();
            box.defaultButton()->click();
        });
    });
    ctrl.clickConvert();
    EXPECT_EQ(note, VRConvertionViewCtrl::errorText(6));
    EXPECT_EQ(ctrl.outputField()->text(), source);
}

TEST(VRConverter, TheSourceIsNeverTheOutputUnderAnotherName)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString source = touch(folder.filePath(QStringLiteral("a/clip.mp4")));
    // The link points to the folder, so link/clip.mp4 and a/clip.mp4 are one file reached by two
    // paths.
    const QString link = folder.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(folder.filePath(QStringLiteral("a")), link));
    const QString hard = folder.filePath(QStringLiteral("hard.mp4"));
    // A hard link is a second name for the same file. Neither path can be resolved into the other,
    // so cleaning up or resolving the paths is not enough; the files themselves have to be
    // compared.
    ASSERT_EQ(::link(QFile::encodeName(source).constData(), QFile::encodeName(hard).constData()), 0);
    // The first two outputs differ from the source only in spelling, the next two reach it through
    // the links. The last two do not exist yet and must count as different, or every new output
    // would be refused.
    const struct {
        QString output;
        bool same;
    } rows[] = {
        {folder.path() + QStringLiteral("/a//clip.mp4"), true},
        {folder.path() + QStringLiteral("/a/./clip.mp4"), true},
        {link + QStringLiteral("/clip.mp4"), true},
        {hard, true},
        {folder.filePath(QStringLiteral("a/clip_VR.mp4")), false},
        {link + QStringLiteral("/new.mp4"), false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(VRConvertionViewCtrl::isSamePath(source, row.output), row.same) << qPrintable(row.output);
    }
    ASSERT_TRUE(formats());
    VRConvertionViewCtrl ctrl;
    EXPECT_EQ(ctrl.convertWithMode(1, formats()->formatItemForID(0), source, link + QStringLiteral("/clip.mp4")), 6);
    // Still the one byte that touch() wrote: the refused conversion has not opened the source for
    // writing.
    EXPECT_EQ(QFileInfo(source).size(), 1);
}

TEST(VRConverter, OutputFolderRules)
{
    UserDefaults& settings = UserDefaults::standard();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString converted = folder.filePath(QStringLiteral("converted"));
    // Sets the fallback that is used when the remembered output folder is of no use.
    CommonFunUI::setDir(converted, kUDKeyConvertedPath);

    // A file at the key: its folder.
    const QString file = touch(folder.filePath(QStringLiteral("chosen/last.mp4")));
    settings.setObject(file, kVROutputPathKey);
    EXPECT_EQ(VRConvertionViewCtrl::userDefaultOutputDir(), folder.filePath(QStringLiteral("chosen")));
    // A folder at the key: itself.
    settings.setObject(folder.filePath(QStringLiteral("chosen")), kVROutputPathKey);
    EXPECT_EQ(VRConvertionViewCtrl::userDefaultOutputDir(), folder.filePath(QStringLiteral("chosen")));
    // Nothing at the key: the converted folder, made.
    settings.setObject(folder.filePath(QStringLiteral("gone")), kVROutputPathKey);
    EXPECT_EQ(VRConvertionViewCtrl::userDefaultOutputDir(), converted);
    EXPECT_TRUE(QFileInfo(converted).isDir());
    // A remembered folder that has disappeared is not created again; only the fallback is.
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("gone"))));
    // A folder that cannot be made (under a file): nothing, and the output field stays.
    settings.setObject(QString(), kVROutputPathKey);
    CommonFunUI::setDir(file + QStringLiteral("/Converted"), kUDKeyConvertedPath);
    EXPECT_TRUE(VRConvertionViewCtrl::userDefaultOutputDir().isEmpty());
    VRConvertionViewCtrl ctrl;
    ctrl.outputField()->setText(QStringLiteral("/kept.mp4"));
    ctrl.setOpenPanel([&](QWidget*) { return file; });
    ctrl.clickLoad();
    EXPECT_EQ(ctrl.inputField()->text(), file);
    EXPECT_EQ(ctrl.outputField()->text(), QStringLiteral("/kept.mp4"));
    // A missing default folder only prevents a name from being proposed. The input is loaded and
    // the typed output stands, so converting remains possible.
    EXPECT_TRUE(ctrl.convertButton()->isEnabled());
}

TEST(VRConverter, ProgressAndStatusTable)
{
    VRConvertionViewCtrl ctrl;
    EXPECT_EQ(ctrl.mode(), 1);
    EXPECT_EQ(ctrl.format(), 0u);
    EXPECT_TRUE(ctrl.modeButton(1)->isChecked());
    EXPECT_TRUE(ctrl.headsetButton(0)->isChecked());
    // Nothing has been loaded yet, so there is nothing to convert; in OutputFolderRules the button
    // is enabled once a file has been picked.
    EXPECT_FALSE(ctrl.convertButton()->isEnabled());
    const struct {
        int percent;
        double bar;
        const char* tip;
    } rows[] = {{0, 0.0, "Converting VR Video:0%"},
                {42, 0.42, "Converting VR Video:42%"},
                {100, 1.0, "Converting VR Video:100%"}};
    for (const auto& row : rows) {
        // The setter takes a percentage while the bar runs from 0 to 1, so 42 gives 0.42 and the
        // text keeps the 42.
        ctrl.setProgress(row.percent);
        EXPECT_DOUBLE_EQ(ctrl.progressValue(), row.bar) << row.percent;
        EXPECT_EQ(ctrl.tipLabel()->text(), QLatin1String(row.tip));
    }

    ctrl.view()->show();
    ctrl.setStatu(2);
    EXPECT_EQ(ctrl.tipLabel()->text(), QStringLiteral("Waiting for converting\u2026"));
    EXPECT_FALSE(ctrl.convertButton()->isEnabled());
    EXPECT_FALSE(ctrl.responseView()->canResponse());
    ASSERT_TRUE(ctrl.viewMask());
    // The mask reaches its size over time, so its geometry is polled until it covers the response
    // view. The collapse to height 0 after the conversion is awaited in the same way.
    ASSERT_TRUE(TestWait::until([&] { return ctrl.viewMask()->geometry() == ctrl.responseView()->geometry(); }, 3000));
    // One button serves both purposes: it is disabled while the task waits, becomes an enabled
    // "Cancel" while converting, and returns to "Convert" at the end.
    ctrl.setStatu(3);
    EXPECT_EQ(ctrl.convertButton()->text(), QStringLiteral("Cancel"));
    EXPECT_TRUE(ctrl.convertButton()->isEnabled());
    ctrl.setStatu(7);
    EXPECT_EQ(ctrl.tipLabel()->text(), QStringLiteral("Convert successfully!"));
    EXPECT_EQ(ctrl.convertButton()->text(), QStringLiteral("Convert"));
    EXPECT_TRUE(ctrl.responseView()->canResponse());
    EXPECT_TRUE(ctrl.progressIndicator()->isHidden());
    ASSERT_TRUE(TestWait::until([&] { return ctrl.viewMask()->height() == 0; }, 3000));

    // Mode and headset buttons by tag.
    QTest::mouseClick(ctrl.modeButton(4), Qt::LeftButton);
    QTest::mouseClick(ctrl.headsetButton(2), Qt::LeftButton);
    EXPECT_EQ(ctrl.mode(), 4);
    EXPECT_EQ(ctrl.format(), 2u);
    // The mode buttons exclude one another: choosing 4 must also release 1, which was checked at
    // the start.
    for (int32_t mode = 0; mode < 6; ++mode) {
        EXPECT_EQ(ctrl.modeButton(mode)->isChecked(), mode == 4);
    }
    EXPECT_FALSE(ctrl.headsetButton(0)->isChecked());
}

TEST(VRConverter, AnExistingOutputIsReplacedOnlyWhenTheUserSaysSo)
{
    ASSERT_TRUE(formats());
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A real clip is needed here, because the second half of the test starts an actual conversion.
    const QString source = VRTestSupport::wideClip(3);
    ASSERT_FALSE(source.isEmpty());
    const QString existing = touch(folder.filePath(QStringLiteral("clip_VR.mp4")));
    VRConvertionViewCtrl ctrl;
    QStringList panelStarts;
    ctrl.setSavePanel([&](QWidget*, const QString& start) {
        panelStarts << start;
        return folder.filePath(QStringLiteral("other"));
    });
    ctrl.inputField()->setText(source);
    ctrl.outputField()->setText(existing);
    QString question;
    ModalWait::whenShown<MGMessageBox>([&question](MGMessageBox& box) {
        question = box.messageField()->text();
        box.defaultButton()->click(); // "Cancel": the save panel, with the current name
    });
    ctrl.clickConvert();
    EXPECT_EQ(question, existing + QStringLiteral(" already exists. Do you want to replace it?"));
    EXPECT_EQ(panelStarts, QStringList{existing});
    // Choosing another name does not start the conversion; the user has to press Convert again.
    EXPECT_FALSE(ctrl.task());
    // The typed name takes the extension, and the folder is remembered.
    EXPECT_EQ(ctrl.outputField()->text(), folder.filePath(QStringLiteral("other.mp4")));
    EXPECT_EQ(UserDefaults::standard().stringForKey(kVROutputPathKey), folder.path());

    // The save panel has changed the field to other.mp4, so the existing name is put back to raise
    // the question a second time.
    ctrl.outputField()->setText(existing);
    ModalWait::whenShown<MGMessageBox>([](MGMessageBox& box) { box.secondButton()->click(); }); // "Replace"
    ctrl.clickConvert();
    ASSERT_TRUE(ctrl.task());
    EXPECT_EQ(ctrl.targetPath(), existing);
    // The status is read directly after this call, with no wait, so stop() has to reach the
    // cancelled state before it returns.
    ctrl.stop();
    EXPECT_EQ(ctrl.statu(), 5u);
    EXPECT_EQ(ctrl.tipLabel()->text(), QStringLiteral("Convert Canceled"));
}

TEST(VRConverter, AnUnwritableFolderFails)
{
    ASSERT_TRUE(formats());
    const QString source = VRTestSupport::wideClip(3);
    ASSERT_FALSE(source.isEmpty());
    // Not writable even for the superuser.
    const QString locked = QStringLiteral("/proc");
    VRConvertionViewCtrl ctrl;
    ctrl.inputField()->setText(source);
    ctrl.outputField()->setText(locked + QStringLiteral("/clip_VR.mp4"));
    ctrl.clickConvert();
    // The folder is not checked before the start: a task is created, and the problem shows up as
    // status 6 while it runs, not as one of the result codes.
    ASSERT_TRUE(ctrl.task());
    ASSERT_TRUE(TestWait::until([&] { return ctrl.statu() >= 5; }, 120000));
    EXPECT_EQ(ctrl.statu(), 6u);
    EXPECT_EQ(ctrl.tipLabel()->text(), QStringLiteral("Convert failed"));
    EXPECT_FALSE(QFileInfo::exists(locked + QStringLiteral("/clip_VR.mp4")));
}

TEST(VRConverter, ClosingWhileConvertingAsksFirst)
{
    ASSERT_TRUE(formats());
    // 60 instead of the 3 used elsewhere, so that the conversion is still running while both
    // questions are asked and answered.
    const QString source = VRTestSupport::wideClip(60);
    ASSERT_FALSE(source.isEmpty());
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString output = folder.filePath(QStringLiteral("long_VR.mp4"));
    VRConverter host;
    // Held outside the callback so that the final state of the task can be read after the window
    // and its page are gone.
    std::shared_ptr<IM_ConvertTask> task;
    bool stillOpenAfterNo = false;
    QStringList questions;
    ModalWait::whenShown<NSWindowEx>([&](NSWindowEx& window) {
        auto* ctrl = qobject_cast<VRConvertionViewCtrl*>(window.viewController());
        ASSERT_TRUE(ctrl);
        ctrl->inputField()->setText(source);
        // Nothing exists at this path, so clickConvert() starts without asking about replacing.
        ctrl->outputField()->setText(output);
        ctrl->clickConvert();
        task = ctrl->task();
        ASSERT_TRUE(TestWait::until([&] { return ctrl->statu() == 3; }, 60000)) << ctrl->statu();
        ModalWait::whenShown<MGMessageBox>([&](MGMessageBox& box) {
            questions << box.messageField()->text();
            box.secondButton()->click(); // "No"
        });
        // The question is asked inside close(), which returns false when the answer is "No"
        // because the window refuses to close.
        EXPECT_FALSE(window.close());
        // Remembered here and checked after show() has returned: refusing must leave the window
        // visible, the status at 3 and the task active.
        stillOpenAfterNo = window.isVisible() && ctrl->statu() == 3 && task->isActive();
        ModalWait::whenShown<MGMessageBox>([&](MGMessageBox& box) {
            questions << box.messageField()->text();
            // Here "Cancel" agrees to cancel the conversion and so lets the window close, unlike
            // in the question about replacing a file, where the default button backs out.
            box.defaultButton()->click(); // "Cancel"
        });
        window.close();
    });
    // Blocks until the window has closed, so everything in the callback above happens during this
    // call.
    host.show();
    EXPECT_TRUE(stillOpenAfterNo);
    // The same text twice: answering "No" once does not suppress the question at the next attempt.
    EXPECT_EQ(questions, QStringList(2, QStringLiteral("Are you sure you want to cancel converting?")));
    ASSERT_TRUE(task);
    EXPECT_EQ(task->state(), ConvertTaskStateCancelled);
    // Cancelling must not leave a partly written file at the output path.
    EXPECT_FALSE(QFileInfo::exists(output));
    EXPECT_FALSE(host.window()); // the next show builds a new window
}

TEST(VRConverter, ConvertsA2To1ClipToSideBySideSphericalVideoAndRevealsIt)
{
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.isRunning()) << qPrintable(bus.error());
    // Done before the page exists, so that its request to show the result goes to the fake file
    // manager on this bus.
    bus.makeSessionBus();
    FakeFileManager fileManager;
    ASSERT_TRUE(fileManager.serveOn(bus));

    ASSERT_TRUE(formats());
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString source = folder.filePath(QStringLiteral("clip.mp4"));
    ASSERT_TRUE(QFile::copy(VRTestSupport::wideClip(3), source));
    // With this folder remembered, picking clip.mp4 fills the output field with clip_VR.mp4 in the
    // same folder.
    UserDefaults::standard().setObject(folder.path(), kVROutputPathKey);

    VRConvertionViewCtrl ctrl;
    ctrl.setOpenPanel([&](QWidget*) { return source; });
    ctrl.view()->show();
    QTest::mouseClick(ctrl.chooseFileButton(), Qt::LeftButton);
    const QString output = folder.filePath(QStringLiteral("clip_VR.mp4"));
    EXPECT_EQ(ctrl.outputField()->text(), output);
    QTest::mouseClick(ctrl.modeButton(3), Qt::LeftButton);
    QTest::mouseClick(ctrl.headsetButton(0), Qt::LeftButton);
    QTest::mouseClick(ctrl.convertButton(), Qt::LeftButton);
    ASSERT_TRUE(ctrl.task());
    // Any final state ends the wait, so a failure is reported at once, together with the task's
    // error text, instead of after the full timeout.
    ASSERT_TRUE(TestWait::until([&] { return ctrl.statu() >= 5; }, 180000));
    ASSERT_EQ(ctrl.statu(), 7u) << qPrintable(ctrl.task()->errorText());
    ASSERT_TRUE(QFileInfo(output).isFile());
    // Two separate entries are needed in the file: one describes the projection, the other how the
    // pictures for the two eyes are arranged. The list is printed on failure to show what was
    // written instead.
    const QStringList sideData = VRTestSupport::videoSideData(output);
    EXPECT_TRUE(sideData.contains(QStringLiteral("Spherical Mapping:equirectangular")))
        << qPrintable(sideData.join(','));
    EXPECT_TRUE(sideData.contains(QStringLiteral("Stereo 3D:side by side"))) << qPrintable(sideData.join(','));
    // The request to show the file comes over the bus and may arrive after the status has changed
    // to 7.
    ASSERT_TRUE(TestWait::until([&] { return !fileManager.shown.isEmpty(); })) << "no ShowItems call";
    EXPECT_EQ(fileManager.shown.first(), QStringList{QUrl::fromLocalFile(output).toString(QUrl::FullyEncoded)});
}
