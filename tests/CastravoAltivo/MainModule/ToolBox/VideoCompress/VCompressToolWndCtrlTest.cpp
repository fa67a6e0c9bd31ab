/*
 * Tests the compressor window from loading a file to the finished output. Most tests swap the
 * engine's task for a scripted one through the task factory: an item is loaded, Compress creates
 * and starts the task, and the test then plays the engine by setting the task's state and calling
 * the window's progress and end handlers. The last two tests go through the drop target and the
 * real engine instead, and measure the written files. Smaller tests cover the choice of a free
 * output name and the texts derived from paths and categories.
 */
#include "MainModule/ToolBox/VideoCompress/VCompressToolWndCtrl.h"

#include "ConverterTestSupport.h"
#include "VideoCompressTestSupport.h"

#include "BasicModule/MessageBox/MGMessageBox.h"
#include "BasicModule/Preferences/PreferencesConstants.h"
#include "DataModule/Converter/Model/External/IM_MediaItem+Extended.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/Control/MGPullDownButton.h"
#include "Foundation/CocoaControl/Control/ThinProgressView.h"
#include "Foundation/Common/CommonFunUI.h"
#include "MainModule/ToolBox/ResponseView.h"
#include "MainModule/ToolBox/VideoCompress/VCompressSettingViewCtrl.h"
#include "Menvoy/CMMenu.h"
#include "Menvoy/CMMenuItem.h"
#include "Questrel/IM_MediaItem.h"
#include "Questrel/QVLoadingInfo.h"
#include "Velmora/EncFormatMgr.h"
#include "Velmora/FormatCategory.h"
#include "Velmora/FormatItem.h"

#include "support/MediaFixtures.h"
#include "support/ModalWait.h"
#include "support/TestHome.h"
#include "support/TestWait.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

using namespace ConverterTestSupport;
using VideoCompressTestSupport::ScriptedTask;

namespace {

// The compressor with the scripted task in place of the engine's.
struct ScriptedTool {
    // The factory runs when Compress is clicked and keeps the new task here, replacing the one
    // before. The delegate it is offered is ignored, so the window hears of progress through
    // report() alone. The lambda holds this object's address, so the object must stay where it is
    // while the tool can still start tasks.
    ScriptedTool()
    {
        tool.setTaskFactory([this](std::shared_ptr<IM_MediaItem> item, const QString& outputFile,
                                   std::weak_ptr<IM_ConvertTaskDelegate>) {
            task = std::make_shared<ScriptedTask>(std::move(item), outputFile);
            return task;
        });
    }
    // Hands the item straight to the import callback, without the drop target or the loader.
    void load(const std::shared_ptr<IM_MediaItem>& item)
    {
        tool.importFileDidEnd(nullptr, {QVariant::fromValue(item)}, {});
    }
    // State and percentage are set before the handlers run, because those are given nothing but
    // the task. Both handlers are called for every state, so the end handler also sees tasks that
    // are still converting and must leave them alone. Compress has to be clicked first, or there
    // is no task.
    void report(ConvertTaskState state, int32_t percent = 0)
    {
        task->setState(state);
        task->setPercent(percent);
        tool.mediaConvertProgressTask(*task);
        tool.mediaConvertEndTask(*task);
    }

    VCompressToolWndCtrl tool;
    std::shared_ptr<ScriptedTask> task;
};

// Probes again on every call, so two calls give two separate items. Null means the clip could not
// be made.
std::shared_ptr<IM_MediaItem> probedClip()
{
    const QString path = MediaFixtures::videoWithAudio();
    return path.isEmpty() ? nullptr : probedWithFormat(path, kMP4FormatId);
}

QString touch(const QString& folder, const QString& name)
{
    const QString path = QDir(folder).filePath(name);
    // One byte of content lets a test see later that the file was not overwritten.
    TestHome::writeFile(path, "x");
    return path;
}

} // namespace

