/*
 * Runs the convert list from start to end state, partly with real conversions of generated clips
 * and partly with a FakeEngine whose tasks the test moves by hand. A run goes from
 * startConverterAll or mediaItemStartConverter through the task manager to the rows' statuses, the
 * page's recorded calls, the dock counter and a closing notification. Results arrive through the
 * event loop, so tests wait with TestWait for real work and call settle() for queued work. Modal
 * windows block their caller, so their answers are registered before the call that opens them.
 * Settings are written before the run that reads them.
 */
#include "BasicModule/DockProcessSetter/DockProcessSetter.h"
#include "BasicModule/FormatSelector/EncodeSetting/EncSettingWindowLogic.h"
#include "BasicModule/FormatSelector/FormatSelector.h"
#include "BasicModule/MessageBox/MGMessageBox.h"
#include "BasicModule/Preferences/PreferencesConstants.h"
#include "ConvertListTestSupport.h"
#include "ConverterTestSupport.h"
#include "DataModule/Converter/Controller/ConverterStatus.h"
#include "DataModule/Converter/Controller/MediaItemViewCtr.h"
#include "DataModule/Converter/ConverterConstants.h"
#include "DataModule/Download/Model/DownloadModelConstants.h"
#include "EncodeSetting/EncSettingWindowDriver.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/Window/ModalRunDialog.h"
#include "MainModule/ToolBox/Hub/ToolBoxOpeners.h"
#include "MainModule/ToolBox/Hub/ToolBoxViewCtrl.h"
#include "MainModule/ToolBox/MetaData/MetaDataInfoWndCtrl.h"
#include "MainModule/ToolBox/NSWindowEx.h"
#include "Platform/AppPaths.h"
#include "Platform/UserDefaults.h"
#include "Questrel/IM_MediaItem.h"
#include "Questrel/QVIFOFileInfo.h"
#include "Questrel/QVMediaLoader.h"
#include "Questrel/TrimSection.h"
#include "Velmora/IM_ConvertTaskDelegate.h"
#include "Velmora/IM_ConvertTaskManager.h"
#include "support/MediaFixtures.h"
#include "support/ModalWait.h"
#include "support/TestHome.h"
#include "support/TagFixtures.h"
#include "support/TestWait.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QLineEdit>
#include <QSet>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

using namespace ConvertListTestSupport;
using namespace ConverterTestSupport;

namespace {

// Real conversions of one-second clips; generous for a loaded machine.
constexpr int kRunTimeoutMs = 240000;

// With copyTo the item gets a source file of its own, which a test may delete or compare without
// touching the shared fixture clip. QFile::copy does not overwrite, so a file already at that path
// is used as it is. A failed probe gives null.
std::shared_ptr<IM_MediaItem> clip(const QString& title, const QString& copyTo = {})
{
    QString path = MediaFixtures::videoWithAudio();
    if (!copyTo.isEmpty()) {
        QDir().mkpath(QFileInfo(copyTo).absolutePath());
        QFile::copy(path, copyTo);
        path = copyTo;
    }
    auto item = probedWithFormat(path, kMP4FormatId);
    if (item) {
        item->setDstTitle(title);
    }
    return item;
}

QList<int32_t> statusesOf(const ConvertingViewCtrl& list)
{
    QList<int32_t> statuses;
    for (const auto& row : list.rows()) {
        statuses << row->converterStatus();
    }
    return statuses;
}

// A fake engine for the list: every task it makes is kept here, in order.
struct FakeEngine {
    // Shared ownership keeps a task reachable here even after its row lets go of it, and the index
    // is the order of creation.
    std::vector<std::shared_ptr<FakeTask>> tasks;
    bool refuse = false;

    // The returned callable holds a pointer to this engine and reads refuse at each call, so the
    // engine must stay in place for as long as the list can start tasks.
    ConvertingListServices::TaskFactory factory()
    {
        return [this](std::shared_ptr<IM_MediaItem> item, const QString& output,
                      std::weak_ptr<IM_ConvertTaskDelegate> delegate) -> std::shared_ptr<IM_ConvertTask> {
            if (refuse) {
                return nullptr;
            }
            tasks.push_back(std::make_shared<FakeTask>(std::move(item), output, std::move(delegate)));
            return tasks.back();
        };
    }
};

// Makes several passes because one queued call may queue another. It does not wait for time to
// pass, so it suits fake tasks and finished runs but not a conversion still under way.
void settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }
}

// Counts a task's progress messages; registered after the row, so it hears each one after it.
struct ProgressCount : IM_ConvertTaskDelegate {
    int count = 0;
    void mediaConvertProgressTask(IM_ConvertTask&) override { ++count; }
};

// Long enough (30 s of 640×360 MPEG-2, which MP4 does not take as it is) to be paused mid-run.
std::shared_ptr<IM_MediaItem> longClip(const QString& title)
{
    MediaFixtures::Request request;
    request.size = {640, 360};
    request.seconds = 30.0;
    request.extension = QStringLiteral("mkv");
    request.outputArguments = {QStringLiteral("-c:v"), QStringLiteral("mpeg2video"), QStringLiteral("-c:a"),
                               QStringLiteral("aac")};
    auto item = probedWithFormat(MediaFixtures::make(request), kMP4FormatId);
    if (item) {
        item->setDstTitle(title);
    }
    return item;
}

// Pauses `task` once its row converts, then waits for the engine's next progress message.
void pauseAndHearTheNextProgress(const std::shared_ptr<IM_ConvertTask>& task, const std::function<void()>& pause)
{
    // A failing ASSERT leaves just this helper; the calling test goes on with its own checks.
    ASSERT_TRUE(task);
    const auto counter = std::make_shared<ProgressCount>();
    task->addDelegate(counter);
    ASSERT_TRUE(TestWait::until([&] { return counter->count > 0; }, kRunTimeoutMs));
    ASSERT_FALSE(task->isStop());
    // The count is taken before pausing, so a message already on its way when the pause is asked
    // for counts as the next one. That late message is the one that could overwrite the row's
    // "Paused" text.
    const int before = counter->count;
    pause();
    ASSERT_TRUE(TestWait::until([&] { return counter->count > before; }, 30000));
    settle();
}

} // namespace

