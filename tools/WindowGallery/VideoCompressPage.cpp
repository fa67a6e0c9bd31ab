// The video compressor in three of its states and the output size dialog, over a probed clip.
#include "VideoCompressPage.h"

#include "DataModule/Converter/Model/External/IM_MediaItem+Extended.h"
#include "GalleryDrawing.h"
#include "MainModule/ToolBox/VideoCompress/VCompressToolWndCtrl.h"
#include "MainModule/ToolBox/VideoCompress/VCompressWndCtrl.h"
#include "Questrel/IM_MediaItem.h"
#include "Questrel/QVLoadingInfo.h"
#include "Questrel/QVMediaFileInfo.h"
#include "Velmora/IM_ConvertTask.h"

#include <QCursor>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// MP4, the Convert page's format for new rows.
constexpr int32_t kDefaultFormatId = 47;

// A task standing still in the state the picture shows.
class StillTask : public IM_ConvertTask {
public:
    // Takes the item and output path by value and keeps them, so the window under test can ask for
    // them for as long as the task lives.
    StillTask(std::shared_ptr<IM_MediaItem> item, QString output) : m_item(std::move(item)), m_output(std::move(output))
    {
    }
    ConvertTaskState state() const override { return m_state; }
    int32_t progressPercent() const override { return m_percent; }
    uint64_t tmRemain() const override { return 0; }
    QString outputFile() const override { return m_output; }
    std::shared_ptr<IM_MediaItem> mediaItem() const override { return m_item; }
    // No work begins here: the task just reports itself as waiting until set() moves it on.
    void start() override { m_state = ConvertTaskStateWaiting; }
    void pause() override {}
    void resume() override {}
    void cancel() override { m_state = ConvertTaskStateCancelled; }
    void syncCancel() override { cancel(); }
    // Changes what the getters answer without telling anyone, so the caller must follow it with
    // the matching delegate call on the window.
    void set(ConvertTaskState state, int32_t percent)
    {
        m_state = state;
        m_percent = percent;
    }

private:
    std::shared_ptr<IM_MediaItem> m_item;
    QString m_output;
    ConvertTaskState m_state = ConvertTaskStateNotStarted;
    int32_t m_percent = 0;
};

// Encodes 4 s of test pattern and a 440 Hz tone. The 3 Mbit/s target amounts to about 1.5 MB of
// video at most nominally, which gives the compressor a real bit rate and size to work from.
std::shared_ptr<IM_MediaItem> probedClip(const QString& path)
{
    return galleryProbedClip(
        path, {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
               QStringLiteral("testsrc=size=640x360:rate=25:duration=4"), QStringLiteral("-f"), QStringLiteral("lavfi"),
               QStringLiteral("-i"), QStringLiteral("sine=frequency=440:duration=4"), QStringLiteral("-c:v"),
               QStringLiteral("libx264"), QStringLiteral("-b:v"), QStringLiteral("3M"), QStringLiteral("-pix_fmt"),
               QStringLiteral("yuv420p"), QStringLiteral("-c:a"), QStringLiteral("aac")});
}

} // namespace

bool renderVideoCompressPage(const QString& output)
{
    QTemporaryDir folder;
    // Comes before the clips and windows; without the format catalogue the page gives up and
    // writes no picture.
    if (!galleryFormatCatalogue(folder.path())) {
        return false;
    }
    const auto item = probedClip(folder.filePath(QStringLiteral("Holiday clip.mp4")));
    // A second clip, because the encoding parameters of this item are changed further down and the
    // compressor's own item should not be touched by that.
    const auto rowItem = probedClip(folder.filePath(QStringLiteral("Row clip.mp4")));
    if (!item || !rowItem) {
        return false;
    }
    QCursor::setPos(0, 0);
    // Declared before the tool, so the reference held by its factory stays valid until the tool is
    // gone.
    std::shared_ptr<StillTask> task;
    VCompressToolWndCtrl tool;
    // The factory hands the tool a still task and keeps a second owner in the local variable,
    // through which the states are set. It ignores the delegate, so no progress arrives unless
    // this function sends it.
    tool.setTaskFactory(
        [&task](std::shared_ptr<IM_MediaItem> forItem, const QString& file, std::weak_ptr<IM_ConvertTaskDelegate>) {
            task = std::make_shared<StillTask>(std::move(forItem), file);
            return task;
        });
    // Taken before the import, while the tool has no file.
    const QImage empty = galleryShot(&tool);
    // Calls the import's completion handler directly with the probed item, in place of a real
    // import.
    tool.importFileDidEnd(nullptr, {QVariant::fromValue(item)}, {});
    tool.outputPathField()->setText(folder.path());
    const QImage loaded = galleryShot(&tool);
    // The click has to run the factory before it returns, as the task pointer is null until then
    // and the next line uses it.
    tool.clickBtnCompress();
    task->set(ConvertTaskStateConverting, 42);
    // State first, notice second: the tool reads the task while handling the call, so it must
    // already say 42 %.
    tool.mediaConvertProgressTask(*task);
    const QImage converting = galleryShot(&tool);
    task->set(ConvertTaskStateSucceeded, 100);
    // The end notice follows the same order, with the task already succeeded at 100 %.
    tool.mediaConvertEndTask(*task);
    const QImage done = galleryShot(&tool);
    tool.hide();

    // A Convert row's item carries the page's format.
    MediaItemExtended::changeItemEncParamForCompress(*rowItem, kDefaultFormatId, true);
    VCompressWndCtrl dialog;
    dialog.setCompressParam({});
    // Needs the item with its encoding parameters already changed, so this comes after
    // changeItemEncParamForCompress.
    dialog.prepareWithMediaItem(rowItem);
    const QImage sizeDialog = galleryShot(&dialog);

    const QImage top = galleryRow({{QStringLiteral("Compress Video (no file yet)"), empty},
                                   {QStringLiteral("Loaded"), loaded},
                                   {QStringLiteral("Converting, 42 %"), converting}});
    const QImage bottom = galleryRow(
        {{QStringLiteral("Done"), done}, {QStringLiteral("Your preferred output size (a Convert row)"), sizeDialog}});
    // The three compressor states form the upper row, and the finished state and the dialog the
    // lower one.
    return galleryStack({top, bottom}).save(output);
}