TEST(VCompressTool, FreeOutputTitlesInTheFolderWritten)
{
    ASSERT_TRUE(formats());
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const char* name : {"clip(3).mp4", "clip(a).mp4", "(12).mp4", "two.mp4", "two(1).mp4"}) {
        touch(folder.path(), QString::fromLatin1(name));
    }
    struct Case {
        const char* title;
        const char* chosen;
    };
    // A number in brackets is dropped before counting: "clip(3)" is taken, so counting restarts
    // from "clip" and gives "clip(1)". "(a)" is no number, and "(12)" has no name in front of it,
    // so both are kept whole and get "(1)" added. "two" and "two(1)" exist, so "two(2)" is next.
    // An unused title stays as it is.
    const Case cases[] = {
        {"clip(3)", "clip(1)"}, {"clip(a)", "clip(a)(1)"}, {"(12)", "(12)(1)"}, {"two", "two(2)"}, {"free", "free"},
    };
    VCompressToolWndCtrl tool;
    for (const Case& c : cases) {
        auto item = itemWithFormat(kMP4FormatId);
        item->setDstName(QString::fromLatin1(c.title) + QStringLiteral(".mp4"));
        tool.autoRenameMediaItem(item.get(), folder.path());
        EXPECT_EQ(item->dstTitle(), QString::fromLatin1(c.chosen)) << c.title;
    }
    // No item at all must be accepted without a crash.
    tool.autoRenameMediaItem(nullptr, folder.path());
}

TEST(VCompressTool, SourceAndCategoryTexts)
{
    EXPECT_EQ(VCompressToolWndCtrl::safeOutputTitle(QStringLiteral("a:b/c")), QStringLiteral("a-b-c"));
    struct Case {
        const char* path;
        const char* shown;
    };
    // DVD index files show as VOB in either letter case, even with a title number such as ":3"
    // behind the extension. A path without an extension gives an empty text.
    const Case formats[] = {{"/dvd/VIDEO_TS/VTS_01_0.IFO", "VOB"},
                            {"/media/clip.mp4", "MP4"},
                            {"/dvd/VIDEO_TS/VTS_02_0.ifo:3", "VOB"},
                            {"/media/noext", ""}};
    for (const Case& c : formats) {
        EXPECT_EQ(VCompressToolWndCtrl::sourceFormatText(QString::fromLatin1(c.path)), QString::fromLatin1(c.shown))
            << c.path;
    }
    for (const char* title : {"YouTube", "Facebook", "Vimeo"}) {
        EXPECT_TRUE(VCompressToolWndCtrl::needsHttpMp4Repair(QString::fromLatin1(title))) << title;
    }
    // The titles are compared exactly, so the lower-case "youtube" does not count.
    for (const char* title : {"youtube", "MP4", ""}) {
        EXPECT_FALSE(VCompressToolWndCtrl::needsHttpMp4Repair(QString::fromLatin1(title))) << title;
    }
}