TEST(ConvertingRun, ConvertAllWritesEveryRowWithinTheLimitAndOverwritesNothing)
{
    ListFixture fixture;
    // Two tasks for three rows, so one row has to wait and the limit can be observed.
    UserDefaults::standard().setInteger(2, KUDKeyConvertTaskNumber);
    UserDefaults::standard().setBool(true, KUDKeyGeneralAlertSound);
    // Someone's earlier file of the first row's name stays as it is.
    const QString earlier = fixture.folder + QStringLiteral("/clip.mp4");
    {
        QFile file(earlier);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a conversion");
    }
    // Three equal titles are told apart when they are added: the second becomes clip(1) and the
    // third clip(2).
    fixture.list->addMediaFiles({clip("clip"), clip("clip"), clip("clip")});
    ASSERT_EQ(fixture.titles(), (QStringList{"clip", "clip(1)", "clip(2)"}));
    NotificationCount scheduled(kTimeForScheduledTask);

    fixture.list->startConverterAll();
    EXPECT_EQ(fixture.list->convertTaskManager()->maxNumOfConvTasks(), 2);
    EXPECT_TRUE(fixture.list->isConvertAllRuning());
    EXPECT_EQ(fixture.powersave, QList<bool>{false});
    EXPECT_EQ(fixture.page.calls.mid(0, 2), (QStringList{"state:1", "merge:0"}));
    qsizetype mostAtOnce = 0;
    // The wait's condition doubles as a sampler: at each poll it records how many rows are
    // converting, and the largest count is compared with the limit afterwards.
    ASSERT_TRUE(TestWait::until(
        [&] {
            mostAtOnce = std::max(mostAtOnce, statusesOf(*fixture.list).count(ConverterStatusConverting));
            return !fixture.list->isConvertAllRuning();
        },
        kRunTimeoutMs));
    EXPECT_LE(mostAtOnce, 2);

    ASSERT_EQ(fixture.page.finished.size(), 3u);
    QStringList outputs;
    for (const auto& task : fixture.page.finished) {
        outputs << QFileInfo(task->outputFile()).fileName();
        EXPECT_NEAR(probedDuration(task->outputFile()), 1.0, 0.2) << task->outputFile().toStdString();
    }
    // Two tasks run side by side, so the order in which they finish is not fixed.
    outputs.sort();
    // clip.mp4 is taken by the earlier file, so the outputs are numbered from 1 to 3, while the
    // row titles checked below keep their own numbering.
    EXPECT_EQ(outputs, (QStringList{"clip(1).mp4", "clip(2).mp4", "clip(3).mp4"}));
    QFile file(earlier);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("not a conversion"));
    EXPECT_EQ(statusesOf(*fixture.list), (QList<int32_t>(3, ConverterStatusSuccessful)));
    EXPECT_EQ(fixture.titles(), (QStringList{"clip", "clip(1)", "clip(2)"}));
    // The notification and the sound belong to the run, not to the row: three conversions give one
    // of each.
    EXPECT_EQ(scheduled.count(), 1);
    EXPECT_EQ(fixture.sounds, 1);
    EXPECT_TRUE(QFileInfo(AppPaths::resourcesDir() + QStringLiteral("/Finished.wav")).size() > 0);
    EXPECT_TRUE(fixture.page.calls.contains(QStringLiteral("state:0")));
    EXPECT_EQ(fixture.page.calls.last(), QStringLiteral("merge:1"));

    // A second Convert All leaves the successful rows out.
    fixture.page.finished.clear();
    // All three rows have succeeded, so no work starts and settling is enough; there is no
    // conversion to wait for.
    fixture.list->startConverterAll();
    settle();
    EXPECT_FALSE(fixture.list->isConvertAllRuning());
    EXPECT_TRUE(fixture.page.finished.empty());
}

