// Media-list rows: finished downloads, converted files and transfers in their states, a collapsed
// and an expanded playlist, the action bar in the hovered row, and the delete confirmation.

#include "MediaListPage.h"

#include "DeleteConfirmationPage.h"
#include "GalleryDrawing.h"

#include "DataModule/Download/Controller/DownloadedActionViewCtrl.h"
#include "DataModule/Download/Controller/DownloadedItemViewCtrl.h"
#include "DataModule/Download/Model/DownloadNode.h"
#include "DataModule/Download/Model/DownloadedItem.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "MainModule/Download/Downloaded/DeleteModalWindowCtr.h"
#include "Velmora/IM_ConvertTask.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>

namespace {

// Width of every row; the page adds 40, a margin of 20 on each side.
constexpr int kWidth = 900;

// A task that only answers its state, for the playlist's counts.
class StillTask : public IM_ConvertTask {
public:
    // The state is fixed for the task's lifetime: the control methods are empty, so a playlist's
    // counts can't change between building and drawing its row.
    explicit StillTask(ConvertTaskState state) : m_state(state) {}
    ConvertTaskState state() const override { return m_state; }
    int32_t progressPercent() const override { return 0; }
    uint64_t tmRemain() const override { return 0; }
    QString outputFile() const override { return {}; }
    std::shared_ptr<IM_MediaItem> mediaItem() const override { return nullptr; }
    void start() override {}
    void pause() override {}
    void resume() override {}
    void cancel() override {}
    void syncCancel() override {}

private:
    ConvertTaskState m_state;
};

// Holds the node and the row by shared pointer, so both last from the set-up until the drawing
// loop at the end.
struct Sample {
    QString caption;
    std::shared_ptr<DownloadNode> node;
    std::shared_ptr<DownloadedItemViewCtrl> row;
};

} // namespace