TEST(VCompressTool, LoadCompressProgressAndResults)
{
    ASSERT_TRUE(formats());
    auto first = probedClip();
    auto second = probedClip();
    ASSERT_TRUE(first && second);
    first->setDstTitle(QStringLiteral("a:b/c"));
    ScriptedTool scripted;
    VCompressToolWndCtrl& tool = scripted.tool;
    EXPECT_FALSE(tool.btnCompress()->isEnabled());

    // Only the first loaded item is used; its title loses ":" and "/".
    tool.importFileDidEnd(nullptr, {QVariant::fromValue(first), QVariant::fromValue(second)}, {});
    ASSERT_EQ(tool.mediaItem(), first);
    EXPECT_EQ(first->dstTitle(), QStringLiteral("a-b-c"));
    EXPECT_EQ(first->formatId(), kMP4FormatId);
    EXPECT_TRUE(tool.btnCompress()->isEnabled());
    EXPECT_FALSE(tool.contentPage()->isHidden());
    EXPECT_EQ(tool.formatLabel()->text(), QStringLiteral("MP4"));
    EXPECT_EQ(tool.outputPathField()->text(), compressOutputPath());

    // The name is made free in the output path field's folder, not in the stored one.
    QTemporaryDir stored;
    QTemporaryDir chosen;
    ASSERT_TRUE(stored.isValid() && chosen.isValid());
    // The stored folder is empty and the chosen one already holds the name. If the wrong folder
    // were searched, the title would stay "a-b-c" and the "(1)" below would be missing.
    ASSERT_TRUE(CommonFunUI::setDir(stored.path(), kVideoCompressOutputPathKey));
    const QString existing = touch(chosen.path(), QStringLiteral("a-b-c.mp4"));
    tool.outputPathField()->setText(chosen.path());
    tool.clickBtnCompress();
    ASSERT_TRUE(scripted.task);
    EXPECT_EQ(scripted.task->outputFile(), QDir(chosen.path()).filePath(QStringLiteral("a-b-c(1).mp4")));
    // The file that was already there still has its single byte.
    EXPECT_EQ(QFileInfo(existing).size(), 1);
    EXPECT_FALSE(scripted.task->httpMp4Repair());
    EXPECT_EQ(scripted.task->started, 1);
    // The window stays in Prepare until the first progress report. Until then the page is masked
    // and the button disabled, so a second click cannot start another task.
    EXPECT_EQ(tool.windowState(), VCompressToolWndCtrl::WindowState::Prepare);
    EXPECT_TRUE(tool.maskView());
    EXPECT_FALSE(tool.contentPage()->canResponse());
    EXPECT_FALSE(tool.btnCompress()->isEnabled());

    // The first report at 0% already moves the window to Convert, and the Compress button now
    // serves as Cancel.
    scripted.report(ConvertTaskStateConverting, 0);
    EXPECT_EQ(tool.windowState(), VCompressToolWndCtrl::WindowState::Convert);
    EXPECT_EQ(tool.progressLabel()->text(), QStringLiteral("Compressing:0%"));
    EXPECT_DOUBLE_EQ(tool.progressBar()->progress(), 0.0);
    EXPECT_EQ(tool.btnCompress()->text(), QStringLiteral("Cancel"));
    scripted.report(ConvertTaskStateConverting, 100);
    EXPECT_EQ(tool.progressLabel()->text(), QStringLiteral("Compressing:100%"));
    // The bar runs from 0 to 1, not to 100.
    EXPECT_GT(tool.progressBar()->progress(), 0.99);

    scripted.report(ConvertTaskStateSucceeded, 100);
    EXPECT_EQ(tool.windowState(), VCompressToolWndCtrl::WindowState::Success);
    EXPECT_EQ(tool.bottomPage(), VCompressToolWndCtrl::BottomPage::Success);
    EXPECT_EQ(tool.progressLabel()->text(), QStringLiteral("Convert successfully!"));
    EXPECT_FALSE(tool.maskView());
    // Done is what brings back the normal page and the button's first caption; success alone
    // leaves the result on show.
    tool.clickBtnDone();
    EXPECT_EQ(tool.windowState(), VCompressToolWndCtrl::WindowState::Normal);
    EXPECT_TRUE(tool.progressPage()->isHidden());
    EXPECT_EQ(tool.btnCompress()->text(), QStringLiteral("Compress"));

    // A second compression cancels nothing left running, and a failure offers Retry.
    tool.clickBtnCompress();
    scripted.report(ConvertTaskStateFailed);
    EXPECT_EQ(tool.bottomPage(), VCompressToolWndCtrl::BottomPage::Failed);
    EXPECT_EQ(tool.progressLabel()->text(), QStringLiteral("Convert failed!"));
    // Retry leads back to the normal state, from which Compress has to be clicked again.
    tool.clickBtnRetry();
    EXPECT_EQ(tool.windowState(), VCompressToolWndCtrl::WindowState::Normal);

    // A result more than a tenth over the chosen size still succeeds, and says so.
    const int64_t target = tool.settingViewCtrl()->fileSize();
    ASSERT_GT(target, 0);
    tool.clickBtnCompress();
    // The output name is known only once the task exists, and the size must be on disk before
    // success is reported. For a target of 1000000 bytes this writes 1200010, well over the
    // 1100000 that a tenth allows; the extra 10 bytes make up for integer division on small
    // targets.
    TestHome::writeFile(scripted.task->outputFile(), QByteArray(int(target * 12 / 10) + 10, 'x'));
    scripted.report(ConvertTaskStateSucceeded, 100);
    EXPECT_EQ(tool.progressLabel()->text(),
              QStringLiteral("Convert successfully!\nThe file is larger than the size you chose."));
}