// "Fix Video Metadata" offers the tag title as the output title: a 1 MB one becomes a name of the
// file system's 255 bytes, which converts.
// A row's "Fix Video Metadata" runs the editor through the hub's synchronous post; the edited tags
// go into the row's output, never into its source.
TEST(ConvertingRun, FixVideoMetadataEditsTheRowsTagsForItsOutput)
{
    ListFixture fixture;
    const QString source = QDir(fixture.folder).filePath(QStringLiteral("in/source.mp4"));
    fixture.list->addMediaFiles({clip("clip", source)});
    // Gives an empty array if the file can't be opened. The check that the first reading is not
    // empty keeps two failed readings from passing as an unchanged source.
    const auto readSource = [&] {
        QFile file(source);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray before = readSource();
    ASSERT_FALSE(before.isEmpty());
    const auto row = fixture.list->rows().first();

    ToolBoxOpeners::MetaDataOpener metaData;
    ToolBoxViewCtrl hub(ToolBoxOpeners::applicationOpeners(ToolBoxOpeners::VRConverterOpener(), metaData),
                        [] { return false; });
    // Stays false if an ASSERT leaves the callback early or the button doesn't close the window,
    // so one check after the post catches both.
    bool edited = false;
    // Registered before the post because mediaItemWillSearchMetaDataInfo returns only once the
    // editor has closed; everything done in the window has to happen in this callback.
    ModalWait::whenShown<ModalRunDialog>([&](ModalRunDialog& window) {
        MetaDataInfoWndCtrl* editor = metaData.editor();
        ASSERT_TRUE(editor);
        EXPECT_EQ(editor->window(), &window);
        EXPECT_EQ(editor->style(), 0u);
        // Tags the loader did not read yet are read from the source first.
        ASSERT_TRUE(TestWait::until(
            [&] {
                const uint32_t status = editor->mediaFileStatu();
                return status == MetaDataInfoWndCtrl::FileStatusNone || status == MetaDataInfoWndCtrl::FileStatusLoaded;
            },
            60000));
        // Kind 10 brings up the season field, so it is chosen before that field is typed into.
        ASSERT_TRUE(editor->kindPullDown()->selectItemWithTag(10));
        EXPECT_TRUE(editor->seasonField()->isVisibleTo(&window));
        // Replaces the text with key events rather than setText, so the field goes through the
        // same input handling as with a user typing.
        const auto retype = [](QLineEdit* field, const QString& text) {
            field->selectAll();
            QTest::keyClick(field, Qt::Key_Backspace);
            QTest::keyClicks(field, text);
        };
        retype(editor->nameField(), QStringLiteral("The Show"));
        retype(editor->episodeNameField(), QStringLiteral("Pilot"));
        retype(editor->seasonField(), QStringLiteral("2"));
        retype(editor->episodeField(), QStringLiteral("5"));
        ASSERT_TRUE(editor->actionButton()->isEnabled());
        QTest::mouseClick(editor->actionButton(), Qt::LeftButton);
        edited = !window.isVisible();
    });
    fixture.list->mediaItemWillSearchMetaDataInfo(row.get());
    // The post has returned: the editor ran and closed inside it.
    ASSERT_TRUE(edited);
    // For this kind the name field ends up in show and the episode name in title, and the output
    // title follows title: "Pilot", not "The Show".
    const ID3Info& tags = *row->mediaItem()->id3Info();
    EXPECT_EQ(tags.show, QStringLiteral("The Show"));
    EXPECT_EQ(tags.title, QStringLiteral("Pilot"));
    EXPECT_EQ(tags.season, 2);
    EXPECT_EQ(tags.episode, 5);
    EXPECT_EQ(tags.videoKind, 10);
    EXPECT_EQ(row->mediaItem()->dstTitle(), QStringLiteral("Pilot"));
    EXPECT_EQ(readSource(), before);

    fixture.list->startConverterAll();
    ASSERT_TRUE(TestWait::until([&] { return !fixture.list->isConvertAllRuning(); }, kRunTimeoutMs));
    ASSERT_EQ(fixture.page.finished.size(), 1u);
    // Probes the written file, so the tags are shown to have travelled from the item through the
    // conversion. The source is compared once more afterwards because the run has read it in
    // between.
    const QVariantMap written = TagFixtures::probedTags(fixture.page.finished.front()->outputFile());
    EXPECT_EQ(written.value(QStringLiteral("title")).toString(), QStringLiteral("Pilot"));
    EXPECT_EQ(written.value(QStringLiteral("show")).toString(), QStringLiteral("The Show"));
    EXPECT_EQ(readSource(), before);
}

TEST(ConvertingRun, AHugeTagTitleGivesAFullLengthNameThatConverts)
{
    ListFixture fixture;
    fixture.list->addMediaFiles({clip("clip")});
    const auto row = fixture.list->rows().first();
    row->mediaItem()->id3Info()->title = QString(1024 * 1024, QLatin1Char('t'));
    // No hub is made in this test and no window is awaited; the call itself carries the tag title
    // over to the output title.
    fixture.list->mediaItemWillSearchMetaDataInfo(row.get());
    // The limit is 255 bytes including the extension: 255 less the 4 of ".mp4" leaves 251, at one
    // byte for each letter.
    EXPECT_EQ(row->mediaItem()->dstTitle(), QString(251, QLatin1Char('t')));

    fixture.list->startConverterAll();
    ASSERT_TRUE(TestWait::until([&] { return !fixture.list->isConvertAllRuning(); }, kRunTimeoutMs));
    ASSERT_EQ(fixture.page.finished.size(), 1u);
    const QString output = fixture.page.finished.front()->outputFile();
    EXPECT_EQ(QFileInfo(output).fileName(), QString(251, QLatin1Char('t')) + QStringLiteral(".mp4"));
    EXPECT_EQ(QFile::encodeName(QFileInfo(output).fileName()).size(), 255);
    EXPECT_NEAR(probedDuration(output), 1.0, 0.2) << output.toStdString();
    EXPECT_EQ(statusesOf(*fixture.list), QList<int32_t>{ConverterStatusSuccessful});
}

// Items the real loader made from one H.264/AAC MP4, each with one edit, converted to MP4 by the
// real engine: only the unedited one is a stream copy, packet for packet.
TEST(ConvertingRun, LoaderMadeItemsAreCopiedUnlessAnEditChangesThePicture)
{
    MediaFixtures::Request request;
    request.seconds = 2.0;
    request.outputArguments = {QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-c:a"),
                               QStringLiteral("aac")};
    const QString source = MediaFixtures::make(request);
    ASSERT_FALSE(source.isEmpty());
    // The packet hashes of the source are the reference for a stream copy. They must not be empty,
    // or an output without packets would match them.
    const QStringList sourcePackets = videoPacketHashes(source);
    ASSERT_FALSE(sourcePackets.isEmpty());

    struct Case {
        const char* name;
        std::function<void(ConvertingViewCtrl&, MediaItemViewCtr&)> edit;
        bool copy;
    };
    // Crop and trim sections are set on the item behind the list's back. Applying the row's own
    // format again makes the list decide anew whether the video can still be copied.
    const auto formatAgain = [](ConvertingViewCtrl& list, MediaItemViewCtr& row) {
        list.setConverterFormat(row, row.mediaItem()->formatId());
    };
    const Case cases[] = {
        {"untouched", [](ConvertingViewCtrl&, MediaItemViewCtr&) {}, true},
        {"crop",
         [&](ConvertingViewCtrl& list, MediaItemViewCtr& row) {
             const tagRECT crop{0, 0, 80, 60};
             row.mediaItem()->setCropRect(&crop);
             formatAgain(list, row);
         },
         false},
        {"two sections",
         [&](ConvertingViewCtrl& list, MediaItemViewCtr& row) {
             row.mediaItem()->addTrimSection(std::make_shared<TrimSection>(0.0, 0.6));
             row.mediaItem()->addTrimSection(std::make_shared<TrimSection>(1.0, 0.6));
             formatAgain(list, row);
         },
         false},
        {"bit rate",
         [](ConvertingViewCtrl& list, MediaItemViewCtr& row) {
             // setCompressionInfo reaches that decision by itself, so this edit needs no second
             // setting of the format.
             list.setCompressionInfo(row, {{kVCompressBitRateKey, 200}});
         },
         false},
    };

    ListFixture fixture;
    QWidget window;
    window.resize(600, 400);
    window.show();
    fixture.list->setLoaderWindow(&window);
    QStringList paths;
    for (const Case& c : cases) {
        // Each case has a file named after it: the path finds its row after loading, and the base
        // name finds its case again among the finished tasks.
        paths << TestHome::path() + QStringLiteral("/lossless/%1.mp4").arg(QLatin1String(c.name));
        QDir().mkpath(QFileInfo(paths.last()).absolutePath());
        // QFile::copy refuses to replace a file, so one left at this path would make the copy
        // fail.
        QFile::remove(paths.last());
        ASSERT_TRUE(QFile::copy(source, paths.last()));
    }
    fixture.list->loaderDragFiles(paths);
    // Loading runs in the background. First all rows must be there, then the loader must be idle,
    // so that the edits meet fully loaded items.
    ASSERT_TRUE(TestWait::until([&] { return fixture.list->rows().size() == qsizetype(std::size(cases)); }, 60000));
    ASSERT_TRUE(TestWait::until([] { return QVMediaLoader::defaultMediaLoader().mediaLoadState() == 0; }, 30000));
    // Keyed by path, so the pairing of rows with cases does not rest on the order in which the
    // loader delivers them.
    QHash<QString, std::shared_ptr<MediaItemViewCtr>> rows;
    for (const auto& row : fixture.list->rows()) {
        rows.insert(row->mediaItem()->mediaPath(), row);
    }
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        const auto row = rows.value(paths[qsizetype(i)]);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->mediaItem()->formatId(), kMP4FormatId);
        cases[i].edit(*fixture.list, *row);
        // The decision is checked on the row and on the media info before the run; the packets of
        // the outputs then show whether the engine kept to it.
        EXPECT_EQ(row->isSmartCovert(), cases[i].copy);
        EXPECT_EQ(row->mediaItem()->mediaInfo()->bVideoCopied != 0, cases[i].copy);
    }

    fixture.list->startConverterAll();
    ASSERT_TRUE(TestWait::until([&] { return !fixture.list->isConvertAllRuning(); }, kRunTimeoutMs));
    ASSERT_EQ(fixture.page.finished.size(), std::size(cases));
    for (const auto& task : fixture.page.finished) {
        const QString name = QFileInfo(task->mediaItem()->mediaPath()).completeBaseName();
        SCOPED_TRACE(name.toStdString());
        const QStringList packets = videoPacketHashes(task->outputFile());
        ASSERT_FALSE(packets.isEmpty());
        if (name == QLatin1String("untouched")) {
            // Compares inside EXPECT_TRUE so that a failure prints two packet counts instead of
            // two long lists of hashes.
            EXPECT_TRUE(packets == sourcePackets)
                << packets.size() << " packets, " << sourcePackets.size() << " in the source";
        } else {
            EXPECT_FALSE(packets == sourcePackets);
            EXPECT_EQ(QSet<QString>(packets.begin(), packets.end())
                          .intersect(QSet<QString>(sourcePackets.begin(), sourcePackets.end())),
                      QSet<QString>()); // encoded again: not one packet carried over
        }
    }
}