// Works in three passes: rows are built and collected in `samples`, their heights are added up to
// size the page, and then they are painted in the order they were added.
bool renderMediaListPage(const QString& output)
{
    QTemporaryDir folder;
    // Writes a few bytes so that the path exists on disk; the content is no real media. The path
    // is returned even when the file could not be made.
    const auto file = [&](const QString& name) {
        const QString path = folder.filePath(name);
        QFile made(path);
        if (made.open(QIODevice::WriteOnly)) {
            made.write("media");
        }
        return path;
    };
    const auto thumbnail = [&](const QString& name, QColor from, QColor to) {
        QImage picture(252, 140, QImage::Format_RGB32);
        QPainter painter(&picture);
        QLinearGradient gradient(0, 0, 252, 140);
        gradient.setColorAt(0, from);
        gradient.setColorAt(1, to);
        painter.fillRect(picture.rect(), gradient);
        // Ends painting before the picture is saved.
        painter.end();
        const QString path = folder.filePath(name + QStringLiteral(".png"));
        picture.save(path);
        return path;
    };
    // With `exists` false the record gets a path in the same folder but no file is written, which
    // gives the row for a file gone from its folder. The time, size and resolution are the same
    // for every sample.
    const auto item = [&](const QString& name, uint64_t status, bool exists, const QString& page = {}) {
        auto record = std::make_shared<DownloadedItem>();
        record->setFilePath(exists ? file(name) : folder.filePath(name));
        record->setTaskStatus(status);
        record->setPageURL(page);
        record->setTime(754);
        record->setVideoSize(48 * 1000 * 1000);
        record->setResolution(1080);
        return record;
    };

    QList<Sample> samples;
    // Keeps the playlists' tasks alive until the function returns, whatever the records do with
    // them.
    std::vector<std::shared_ptr<IM_ConvertTask>> tasks;
    std::vector<std::shared_ptr<DownloadNode>> groups; // a group owns its members; they hold it weakly
    // Builds a row and queues it for drawing. Without a node it wraps the record in a new one;
    // playlist rows pass their own node, which is already tied to its group. The row is returned
    // so that the caller can go on with it, for progress or a playlist header.
    const auto add = [&](const QString& caption, const std::shared_ptr<DownloadedItem>& record, uint64_t type,
                         const std::shared_ptr<DownloadNode>& node = nullptr) {
        auto shown = node ? node : std::make_shared<DownloadNode>(record);
        auto row = std::make_shared<DownloadedItemViewCtrl>(shown);
        // The node and its row are linked, and the row's size and display type are set, before the
        // record is displayed, so that displaying it finds all of this in place.
        shown->setDownloadViewCtrl(row);
        row->view()->resize(kWidth, DownloadedItemViewCtrl::kRowHeight);
        row->setDisplayType(type);
        row->displayViewCtroller(record);
        samples.append({caption, shown, row});
        return row;
    };

    const QString web = QStringLiteral("https://video.example.org/watch/42");
    auto finished = item(QStringLiteral("Harbour at dawn.mp4"), 0, true, web);
    finished->setThumbnailPath(
        thumbnail(QStringLiteral("harbour"), QColor(0x2b, 0x5d, 0x8c), QColor(0xe0, 0x9b, 0x5a)));
    // Kept in a variable because the action bar is added to this row further down.
    auto hovered = add(QStringLiteral("Downloads: finished, hovered (action bar)"), finished, 1);
    add(QStringLiteral("Downloads: local file, gone from its folder"), item(QStringLiteral("Old tape.mov"), 0, false),
        1);
    auto waiting = item(QStringLiteral("Street market.mp4"), DownloadedItemTaskStatusWaiting, true, web);
    add(QStringLiteral("Downloads: converting, waiting"), waiting, 1);
    auto running = item(QStringLiteral("Mountain pass.mp4"), DownloadedItemTaskStatusRunning, true, web);
    running->setPercent(42);
    running->setTaskStateStr(QStringLiteral("3 minutes remaining"));
    // The percentage and the remaining time are stored in the record first; the row is then told
    // about the progress, as it would be during a running conversion.
    add(QStringLiteral("Downloads: converting, 42 %"), running, 1)->taskProgressChanged(running);
    add(QStringLiteral("Converted list"), item(QStringLiteral("Birthday.mp4"), 0, true), 2);
    add(QStringLiteral("Transfer list: ready"), item(QStringLiteral("Rainy evening.mp4"), 0, true), 4);
    auto sending = item(QStringLiteral("Song for later.mp3"), DownloadedItemTaskStatusRunning, true);
    sending->setPercent(63);
    add(QStringLiteral("Transfer list: transferring, 63 %"), sending, 4)->taskProgressChanged(sending);
    add(QStringLiteral("Transfer list: finished"),
        item(QStringLiteral("Lake.mp4"), DownloadedItemTaskStatusFinished, true), 4);
    add(QStringLiteral("Transfer list: failed"), item(QStringLiteral("Snow.mp4"), DownloadedItemTaskStatusFailed, true),
        4);

    // Two playlists: one collapsed with a running and a failed task, one expanded.
    const auto playlist = [&](const QString& name, bool expanded, const QStringList& titles,
                              const QList<ConvertTaskState>& states) {
        // The group is made without a record of its own and stored in `groups` at once, since
        // nothing else keeps it alive after the lambda returns.
        auto group = std::make_shared<DownloadNode>(nullptr, name, name);
        groups.push_back(group);
        group->setIsExtend(expanded);
        QList<std::shared_ptr<DownloadNode>> members;
        for (int i = 0; i < titles.size(); ++i) {
            auto record = item(titles.at(i) + QStringLiteral(".mp4"), 0, true, web);
            // Positions in the playlist count from 0.
            record->setPlaylistIndex(i);
            // `states` may be shorter than `titles`: members beyond its end get no task, and an
            // empty list gives a playlist with none.
            if (i < states.size()) {
                tasks.push_back(std::make_shared<StillTask>(states.at(i)));
                record->setConverterItem(tasks.back());
                record->setTaskStatus(0);
            }
            auto node = std::make_shared<DownloadNode>(record, name, name);
            group->addChildrenNode(node);
            members.append(node);
        }
        // The first member doubles as the playlist's header row, so `titles` must not be empty.
        members.first()->setIsPlaylistNode(true);
        // displayNodeArray gives a reference, so this assignment changes the group itself. It
        // holds the members after the header: for three titles, the second and third.
        group->displayNodeArray() = members.mid(1);
        return members;
    };
    // Only the header of this playlist is added as a row. Its three tasks are converting, not
    // started and failed, one of each for the counts.
    const auto collapsed = playlist(QStringLiteral("Travel diaries"), false,
                                    {QStringLiteral("Day one"), QStringLiteral("Day two"), QStringLiteral("Day three")},
                                    {ConvertTaskStateConverting, ConvertTaskStateNotStarted, ConvertTaskStateFailed});
    // The row has by now displayed its record like a single file; this second call turns it into
    // the playlist's header.
    add(QStringLiteral("Playlist, collapsed"), collapsed.first()->downloadData(), 1, collapsed.first())
        ->displayWithPlaylistNode();
    const auto expanded =
        playlist(QStringLiteral("Cooking school"), true, {QStringLiteral("Lesson 1"), QStringLiteral("Lesson 2")}, {});
    add(QStringLiteral("Playlist, expanded: header"), expanded.first()->downloadData(), 1, expanded.first())
        ->displayWithPlaylistNode();
    // A member is displayed like any other record, without the header call.
    add(QStringLiteral("Playlist, expanded: member"), expanded.at(1)->downloadData(), 1, expanded.at(1));

    // Stands in for a hover: the bar is added to the row directly. It is declared at function
    // level because it has to exist until the row is painted.
    DownloadedActionViewCtrl actions;
    hovered->addActionView(&actions);

    // The list's delete confirmation, as the hovered row's delete button brings it up.
    const QImage confirmation = deleteConfirmationPicture(DeleteModalWindowCtr::kDisplayTypeSelection, true, false);
    // Starts with the top margin, the confirmation's caption and its picture; each row then adds
    // its height and 22. With a confirmation 200 high and two rows of 80, that is 242 + 204 = 446
    // and a page of 456.
    int height = 20 + 22 + confirmation.height();
    for (const Sample& sample : samples) {
        height += sample.row->rowHeight() + 22;
    }
    QImage page(kWidth + 40, height + 10, QImage::Format_ARGB32_Premultiplied);
    page.fill(ThemeColor::backgroundColor().color());
    QPainter painter(&page);
    int y = 20;
    for (const Sample& sample : samples) {
        galleryCaption(painter, {20, y + 12}, sample.caption);
        QWidget* view = sample.row->view();
        view->show();
        // Lets the shown row lay itself out before it is painted.
        QApplication::processEvents();
        // The row is painted without its own ground, so the page's theme colour shows through
        // behind it.
        painter.drawImage(QPoint(20, y + 18), paintedPicture(*view));
        // Has to advance by the same amount as the height loop above, or the last pictures miss
        // the page. In the example y ends at 224, and the confirmation fills 242 to 442 of the
        // 456.
        y += sample.row->rowHeight() + 22;
    }
    galleryCaption(painter, {20, y + 12}, QStringLiteral("Delete confirmation of the finished-downloads list"));
    painter.drawImage(QPoint(20, y + 18), confirmation);
    painter.end();
    return page.save(output);
}