TEST(VCompressTool, ClosingWhileATaskWaitsAsksFirst)
{
    ASSERT_TRUE(formats());
    auto item = probedClip();
    ASSERT_TRUE(item);
    ScriptedTool scripted;
    scripted.load(item);
    scripted.tool.show();
    scripted.tool.clickBtnCompress();
    ASSERT_TRUE(scripted.task);
    // Nothing has been reported yet, so this covers a task that was started but is still waiting.
    ASSERT_EQ(scripted.task->state(), ConvertTaskStateWaiting);

    // "No" keeps the task and the window.
    ModalWait::whenShown<MGMessageBox>([](MGMessageBox& box) { box.secondButton()->click(); });
    scripted.tool.close();
    EXPECT_TRUE(scripted.tool.isVisible());
    // The task is paused while the question is open and resumed on "No", once each.
    EXPECT_EQ(scripted.task->paused, 1);
    EXPECT_EQ(scripted.task->resumed, 1);
    EXPECT_EQ(scripted.task->cancelled, 0);

    // The default answer cancels the task and lets the window close.
    ModalWait::whenShown<MGMessageBox>([](MGMessageBox& box) { box.defaultButton()->click(); });
    // Closing a second time asks again, and this answer ends both the task and the window.
    scripted.tool.close();
    EXPECT_FALSE(scripted.tool.isVisible());
    EXPECT_EQ(scripted.task->cancelled, 1);
}

TEST(VCompressTool, WebCategoriesGetWebMp4Repair)
{
    ASSERT_TRUE(formats());
    int32_t youTubeId = -1;
    // The format is recognised by its category title, so the test does not depend on which of
    // these IDs is the YouTube one. If none is, youTubeId stays at -1 and the assertion below
    // stops the test.
    for (int32_t id : {600, 601, 602, 603}) {
        const auto format = formats()->formatItemForID(id);
        if (format && format->category() && format->category()->title() == QLatin1String("YouTube")) {
            youTubeId = id;
            break;
        }
    }
    ASSERT_GE(youTubeId, 0) << "the catalogue has a YouTube format";
    auto item = probedClip();
    ASSERT_TRUE(item);
    ScriptedTool scripted;
    scripted.load(item);
    QTemporaryDir folder;
    scripted.tool.outputPathField()->setText(folder.path());
    // Comes after the load, which puts the item into MP4, and before Compress, which creates the
    // task that carries the repair flag.
    scripted.tool.setConverterFormat(*item, youTubeId);
    scripted.tool.clickBtnCompress();
    ASSERT_TRUE(scripted.task);
    EXPECT_TRUE(scripted.task->httpMp4Repair());
}