TEST(ConvertingRun, ConvertAllSkipsConvertingRowsResumesPausedOnesAndLeavesSucceededOut)
{
    ListFixture fixture;
    FakeEngine engine;
    fixture.taskFactory = engine.factory();
    fixture.addTitles({"converting", "paused", "done", "ready"});
    IM_ConvertTaskManager* manager = fixture.list->convertTaskManager();
    // Puts a row into the state an earlier run would have left: a task in the given state, known
    // to the manager and attached to the row, with the matching status. These tasks bypass the
    // factory, so engine.tasks holds just what Convert All creates.
    const auto own = [&](int index, ConvertTaskState state, int32_t status) {
        auto row = fixture.list->rowAt(index);
        auto task = std::make_shared<FakeTask>(row->mediaItem(), QStringLiteral("/out/%1").arg(index), row);
        task->setState(state);
        manager->addTask(task);
        row->setConverterItem(task);
        row->setConverterStatus(status);
        return task;
    };
    const auto converting = own(0, ConvertTaskStateConverting, ConverterStatusConverting);
    const auto paused = own(1, ConvertTaskStatePaused, ConverterStatusPaused);
    const auto done = own(2, ConvertTaskStateSucceeded, ConverterStatusSuccessful);

    fixture.list->startConverterAll();
    // Compares the task itself, as a replaced task could show the same status.
    EXPECT_EQ(fixture.list->rowAt(0)->converterItem(), converting);
    EXPECT_EQ(fixture.list->rowAt(0)->converterStatus(), ConverterStatusConverting);
    EXPECT_EQ(paused->state(), ConvertTaskStateConverting); // resumed by the queue's start, once
    EXPECT_EQ(paused->starts, 0);
    EXPECT_EQ(fixture.list->rowAt(2)->converterItem(), done);
    EXPECT_EQ(done->starts, 0);
    ASSERT_EQ(engine.tasks.size(), 1u); // only the ready row gets a new task
    EXPECT_EQ(engine.tasks[0]->starts, 1);
    EXPECT_EQ(fixture.list->rowAt(3)->converterItem(), engine.tasks[0]);
}

TEST(ConvertingRun, CancelledRowsAreCountedOnceOnTheDock)
{
    ListFixture fixture;
    FakeEngine engine;
    fixture.taskFactory = engine.factory();
    UserDefaults::standard().setInteger(2, KUDKeyConvertTaskNumber);
    fixture.addTitles({"a", "b", "c"});
    fixture.list->startConverterAll();
    settle();
    DockProcessSetter& dock = DockProcessSetter::sharedDockProcessSetter();
    // All three tasks exist from the start although two may run at once; the dock's total counts
    // the waiting one too.
    ASSERT_EQ(engine.tasks.size(), 3u);
    EXPECT_EQ(dock.total(), 3);
    fixture.list->mediaItemwillCancel(fixture.list->rowAt(0).get());
    // The cancellation takes effect in two steps: the row says Cancelling at once, and turns to
    // Cancelled when the task's answer has come through the event loop. Only then does the dock
    // count it.
    EXPECT_EQ(fixture.list->rowAt(0)->converterStatus(), ConverterStatusCancelling);
    settle();
    EXPECT_EQ(dock.done(), 1);
    EXPECT_EQ(fixture.list->rowAt(0)->converterStatus(), ConverterStatusCancelled);
    // Row 0 is already cancelled and counted. Counting it again here would push the dock past its
    // total of three.
    fixture.list->cancelConverterAll();
    settle();
    EXPECT_FALSE(dock.isReady()); // three of three: the run ended
    EXPECT_FALSE(fixture.list->isConvertAllRuning());
    EXPECT_EQ(statusesOf(*fixture.list), (QList<int32_t>(3, ConverterStatusCancelled)));
}

