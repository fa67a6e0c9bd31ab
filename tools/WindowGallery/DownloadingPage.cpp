/*
 * Builds two picture sheets of the download interface and saves each to the path it is given. The
 * first makes one row for each entry of a state table, by overriding a task's facts and applying
 * the look that follows from them, then drives a real list controller through a playlist and a
 * single link. Rows and list get their tasks from idleDispatcher, so a picture shows the state
 * that was set and not the progress of a transfer. The second sheet needs no dispatcher: it feeds
 * the options dialog a hand-made analysis result and then opens the delete confirmation for two of
 * its types.
 */
#include "DownloadingPage.h"

#include "BasicModule/DockProcessSetter/DockProcessSetter.h"
#include "DataModule/Download/Controller/DLoadingItemLook.h"
#include "DataModule/Download/Controller/DLoadingItemViewCtr.h"
#include "DataModule/Download/Controller/DownloadingActionViewCtrl.h"
#include "DataModule/Download/Model/DownloadNode.h"
#include "DataModule/Download/View/DownloadTableView.h"
#include "DataModule/Download/View/MTDockIconContentView.h"
#include "Drayfen/Drayfen.h"
#include "Drayfen/DrayfenConstants.h"
#include "Drayfen/QVMediaDownloadTask.h"
#include "Drayfen/QVMediaDownloadTaskDispatcher.h"
#include "Foundation/CocoaControl/View/MTImageView.h"
#include "GalleryDrawing.h"
#include "MainModule/Download/Downloading/DownloadingViewCtr.h"
#include "MainModule/Download/Downloading/MediaOptionsWndCtrl.h"
#include "MainModule/Download/Downloading/QuitCheckDialogboxController.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>

#include <cstdio>

using namespace DrayfenConstants;

namespace {

// Shared by the single rows and the whole list, so their shots have the same width in the column.
constexpr int kWidth = 900;

// A dispatcher whose tool never runs: the gallery's tasks stay where it puts them.
std::shared_ptr<QVMediaDownloadTaskDispatcher> idleDispatcher()
{
    // The tool path is one that should name no file, so an attempt to start a task would find
    // nothing to run.
    return Drayfen().createMediaDownloadTaskDispatcherWithPreference(
        {{kPrefNimbrel, QStringLiteral("/nonexistent/NimbrelCmd")},
         {kPrefFFmpeg, QStringLiteral("/usr/bin/ffmpeg")},
         {kPrefMaxTasks, 0}});
}

// The gradient runs from the top-left corner to the bottom-right one. 252 x 140 is a ratio of 1.8,
// close to the 1.78 of a 16:9 video.
QImage thumbnail(const QColor& from, const QColor& to)
{
    QImage picture(252, 140, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, 252, 140);
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    painter.fillRect(picture.rect(), gradient);
    return picture;
}

// Forces the width but keeps the height the row has chosen for itself. The view stays shown
// afterwards, so the same row can be changed and pictured again.
QImage rowPicture(DLoadingItemViewCtr& row)
{
    QWidget* view = row.view();
    view->resize(kWidth, view->height());
    // A row grabbed alone has no list behind it, so it has to paint a ground of its own; auto-fill
    // takes the palette's Window colour set below.
    view->setAutoFillBackground(true);
    QPalette colours = view->palette();
    colours.setColor(QPalette::Window, QColor(0x2e, 0x2a, 0x2b));
    view->setPalette(colours);
    view->show();
    // Lets the pending show, resize and layout events run, so that the grab sees the row at its
    // new width.
    QApplication::processEvents();
    return view->grab().toImage();
}

// One entry of the state table. callback and status are set separately and have to describe the
// same state, because the look is worked out from both.
struct RowState {
    const char* caption;
    DLoadingCallback callback;
    int32_t status;
    int64_t size;
    int64_t done;
    int64_t speed;
    const char* title;
};

} // namespace