TEST(VCompressTool, AviAndWmvAtTheSmallestSizeEndWithinATenthOfIt)
{
    // Their encoders cannot go below their coarsest quantiser: the smallest size offered allows
    // for that, so what is written keeps to it.
    ASSERT_TRUE(formats());
    const QString source = VideoCompressTestSupport::noisyClip();
    ASSERT_FALSE(source.isEmpty());
    for (const char* title : {"AVI", "WMV"}) {
        QTemporaryDir output;
        ASSERT_TRUE(output.isValid());
        VCompressToolWndCtrl tool;
        tool.show();
        // Loading goes on after this call returns, so the test waits for the item to appear before
        // it touches the settings.
        tool.dragViewDidDragEnd(tool.dragView(), {source});
        ASSERT_TRUE(TestWait::until([&] { return tool.mediaItem() != nullptr; }, 60000));
        VCompressSettingViewCtrl* settings = tool.settingViewCtrl();
        const auto menu = settings->formatPullDown()->cmmenu();
        ASSERT_TRUE(menu);
        const auto entry = menu->itemWithTitle(QLatin1String(title));
        ASSERT_TRUE(entry) << title;
        menu->performActionForItem(entry);

        // Read after the format was chosen, because the smallest size depends on the format's
        // encoder.
        const int64_t target = settings->smallestSize();
        settings->unitLabel()->setText(QStringLiteral("KB"));
        // 1.0 KB is 1000 bytes, far under what can be reached. The text is marked as typed and
        // left uncommitted, so Compress itself has to read it and raise it.
        settings->sizeField()->setText(QStringLiteral("1.0"));
        settings->sizeField()->setModified(true);
        tool.outputPathField()->setText(output.path());
        tool.clickBtnCompress();
        EXPECT_EQ(settings->fileSize(), target) << title << ": a size below the smallest is raised to it";
        ASSERT_TRUE(tool.convertTask());
        // Failure ends the wait too, so a broken encode is reported at once by the next assertion
        // and not after the full 240 seconds.
        ASSERT_TRUE(TestWait::until(
            [&] {
                return tool.windowState() == VCompressToolWndCtrl::WindowState::Success ||
                       tool.windowState() == VCompressToolWndCtrl::WindowState::Failed;
            },
            240000));
        ASSERT_EQ(tool.windowState(), VCompressToolWndCtrl::WindowState::Success) << title;
        const qint64 bytes = QFileInfo(tool.convertTask()->outputFile()).size();
        RecordProperty(std::string(title) + "TargetBytes", std::to_string(target));
        RecordProperty(std::string(title) + "OutputBytes", std::to_string(bytes));
        // The upper limit is the same tenth above which the window would add its warning. The
        // lower one catches an output that is cut short or nearly empty. For a target of 100000
        // bytes, 50000 to 110000 pass.
        EXPECT_LE(double(bytes), 1.1 * double(target)) << title << ": " << bytes << " bytes for " << target;
        EXPECT_GE(double(bytes), 0.5 * double(target)) << title << ": " << bytes << " bytes for " << target;
        EXPECT_EQ(tool.progressLabel()->text(), QStringLiteral("Convert successfully!"));
    }
}