TEST(ConvertingRun, OneRowStartReleasesTheBatchWhateverItsEnd)
{
    const struct {
        const char* how;
        int32_t status;
    } cases[] = {{"fails", ConverterStatusFailed},
                 {"cancelled", ConverterStatusCancelled},
                 {"succeeds", ConverterStatusSuccessful}};
    for (const auto& c : cases) {
        ListFixture fixture;
        const QString how = QString::fromLatin1(c.how);
        // The failing case deletes this file, and clip() copies it again for the cases that
        // follow.
        const QString source = TestHome::path() + QStringLiteral("/sources/one.mp4");
        fixture.list->addMediaFiles({clip("one", source)});
        NotificationCount scheduled(kTimeForScheduledTask);
        if (how == QLatin1String("fails")) {
            QFile::remove(source); // probed, then gone
        }
        auto row = fixture.list->rowAt(0);
        // A start of one row takes the same path out as Convert All: whether it fails, is
        // cancelled or succeeds, there must be one closing notification, and the page's last call
        // must allow merging again.
        fixture.list->mediaItemStartConverter(row.get());
        ASSERT_TRUE(row->converterItem()) << c.how;
        EXPECT_EQ(fixture.powersave, QList<bool>{false});
        if (how == QLatin1String("cancelled")) {
            fixture.list->mediaItemwillCancel(row.get());
        }
        // Waits for the closing notification itself; the count is taken again after settling, so
        // that a second one would show.
        ASSERT_TRUE(TestWait::until([&] { return scheduled.count() > 0; }, kRunTimeoutMs)) << c.how;
        settle();
        EXPECT_EQ(scheduled.count(), 1) << c.how;
        EXPECT_EQ(row->converterStatus(), c.status) << c.how;
        EXPECT_EQ(fixture.page.calls.last(), QStringLiteral("merge:1")) << c.how;
    }
}

TEST(ConvertingRun, RemovingSucceededRowsHappensLast)
{
    ListFixture fixture;
    UserDefaults::standard().setBool(true, KUDKeyConvertRemoveSrcFileItem);
    fixture.list->addMediaFiles({clip("gone")});
    fixture.list->startConverterAll();
    ASSERT_TRUE(TestWait::until([&] { return !fixture.list->isConvertAllRuning(); }, kRunTimeoutMs));
    EXPECT_TRUE(fixture.list->rows().isEmpty());
    // The row is gone, but the page was still given its finished task, and the output stays on
    // disk.
    ASSERT_EQ(fixture.page.finished.size(), 1u);
    EXPECT_TRUE(QFileInfo::exists(fixture.page.finished[0]->outputFile()));
}

TEST(ConvertingRun, DeletingARunningRowAsksOnceAPausedOneNever)
{
    // A converting row asks before it is deleted; a paused one goes without a question.
    const struct {
        ConvertTaskState state;
        bool asks;
    } cases[] = {{ConvertTaskStateConverting, true}, {ConvertTaskStatePaused, false}};
    for (const auto& c : cases) {
        ListFixture fixture;
        fixture.addTitles({"a", "b"});
        auto row = fixture.list->rowAt(0);
        auto task = std::make_shared<FakeTask>(row->mediaItem(), QStringLiteral("/out/a.mp4"), row);
        task->setState(c.state);
        fixture.list->convertTaskManager()->addTask(task);
        row->setConverterItem(task);
        QString asked;
        // An answer is registered just for the case that asks. In the other case the text stays
        // empty, which is what the check after the deletion expects.
        if (c.asks) {
            answerDefault(&asked);
        }
        fixture.list->mediaItemWillDelete(row.get());
        EXPECT_EQ(asked.isEmpty(), !c.asks);
        // The row waits for the cancellation.
        EXPECT_EQ(row->converterStatus(), ConverterStatusDeleting);
        // The deletion is not immediate: both rows are still listed until the cancelled task
        // reports back, and settling lets that happen.
        EXPECT_EQ(fixture.list->rows().size(), 2);
        settle();
        EXPECT_EQ(fixture.titles(), QStringList{"b"});
    }
}

TEST(ConvertingRun, RefusingToDeleteARunningRowKeepsIt)
{
    ListFixture fixture;
    fixture.addTitles({"a"});
    auto row = fixture.list->rowAt(0);
    auto task = std::make_shared<FakeTask>(row->mediaItem(), QStringLiteral("/out/a.mp4"), row);
    task->setState(ConvertTaskStateConverting);
    row->setConverterItem(task);
    row->setConverterStatus(ConverterStatusConverting);
    // Declines the question. The task and the row's status must then be untouched, as if the
    // deletion had not been asked for.
    answerOther();
    fixture.list->mediaItemWillDelete(row.get());
    EXPECT_EQ(row->converterStatus(), ConverterStatusConverting);
    EXPECT_EQ(task->state(), ConvertTaskStateConverting);
    EXPECT_EQ(fixture.list->rows().size(), 1);
}