bool renderDownloadingPage(const QString& output)
{
    auto dispatcher = idleDispatcher();
    // The sizes have to agree with the captions: 38'700'000 of 86'000'000 is the 45% of the
    // downloading row, and the paused row keeps the same numbers with the speed at zero.
    const RowState states[] = {
        {"Waiting for analysis", DLoadingCallback::Reset, 0, 0, 0, 0, ""},
        {"Analysing", DLoadingCallback::SniffingStarted, 1, 0, 0, 0, ""},
        {"Downloading, 45%", DLoadingCallback::Downloading, 5, 86'000'000, 38'700'000, 2'400'000,
         "Mountain lake at dawn (4K)"},
        {"Paused", DLoadingCallback::Paused, 6, 86'000'000, 38'700'000, 0, "Mountain lake at dawn (4K)"},
        {"Download failed", DLoadingCallback::DownloadFailed, 7, 0, 0, 0, "Street food tour"},
        {"Finishing", DLoadingCallback::Completed, 8, 12'000'000, 12'000'000, 0, "Evening news"},
    };
    QList<QPair<QString, QImage>> shots;
    // Holds the nodes until the function returns, beyond the loop pass that made them.
    std::vector<std::shared_ptr<DownloadNode>> keep;
    int index = 0;
    DownloadingActionViewCtrl bar;
    for (const RowState& state : states) {
        // The counter is raised before use, so the six tasks get addresses ending in v=1 to v=6
        // and no two are alike.
        const auto task =
            dispatcher->addMediaDownloadTask(QStringLiteral("https://video.example/watch?v=%1").arg(++index), {});
        if (!task) {
            std::fprintf(stderr, "no gallery task\n");
            return false;
        }
        auto node = DownloadNode::createWithTask(task, QString(), QString());
        auto row = std::make_shared<DLoadingItemViewCtr>(node);
        node->setDownloadingItemViewCtr(row);
        keep.push_back(node);
        row->displayWithDownloadNode(node);
        // The rows still waiting (0) or being analysed (1) keep their own placeholder; the table's
        // other states, 5 to 8, get a picture.
        if (state.status >= 4) {
            row->thumbnailView()->setImage(thumbnail(QColor(0x3c, 0x9e, 0xd8), QColor(0x2b, 0x1a, 0x3a)));
        }
        // Starts from the task's real facts and overwrites what the table fixes, so the fields not
        // named here keep the values of a genuine task.
        DLoadingTaskFacts facts = DLoadingItemViewCtr::factsOf(*task);
        facts.status = state.status;
        facts.mediaSize = state.size;
        facts.downloadedSize = state.done;
        facts.speed = state.speed;
        facts.mediaTitle = QString::fromUtf8(state.title);
        row->applyLook(DLoadingItemLookFor::look(state.callback, facts));
        shots.append({QString::fromUtf8(state.caption), rowPicture(*row)});
        // The plain shot was taken above, before the bar goes in, so this state appears twice:
        // without and with the bar. The 5 repeats the status of the downloading entry.
        if (state.callback == DLoadingCallback::Downloading) {
            row->addActionView(&bar);
            bar.setButtonStateWithTaskState(5);
            shots.append({QStringLiteral("Hover bar over a downloading row (Delete, Pause)"), rowPicture(*row)});
            // Takes the bar's view out of the row again. A widget deletes its children, so a view
            // left inside would go with the row's widget while bar still refers to it.
            bar.view()->setParent(nullptr);
        }
    }

    // A playlist of three and a single link in the list, collapsed then expanded.
    DownloadingViewCtr::setDispatcherFactory([](const QVariantMap&) { return idleDispatcher(); });
    {
        // The factory is set before this controller exists, so it is in place when a dispatcher is
        // asked for. The enclosing block ends the controller's life before the factory is cleared.
        DownloadingViewCtr list;
        // Empties the list whatever the dispatcher held at the start; without this the
        // introduction might not be what the first shot shows.
        list.mediaDownloadDispatcher()->removeTasks();
        list.updateUi();
        list.view()->resize(kWidth, 300);
        list.view()->show();
        QApplication::processEvents();
        shots.append({QStringLiteral("Empty list: the introduction"), list.view()->grab().toImage()});
        QList<QVariantMap> entries;
        const char* titles[] = {"Cooking basics 1: knives", "Cooking basics 2: heat", "Cooking basics 3: salt"};
        for (int i = 0; i < 3; ++i) {
            entries.append({{kEntryTitle, QString::fromUtf8(titles[i])},
                            {kEntryDuration, 300},
                            {kEntryPageUrl, QStringLiteral("https://video.example/watch?v=p%1").arg(i)}});
        }
        list.addMediaDownloadTasks(entries, QStringLiteral("https://video.example/playlist?list=1"), {});
        list.addMediaDownloadTask(QStringLiteral("https://video.example/watch?v=single"), {});
        list.view()->resize(kWidth, 240);
        QApplication::processEvents();
        shots.append({QStringLiteral("Playlist collapsed (head row 117, counts) and a single link"),
                      list.view()->grab().toImage()});
        // Expanding acts on the selection, so the playlist's head, row 0, is selected first.
        list.tableView()->selectRowIndexes({0}, false);
        list.clickExpandMenuItem();
        // Raised from 240 to 420 to make room for the three member rows that expanding adds.
        list.view()->resize(kWidth, 420);
        QApplication::processEvents();
        shots.append({QStringLiteral("Playlist expanded: members after the head, in playlist order"),
                      list.view()->grab().toImage()});
    }
    // The factory is static and would outlast this page, so the override is dropped here. The
    // early return above comes before it is set and needs no such step.
    DownloadingViewCtr::setDispatcherFactory({});

    const QImage tile = MTDockIconContentView::renderTile(DockProcessSetter::applicationIcon(), 0.25f, 3);
    shots.append({QStringLiteral("Launcher tile with a count of 3 at 25% (no code sets one)"), tile});
    return galleryColumn(shots).save(output);
}