TEST(VCompressTool, CompressesARealVideoToHalfItsSize)
{
    ASSERT_TRUE(formats());
    const QString source = VideoCompressTestSupport::noisyClip();
    ASSERT_FALSE(source.isEmpty());
    QTemporaryDir output;
    ASSERT_TRUE(output.isValid());

    VCompressToolWndCtrl tool;
    tool.show();
    // In through the drop target and the media loader sheet.
    tool.dragViewDidDragEnd(tool.dragView(), {source});
    ASSERT_TRUE(TestWait::until([&] { return tool.mediaItem() != nullptr; }, 60000));
    VCompressSettingViewCtrl* settings = tool.settingViewCtrl();

    // MKV at a smaller picture.
    const auto menu = settings->formatPullDown()->cmmenu();
    ASSERT_TRUE(menu);
    const auto mkv = menu->itemWithTitle(QStringLiteral("MKV"));
    ASSERT_TRUE(mkv);
    menu->performActionForItem(mkv);
    ASSERT_EQ(tool.mediaItem()->formatId(), kMKVFormatId);
    const auto resolutions = settings->resolutionPullDown()->cmmenu();
    ASSERT_TRUE(resolutions);
    std::shared_ptr<CMMenuItem> smaller;
    // Entries such as "Smart Fit" do not split into two parts and are passed over. Of the sizes
    // between 180 and 359 lines the last one listed is kept.
    for (const auto& entry : resolutions->itemArray()) {
        const QStringList parts = entry->title().split(QLatin1Char('*'));
        if (parts.size() == 2 && parts[1].toInt() < 360 && parts[1].toInt() >= 180) {
            smaller = entry;
        }
    }
    ASSERT_TRUE(smaller) << "the MKV format lists a size below 640*360";
    resolutions->performActionForItem(smaller);
    const QStringList size = smaller->title().split(QLatin1Char('*'));

    // Half the source size, typed in kilobytes.
    const int64_t target = settings->largestSize() / 2;
    // Were half the size below the smallest, it would be raised and the comparison at the end
    // would use the wrong target.
    ASSERT_GE(target, settings->smallestSize());
    settings->unitLabel()->setText(QStringLiteral("KB"));
    // One decimal in KB moves the target by 50 bytes at most: 1234567 bytes are typed as "1234.6"
    // and read as 1234600.
    settings->sizeField()->setText(QString::number(double(target) / 1000.0, 'f', 1));
    settings->sizeField()->setModified(true);
    tool.outputPathField()->setText(output.path());
    tool.clickBtnCompress();
    ASSERT_TRUE(tool.convertTask());
    ASSERT_TRUE(TestWait::until(
        [&] {
            return tool.windowState() == VCompressToolWndCtrl::WindowState::Success ||
                   tool.windowState() == VCompressToolWndCtrl::WindowState::Failed;
        },
        240000));
    ASSERT_EQ(tool.windowState(), VCompressToolWndCtrl::WindowState::Success) << "the engine failed";
    const QString result = tool.convertTask()->outputFile();
    EXPECT_TRUE(result.endsWith(QLatin1String(".mkv")));
    const qint64 bytes = QFileInfo(result).size();
    RecordProperty("targetBytes", std::to_string(target));
    RecordProperty("outputBytes", std::to_string(bytes));
    // A real encode meets its rate only roughly, so a quarter either way is allowed: for 1000000
    // bytes, 750000 to 1250000.
    EXPECT_NEAR(double(bytes), double(target), 0.25 * double(target)) << bytes << " bytes for " << target;

    QProcess probe;
    // The extension says nothing about the content, so ffprobe is asked for the real container and
    // picture size.
    probe.start(QStringLiteral("ffprobe"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                 QStringLiteral("stream=codec_type,width,height:format=format_name"), QStringLiteral("-of"),
                 QStringLiteral("json"), result});
    ASSERT_TRUE(probe.waitForFinished(60000));
    const QJsonObject json = QJsonDocument::fromJson(probe.readAllStandardOutput()).object();
    // ffprobe lists several names for this container in one string, so the test searches it and
    // does not compare the whole.
    EXPECT_TRUE(json.value(QStringLiteral("format"))
                    .toObject()
                    .value(QStringLiteral("format_name"))
                    .toString()
                    .contains(QLatin1String("matroska")));
    // Without this flag a file with no video stream would pass, because the size checks in the
    // loop would not run.
    bool sawVideo = false;
    for (const QJsonValue& stream : json.value(QStringLiteral("streams")).toArray()) {
        const QJsonObject s = stream.toObject();
        if (s.value(QStringLiteral("codec_type")).toString() == QLatin1String("video")) {
            sawVideo = true;
            EXPECT_EQ(s.value(QStringLiteral("width")).toInt(), size[0].toInt());
            EXPECT_EQ(s.value(QStringLiteral("height")).toInt(), size[1].toInt());
        }
    }
    EXPECT_TRUE(sawVideo);
}