TEST(ConvertingRun, MergingThreeRowsMakesOneOutputOfTheirLength)
{
    ListFixture fixture;
    fixture.list->setMergerAll(true);
    fixture.list->addMediaFiles({clip("clip"), clip("clip"), clip("clip")});
    NotificationCount scheduled(kTimeForScheduledTask);
    fixture.list->startConverterAll();
    ASSERT_TRUE(fixture.list->mergerTask());
    // One task writes the merged file, yet the dock counts its three sources.
    EXPECT_EQ(DockProcessSetter::sharedDockProcessSetter().total(), 3);
    ASSERT_TRUE(TestWait::until([&] { return !fixture.list->isConvertAllRuning(); }, kRunTimeoutMs));
    ASSERT_EQ(fixture.page.finished.size(), 1u);
    const QString output = fixture.page.finished[0]->outputFile();
    EXPECT_EQ(QFileInfo(output).fileName(), QStringLiteral("clip_Merge(1).mp4"));
    // Three clips of one second each, one after the other, with a tolerance of 0.3 seconds for the
    // joined result.
    EXPECT_NEAR(probedDuration(output), 3.0, 0.3);
    EXPECT_EQ(statusesOf(*fixture.list), (QList<int32_t>(3, ConverterStatusSuccessful)));
    // The index has moved past the last row: 3 for rows 0 to 2.
    EXPECT_EQ(fixture.list->mergerIndex(), 3);
    EXPECT_EQ(scheduled.count(), 1);
    // The next merged output takes the next number.
    const auto again = fixture.list->getParentItemFormMegerAllItem(fixture.list->rows());
    ASSERT_TRUE(again);
    fixture.list->autoRenameMegerItem(*again);
    EXPECT_EQ(again->dstTitle(), QStringLiteral("clip_Merge(2)"));
}

TEST(ConvertingRun, MergedRunFailingAtTheThirdOfFiveSources)
{
    ListFixture fixture;
    FakeEngine engine;
    fixture.taskFactory = engine.factory();
    fixture.list->setMergerAll(true);
    fixture.addTitles({"a", "b", "c", "d", "e"});
    NotificationCount scheduled(kTimeForScheduledTask);
    fixture.list->startConverterAll();
    ASSERT_EQ(engine.tasks.size(), 1u);
    FakeTask& task = *engine.tasks[0];
    // The five rows become children of one item, so a single task stands for all of them and their
    // statuses are derived from its progress.
    EXPECT_EQ(task.mediaItem()->children().size(), 5);
    settle();
    EXPECT_EQ(statusesOf(*fixture.list),
              (QList<int32_t>{ConverterStatusConverting, ConverterStatusWaiting, ConverterStatusWaiting,
                              ConverterStatusWaiting, ConverterStatusWaiting}));
    // Finishing one source marks its row successful and moves Converting to the next row: after
    // one source that is row 1, after two it is row 2.
    const QList<QList<int32_t>> steps = {{ConverterStatusSuccessful, ConverterStatusConverting, ConverterStatusWaiting,
                                          ConverterStatusWaiting, ConverterStatusWaiting},
                                         {ConverterStatusSuccessful, ConverterStatusSuccessful,
                                          ConverterStatusConverting, ConverterStatusWaiting, ConverterStatusWaiting}};
    for (const auto& expected : steps) {
        task.finishSources(1);
        EXPECT_EQ(statusesOf(*fixture.list), expected);
    }
    EXPECT_EQ(DockProcessSetter::sharedDockProcessSetter().done(), 2);
    task.end(ConvertTaskStateFailed);
    // The failure belongs to the source being converted, row 2. The rows before it keep their
    // success, and the two not yet reached go back to Ready instead of failing along with it.
    EXPECT_EQ(statusesOf(*fixture.list),
              (QList<int32_t>{ConverterStatusSuccessful, ConverterStatusSuccessful, ConverterStatusFailed,
                              ConverterStatusReady, ConverterStatusReady}));
    EXPECT_FALSE(fixture.list->isConvertAllRuning());
    EXPECT_FALSE(DockProcessSetter::sharedDockProcessSetter().isReady());
    EXPECT_EQ(scheduled.count(), 1);
    // No merged file came out, so the page gets no finished task even though two sources were
    // done.
    EXPECT_TRUE(fixture.page.finished.empty());
    EXPECT_EQ(fixture.page.calls.last(), QStringLiteral("merge:1"));
}

TEST(ConvertingRun, NoTaskFromTheEngine)
{
    for (const bool merge : {false, true}) {
        ListFixture fixture;
        FakeEngine engine;
        engine.refuse = true;
        fixture.taskFactory = engine.factory();
        fixture.list->setMergerAll(merge);
        fixture.addTitles({"a", "b"});
        QString message;
        // Only a merged run reports the refusal in a message box, so an answer is prepared just
        // for that case.
        if (merge) {
            answerDefault(&message);
        }
        fixture.list->startConverterAll();
        settle();
        EXPECT_FALSE(fixture.list->isConvertAllRuning()) << merge;
        // No task means no run, so the power setting must not have been touched.
        EXPECT_TRUE(fixture.powersave.isEmpty()) << merge;
        EXPECT_EQ(fixture.titles(), (QStringList{"a", "b"}));
        // The two kinds of run end differently. Merged rows return to Ready and the page is set
        // back to state 0; separate rows each become Failed, and the page was not told of a run at
        // all.
        if (merge) {
            EXPECT_EQ(message, QStringLiteral("The conversion could not start."));
            EXPECT_EQ(statusesOf(*fixture.list), (QList<int32_t>(2, ConverterStatusReady)));
            EXPECT_TRUE(fixture.page.calls.contains(QStringLiteral("state:0")));
        } else {
            EXPECT_EQ(statusesOf(*fixture.list), (QList<int32_t>(2, ConverterStatusFailed)));
            EXPECT_FALSE(fixture.page.calls.contains(QStringLiteral("state:1")));
        }
    }
}