bool renderDownloadDialogsPage(const QString& output)
{
    QList<QPair<QString, QImage>> shots;
    MediaOptionsWndCtrl options(nullptr);
    options.loadWindow(QStringLiteral("https://video.example/watch?v=clip"), QString());
    // Taken before any result is handed over, since the dialog leaves its analysing state with
    // showResult below.
    shots.append({QStringLiteral("Options dialog while analysing"), galleryShot(options.window())});
    QVMediaSniffingResult result;
    result.setMediaTitle(QStringLiteral("Mountain lake at dawn (4K)"));
    result.setDuration(200);
    QList<QVMediaSniffingCandidate> candidates;
    // The last argument grows with the line count, 64'800'000 for 1080 and 8'640'000 for 144, so
    // the choices differ from each other.
    for (const int32_t lines : {1080, 720, 480, 360, 144}) {
        candidates.append(QVMediaSniffingCandidate(
            lines, QVMediaSniffingCandidate::fourCCFromExtension(QStringLiteral("mp4")), int64_t(lines) * 60'000));
    }
    result.setCandidateMedias(candidates);
    result.setCandidateSubtitles({QStringLiteral("en"), QStringLiteral("fr"), QStringLiteral("de")});
    options.setSnifferResult(result);
    options.showResult();
    shots.append({QStringLiteral("Options dialog after the analysis (720P chosen)"), galleryShot(options.window())});
    options.window()->hide();

    // Each confirmation gets a controller of its own, prepared for its type before the shot and
    // hidden after it, so nothing carries over from one type to the next.
    QuitCheckDialogboxController confirmation;
    confirmation.prepareForType(0);
    shots.append({QStringLiteral("Delete confirmation (one task)"), galleryShot(confirmation.window())});
    confirmation.window()->hide();
    QuitCheckDialogboxController all;
    all.prepareForType(2);
    shots.append({QStringLiteral("Delete confirmation (all tasks)"), galleryShot(all.window())});
    all.window()->hide();
    return galleryRow(shots).save(output);
}