TEST(ConvertingRun, LimitRule)
{
    // Settings from 1 to 8 are taken as they are. 0, 9, -1, an unset value and text that is no
    // number fall back to 2, and a disc gives 1 whatever the setting says.
    const struct {
        QVariant setting;
        bool disc;
        int32_t limit;
    } cases[] = {{1, false, 1}, {5, false, 5},  {8, false, 8},  {0, false, 2},
                 {9, false, 2}, {-1, false, 2}, {{}, false, 2}, {QStringLiteral("x"), false, 2},
                 {6, true, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(ConvertingViewCtrl::convertTaskLimit(c.setting, c.disc), c.limit)
            << c.setting.toString().toStdString();
    }
    // A disc row anywhere in the list makes a one-row start run alone.
    ListFixture fixture;
    FakeEngine engine;
    fixture.taskFactory = engine.factory();
    UserDefaults::standard().setInteger(6, KUDKeyConvertTaskNumber);
    fixture.addTitles({"file"});
    auto disc = std::make_shared<IM_MediaItem>(std::make_shared<ProgramInfo>(),
                                               std::make_shared<QVIFOFileInfo>(QStringLiteral("/media/DVD")));
    disc->setDstTitle(QStringLiteral("disc"));
    fixture.list->addMediaFiles({disc});
    // The started row is the plain file and the setting would allow 6; the disc in the other row
    // alone brings the limit down to 1.
    fixture.list->mediaItemStartConverter(fixture.list->rowAt(0).get());
    EXPECT_EQ(fixture.list->convertTaskManager()->maxNumOfConvTasks(), 1);
}

TEST(ConvertingRun, FormatInfoLabelBounds)
{
    // The lower bound of a range belongs to it: 10 MB is in 10-50M while 9.99 is in 0-10M, and 120
    // seconds is in 2-5m while 119.9 is in 0-2m. Zero has a label of its own.
    const struct {
        const char* kind;
        double megabytes;
        double seconds;
        const char* label;
    } cases[] = {
        {"MKV", 200, 1200, "MKV-MP4_100-500M_10-30m"},
        {"MP4", 10, 120, "MP4-MP4_10-50M_2-5m"},
        {"MP4", 0, 0, "MP4-MP4_0_0"},
        {"DVD", 9.99, 119.9, "DVD-MP4_0-10M_0-2m"},
        {"AVI", 4096, 7200, "AVI-MP4_4G+_120m+"},
        {"MOV", 1023.9, 3599, "MOV-MP4_500-1G_30-60m"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ConvertingViewCtrl::convertFileFormatInfoLabel(QString::fromLatin1(c.kind), QStringLiteral("mp4"),
                                                                 c.megabytes, c.seconds),
                  QString::fromLatin1(c.label));
    }
}

TEST(ConvertingRun, OkAfterModifyConvertsTheRowWithTheEditedValues)
{
    // The row's format is modified in the settings window, typed values confirmed at once with
    // OK: the row converts with them, the width cut to the box's maximum.
    using namespace EncSettingWindowDriver;
    ListFixture fixture;
    // Noise, so that the encoder has to spend the rate it is given; six seconds, as the average
    // rate of two misses its aim by a quarter with many encoder threads.
    const QString noisy =
        MediaFixtures::madeWithFfmpeg(QStringLiteral("convert-noisy-6s.mp4"),
                                      {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                       QStringLiteral("testsrc=size=320x240:rate=25:duration=6,noise=alls=40:allf=t"),
                                       QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                       QStringLiteral("sine=duration=6"), QStringLiteral("-shortest")});
    auto item = probedWithFormat(noisy, kMP4FormatId);
    ASSERT_TRUE(item);
    item->setDstTitle(QStringLiteral("edited"));
    fixture.list->addMediaFiles({item});
    const auto row = fixture.list->rowAt(0);
    // Makes this row the one being edited, so that the OK in the settings window is applied to it
    // and not to the whole list.
    fixture.list->changeConverterFormatWithFormat(row.get());
    FormatSelector& selector = FormatSelector::sharedFormatSelector();
    ASSERT_TRUE(selector.isShown());
    // Registered first, because editSubCategoryItemID does not return before the settings window
    // is closed.
    ModalWait::whenShown<QDialog>([](QDialog& dialog) {
        const auto field = [&dialog](int which) {
            return dialog.findChild<QLineEdit*>(QStringLiteral("field%1").arg(which));
        };
        pick(dialog.findChild<MGPullDownButton*>(kEncListResolution), QStringLiteral("Custom"));
        pick(dialog.findChild<MGPullDownButton*>(kEncListVideoBitrate), QStringLiteral("Custom"));
        // 5000 is above what the width field allows and must arrive as 2000, while the height of
        // 240 passes unchanged.
        typeInto(field(EncSettingWindowLogic::WidthField), QStringLiteral("5000"));
        typeInto(field(EncSettingWindowLogic::HeightField), QStringLiteral("240"));
        // Typed in thousands of bits per second: 300 is stored as 300000.
        typeInto(field(EncSettingWindowLogic::VideoBitrateField), QStringLiteral("300"));
        click(dialog.findChild<MGHoverButton*>(QStringLiteral("btnOK")));
    });
    selector.editSubCategoryItemID(kMP4FormatId, false);
    EXPECT_FALSE(selector.isShown()) << "OK is a pick: the selector closes";
    EXPECT_EQ(fixture.list->rowBeingEdited(), nullptr);
    const tagEncodeParamEx& record = *row->mediaItem()->encodeParam();
    EXPECT_EQ(row->mediaItem()->formatId(), kMP4FormatId);
    EXPECT_EQ(record.video.width, 2000);
    EXPECT_EQ(record.video.height, 240);
    EXPECT_EQ(record.video.bitRate, 300000);

    fixture.list->startConverterAll();
    ASSERT_TRUE(TestWait::until([&] { return !fixture.list->isConvertAllRuning(); }, kRunTimeoutMs));
    ASSERT_EQ(fixture.page.finished.size(), 1u);
    // The file itself is probed, so the values are shown to have reached the encoder and not just
    // the item.
    const VideoProbe video = probedVideo(fixture.page.finished.front()->outputFile());
    EXPECT_EQ(video.width, 2000);
    EXPECT_EQ(video.height, 240);
    // Allows 30 percent either way, 210000 to 390000, as an encoder meets an average rate only
    // roughly.
    EXPECT_NEAR(double(video.bitRate), 300000.0, 90000.0) << "the format's own rate follows the quality";
}

TEST(ConvertingRun, APausedRowKeepsSayingPausedThroughTheEnginesNextProgress)
{
    ListFixture fixture;
    fixture.list->addMediaFiles({longClip("paused")});
    const auto row = fixture.list->rowAt(0);
    ASSERT_TRUE(row && row->mediaItem());
    fixture.list->startConverterAll();
    pauseAndHearTheNextProgress(row->converterItem(), [&] { fixture.list->mediaItemwillPause(row.get()); });
    EXPECT_EQ(row->converterStatus(), ConverterStatusPaused);
    EXPECT_EQ(row->statusLabel()->text(), QStringLiteral("Paused"));
    // Resumed, the time left comes back with the next message.
    fixture.list->mediaItemwillResume(row.get());
    EXPECT_NE(row->statusLabel()->text(), QStringLiteral("Paused"));
    // There is no need to convert the rest of the long clip. The wait lets the real task end
    // before the fixture goes away.
    fixture.list->cancelConverterAll();
    ASSERT_TRUE(TestWait::until([&] { return !fixture.list->isConvertAllRuning(); }, kRunTimeoutMs));
}

TEST(ConvertingRun, APausedMergeKeepsSayingPausedThroughTheEnginesNextProgress)
{
    ListFixture fixture;
    fixture.list->setMergerAll(true);
    fixture.list->addMediaFiles({longClip("first"), longClip("second")});
    fixture.list->startConverterAll();
    ASSERT_TRUE(fixture.list->mergerTask());
    // The merged task, not a row's own, sends the progress here, and pauseSelectItems pauses the
    // run as a whole.
    pauseAndHearTheNextProgress(fixture.list->mergerTask(), [&] { fixture.list->pauseSelectItems(); });
    // In a merged run the row at mergerIndex is the one being converted, so that row has to show
    // the pause.
    const auto row = fixture.list->rowAt(fixture.list->mergerIndex());
    ASSERT_TRUE(row);
    EXPECT_EQ(row->converterStatus(), ConverterStatusPaused);
    EXPECT_EQ(row->statusLabel()->text(), QStringLiteral("Paused"));
    fixture.list->cancelConverterAll();
    ASSERT_TRUE(TestWait::until([&] { return !fixture.list->isConvertAllRuning(); }, kRunTimeoutMs));
}

// A faststart MP4 cut at 40 %: its index still claims ten seconds. The conversion succeeds with
// what is there, and the row's tool tip says where the source ended; a whole file's says nothing.
TEST(ConvertingRun, ASourceEndingEarlySucceedsAndSaysWhereItEnded)
{
    const QString folder = TestHome::path() + QStringLiteral("/early");
    QDir().mkpath(folder);
    const QString whole = folder + QStringLiteral("/whole.mp4");
    QProcess ffmpeg;
    // With faststart the index lies before the media data, so it survives the cut below and the
    // shortened file can still be opened and still reports its full length.
    ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"),
                                            QStringLiteral("error"),
                                            QStringLiteral("-y"),
                                            QStringLiteral("-f"),
                                            QStringLiteral("lavfi"),
                                            QStringLiteral("-i"),
                                            QStringLiteral("testsrc=size=160x120:rate=25:duration=10"),
                                            QStringLiteral("-f"),
                                            QStringLiteral("lavfi"),
                                            QStringLiteral("-i"),
                                            QStringLiteral("sine=frequency=440:sample_rate=44100:duration=10"),
                                            QStringLiteral("-c:v"),
                                            QStringLiteral("libx264"),
                                            QStringLiteral("-preset"),
                                            QStringLiteral("ultrafast"),
                                            QStringLiteral("-pix_fmt"),
                                            QStringLiteral("yuv420p"),
                                            QStringLiteral("-c:a"),
                                            QStringLiteral("aac"),
                                            QStringLiteral("-movflags"),
                                            QStringLiteral("+faststart"),
                                            whole});
    ASSERT_TRUE(ffmpeg.waitForFinished(120000) && ffmpeg.exitCode() == 0);
    QFile file(whole);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString cut = folder + QStringLiteral("/cut.mp4");
    QFile part(cut);
    ASSERT_TRUE(part.open(QIODevice::WriteOnly));
    // Multiplied before dividing, so that the integer arithmetic gives 40 percent of the size and
    // not zero.
    part.write(file.read(file.size() * 4 / 10));
    // Closing writes out what is still buffered; the file is probed right afterwards.
    part.close();

    ListFixture fixture;
    auto early = probedWithFormat(cut, kMP4FormatId);
    auto complete = probedWithFormat(whole, kMP4FormatId);
    ASSERT_TRUE(early && complete);
    // Confirms the setup: the cut file still claims its full ten seconds, so nothing but reading
    // the data can reveal the early end.
    ASSERT_EQ(early->srcLength(), QStringLiteral("00:00:10"));
    fixture.list->addMediaFiles({early, complete});
    fixture.list->startConverterAll();
    ASSERT_TRUE(TestWait::until([&] { return !fixture.list->isConvertAllRuning(); }, kRunTimeoutMs));
    EXPECT_EQ(statusesOf(*fixture.list), (QList<int32_t>(2, ConverterStatusSuccessful)));
    const auto row = fixture.list->rowAt(0);
    std::shared_ptr<IM_ConvertTask> task;
    // Two tasks may finish in either order, so the one for the cut file is found by its item.
    for (const auto& finished : fixture.page.finished) {
        if (finished->mediaItem() == early) {
            task = finished;
        }
    }
    ASSERT_TRUE(task);
    const double dataEnd = task->sourceDataEnd(0);
    // 40 percent of ten seconds is about 4, but bytes are not spread evenly over time, so the
    // bounds are wide.
    EXPECT_GT(dataEnd, 2.0);
    EXPECT_LT(dataEnd, 6.0);
    EXPECT_NEAR(probedDuration(task->outputFile()), dataEnd, 0.3);
    EXPECT_EQ(row->statusLabel()->text(), QStringLiteral("Successful"));
    // The tool tip gives whole seconds, cut and not rounded: an end at 3.9 reads 00:00:03. One
    // digit is enough because the end was expected below 6.
    EXPECT_EQ(row->statusLabel()->toolTip(),
              QStringLiteral("The source ends at 00:00:0%1 of 00:00:10.").arg(int(dataEnd)));
    EXPECT_TRUE(fixture.list->rowAt(1)->statusLabel()->toolTip().isEmpty());
}
