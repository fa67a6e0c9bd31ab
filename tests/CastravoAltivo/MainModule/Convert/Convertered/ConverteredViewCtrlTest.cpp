/*
 * Checks the list of converted files: how finished outputs enter it, how it is saved and read
 * back, and what searching, renaming, deleting, playing and hovering do to it. Most cases write a
 * saved list with writeList, build a list over it with makeList and then compare the entries, the
 * count label, the files on disk and a second list made afterwards, which stands for the next
 * launch. The saved list therefore has to be written before makeList. All lists share one saved
 * file and one thumbnail folder, so SetUp clears both before a case. Playing and revealing are
 * recorded in the fixture, and the delete question is switched off unless a case is about it.
 */
#include "MainModule/Convert/Convertered/ConverteredViewCtrl.h"
#include "BasicModule/MessageBox/MGMessageBox.h"
#include "ConvertListTestSupport.h"
#include "DataModule/Converter/View/HMEditTitle.h"
#include "DataModule/Download/Controller/DownloadedActionViewCtrl.h"
#include "DataModule/Download/Controller/DownloadedItemViewCtrl.h"
#include "DataModule/Download/Model/DownloadModelConstants.h"
#include "DataModule/Download/Model/DownloadedItem.h"
#include "DataModule/Download/View/DownloadTableView.h"
#include "DataModule/Download/View/DownloadViewConstants.h"
#include "Foundation/CocoaControl/Cell/SearchField.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/View/BackgroundView.h"
#include "MainModule/Convert/Convertered/ConverteredConstants.h"
#include "MainModule/Download/Downloaded/DeleteModalWindowCtr.h"
#include "MainModule/LoadMedia/MediaLoadQueue.h"
#include "MainModule/MediaPlayer/MediaPlayerItem.h"
#include "Menvoy/CMMenuItem.h"
#include "Platform/KeyedArchiver.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "Questrel/IM_MediaItem.h"
#include "Questrel/QVLoadingInfo.h"
#include "support/MediaFixtures.h"
#include "support/PlistTestData.h"
#include "support/TestHome.h"
#include "support/TestWait.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace ConvertListTestSupport;

namespace {

// Asks the class under test for the path, so the cases read and write the very file the list uses.
QString listFile()
{
    return ConverteredViewCtrl::defaultFinishedPlistPath();
}

// A folder of its own per use, so cases do not see each other's files.
QString freshFolder()
{
    static int made = 0;
    const QString folder = TestHome::path() + QStringLiteral("/converted-out%1").arg(++made);
    QDir().mkpath(folder);
    return folder;
}

// The default content is no video. It serves cases that need a file to exist, while those that
// probe copy a real fixture.
QString makeFile(const QString& path, const QByteArray& data = "data")
{
    TestHome::writeFile(path, data);
    return path;
}

// The parts of a saved record that the cases care about. The path may name a file that does not
// exist, which is how missing files are set up.
struct Entry {
    Entry(QString entryPath, int32_t entryId, QString entryThumbnail = {})
        : path(std::move(entryPath)), id(entryId), thumbnail(std::move(entryThumbnail))
    {
    }
    QString path;
    int32_t id = 0;
    QString thumbnail;
};

// Saves the entries in the given order, which is also the order the list shows them in. Returns
// nothing because ASSERT_TRUE leaves the function with a plain return.
void writeList(const QList<Entry>& entries)
{
    // The archiver has to know the record class by its stored name before a record can be written.
    DownloadedItem::registerKeyedClasses();
    QList<std::shared_ptr<DownloadedItem>> records;
    for (const Entry& entry : entries) {
        auto record = std::make_shared<DownloadedItem>();
        record->setFilePath(entry.path);
        record->setFileID(entry.id);
        record->setThumbnailPath(entry.thumbnail);
        records << record;
    }
    ASSERT_TRUE(KeyedArchiver::writeArchive(KeyedArchiver::archivedDataWithRootObjects(records), listFile()));
}

// A finished conversion as the list needs it: an output path and nothing else. There is no media
// item and nobody to tell.
std::shared_ptr<IM_ConvertTask> finishedTask(const QString& output)
{
    return std::make_shared<FakeTask>(nullptr, output, std::weak_ptr<IM_ConvertTaskDelegate>());
}

// Loads one file through the shared queue and runs the event loop until the answer is in, so a
// case gets the item as if the call were synchronous. The result is null when the file yields no
// item.
std::shared_ptr<IM_MediaItem> probe(const QString& path)
{
    std::shared_ptr<IM_MediaItem> item;
    bool done = false;
    MediaLoadQueue::Request request;
    request.files = QStringList{path};
    request.completion = [&](const QVLoadingInfo& info, bool) {
        if (!info.loadedItems.isEmpty()) {
            item = info.loadedItems.first();
        }
        // Set also when nothing was loaded, or an unreadable file would keep the wait going until
        // it times out.
        done = true;
    };
    MediaLoadQueue::share().enqueue(std::move(request));
    EXPECT_TRUE(TestWait::until([&] { return done; }, 60000));
    return item;
}

// Names come without their extension, so "/x/second.mp4" is compared as "second".
QStringList fileNames(const DownloadNode::NodeList& nodes)
{
    QStringList names;
    for (const auto& node : nodes) {
        names << node->fileName();
    }
    return names;
}

class ConverteredList : public ::testing::Test {
protected:
    void SetUp() override
    {
        QFile::remove(listFile());
        QFile::remove(listFile() + kConverterFinishItemUnreadableSuffix);
        // One case puts a plain file where the thumbnail folder belongs. That needs a file
        // removal, the usual folder the recursive one on the next line.
        QFile::remove(MediaListFiles::thumbnailFolder());
        QDir(MediaListFiles::thumbnailFolder()).removeRecursively();
        // With both reminders off, deleting goes ahead unasked. Cases about the question turn the
        // first one back on.
        UserDefaults::standard().setBool(true, kDoNotRemindDelete4Converted);
        UserDefaults::standard().setBool(true, kDoNotRemindDeleteAll4Converted);
    }

    // Builds a list with its label, search field and view, as the page would. Called again after
    // the first list is gone, it shows what the next launch finds.
    std::unique_ptr<ConverteredViewCtrl> makeList()
    {
        auto list = std::make_unique<ConverteredViewCtrl>();
        // The label and the search field belong to the fixture, so they outlive the list, and a
        // text typed for one list is still there for the next.
        list->setStateInfoLable(&label);
        list->setSearchFeild(&search);
        ConverteredListServices services;
        // Just these two services are replaced. Whatever a case does not set, such as the delete
        // question, keeps the list's own behaviour.
        services.play = [this](const MediaListFiles::PlayItem& item) { played << item; };
        services.revealFile = [this](const QString& path) { revealed << path; };
        list->setServices(std::move(services));
        list->view()->resize(900, 600);
        return list;
    }

    // Replaces the selection instead of adding to it, so selecting {0, 1} and then {0} leaves one
    // row selected.
    void select(ConverteredViewCtrl& list, const QList<int>& rows) { list.tableView()->selectRowIndexes(rows, false); }

    SearchField search;
    QLabel label;
    QList<MediaListFiles::PlayItem> played;
    QStringList revealed;
};

} // namespace

TEST_F(ConverteredList, FinishedOutputsAreProbedInTurnNewestOnTopAndSaved)
{
    const QString folder = freshFolder();
    const QString first = folder + QStringLiteral("/first.mp4");
    const QString second = folder + QStringLiteral("/second.mp4");
    ASSERT_TRUE(QFile::copy(MediaFixtures::videoWithAudio({320, 240}, 1.0), first));
    ASSERT_TRUE(QFile::copy(MediaFixtures::videoWithAudio({320, 240}, 1.0), second));

    auto list = makeList();
    EXPECT_TRUE(list->emptyView()->isVisibleTo(list->view()));
    // Two conversions that end together: the second waits for the first probe.
    list->addConvertedMediaTask(finishedTask(first));
    list->addConvertedMediaTask(finishedTask(second));
    // Both paths are still waiting because the event loop has not run yet, and the first one stays
    // in the queue while it is being probed.
    EXPECT_EQ(list->waitLoadArray(), (QStringList{first, second}));
    // Waits for the loading flag too, as two entries alone do not say that the queue has finished
    // its work.
    ASSERT_TRUE(TestWait::until([&] { return list->mediaItemArray().size() == 2 && !list->isLoading(); }, 60000));

    EXPECT_EQ(fileNames(list->mediaItemArray()), (QStringList{"second", "first"}));
    const auto& record = list->mediaItemArray().first()->downloadItem();
    EXPECT_EQ(record->filePath(), second);
    // The encoder may add or drop a frame or two, so the length is compared with a margin of 0.2
    // seconds.
    EXPECT_NEAR(record->time(), 1.0, 0.2);
    EXPECT_EQ(record->videoSize(), QFileInfo(second).size());
    // The height alone: a 320 by 240 video counts as 240, and the text form holds both sides.
    EXPECT_EQ(record->resolution(), 240);
    EXPECT_EQ(record->strResolution(), QStringLiteral("320*240"));
    EXPECT_NE(record->fileID(), list->mediaItemArray().last()->downloadItem()->fileID());
    EXPECT_TRUE(record->addDate().isValid());
    EXPECT_FALSE(list->emptyView()->isVisibleTo(list->view()));
    EXPECT_EQ(label.text(), QStringLiteral("2 items"));

    // The file holds both, newest first, in the platform's keyed-archive layout.
    QProcess tool;
    // An outside tool turns the file into XML, so its layout is checked without trusting the
    // archiver that wrote it.
    tool.start(QStringLiteral("plistutil"),
               {QStringLiteral("-i"), listFile(), QStringLiteral("-f"), QStringLiteral("xml")});
    ASSERT_TRUE(tool.waitForFinished(30000));
    const QString xml = QString::fromUtf8(tool.readAllStandardOutput());
    EXPECT_TRUE(xml.contains(QStringLiteral("NSKeyedArchiver"))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("<key>strFilePath</key>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<key>Identity</key>")));
    // The path that stands earlier in the XML was saved first, so this compares the order in the
    // file.
    EXPECT_LT(xml.indexOf(second), xml.indexOf(first));

    // A new list over the same file reads both back, without add dates.
    list.reset();
    auto reread = makeList();
    EXPECT_EQ(fileNames(reread->mediaItemArray()), (QStringList{"second", "first"}));
    // The add date was valid in the running list a moment ago, so its absence here shows that it
    // is not part of the saved record.
    EXPECT_FALSE(reread->mediaItemArray().first()->downloadItem()->addDate().isValid());
    EXPECT_EQ(reread->mediaItemArray().first()->downloadItem()->status(), 0);
}

TEST_F(ConverteredList, UnreadableOutputIsDroppedAndTheNextOneProbed)
{
    const QString folder = freshFolder();
    const QString broken = makeFile(folder + QStringLiteral("/broken.mp4"), "not a video");
    const QString good = folder + QStringLiteral("/good.mp4");
    ASSERT_TRUE(QFile::copy(MediaFixtures::videoOnly(), good));
    auto list = makeList();
    // The broken file goes in first on purpose: if its failure stopped the queue, the good one
    // would never be probed.
    list->addConvertedMediaTask(finishedTask(broken));
    list->addConvertedMediaTask(finishedTask(good));
    // Waits for an idle list and not for a number of entries, because the broken file leaves none
    // to count.
    ASSERT_TRUE(TestWait::until([&] { return list->waitLoadArray().isEmpty() && !list->isLoading(); }, 60000));
    EXPECT_EQ(fileNames(list->mediaItemArray()), QStringList{"good"});
}

TEST_F(ConverteredList, ThumbnailsBeforeAndAfterTheirEntry)
{
    const QString folder = freshFolder();
    const QString early = folder + QStringLiteral("/early.mp4");
    const QString late = folder + QStringLiteral("/late.mp4");
    const QString gone = folder + QStringLiteral("/gone.mp4");
    for (const QString& path : {early, late, gone}) {
        ASSERT_TRUE(QFile::copy(MediaFixtures::videoOnly(), path));
    }
    auto list = makeList();
    const QString thumbnails = QFileInfo(MediaListFiles::thumbnailFolder()).absoluteFilePath();

    // Before: kept by media path and taken when the entry is built.
    list->onThumbnailEndForMedia(early, QStringLiteral("answer.jpg"), 0, -1);
    const QString kept = list->thumbnailDic().value(early);
    // The slash belongs to the check, or a folder whose name merely begins like the thumbnail
    // folder would pass.
    ASSERT_TRUE(kept.startsWith(thumbnails + QLatin1Char('/'))) << kept.toStdString();
    list->addConvertedMediaItem(probe(early));
    // The entry is built after the picture came, so it has to look the path up by its media file.
    EXPECT_EQ(list->mediaItemArray().first()->downloadItem()->thumbnailPath(), kept);

    // Before, but its file went meanwhile: the entry has no picture.
    list->onThumbnailEndForMedia(gone, QStringLiteral("answer.jpg"), 0, -1);
    // Takes away the stored picture but leaves its path in the dictionary, so the list has to
    // check the disk before using it.
    QFile::remove(list->thumbnailDic().value(gone));
    list->addConvertedMediaItem(probe(gone));
    EXPECT_TRUE(list->mediaItemArray().first()->downloadItem()->thumbnailPath().isEmpty());

    // After: the entry gets it and the dictionary does not.
    list->addConvertedMediaItem(probe(late));
    // The entry exists by now, so the answer has to find it by media path and must not leave a
    // second record in the dictionary.
    list->onThumbnailEndForMedia(late, QStringLiteral("answer.jpg"), 0, -1);
    const QString stored = list->mediaItemArray().first()->downloadItem()->thumbnailPath();
    EXPECT_TRUE(stored.startsWith(thumbnails + QLatin1Char('/')));
    EXPECT_TRUE(QFileInfo::exists(stored));
    EXPECT_FALSE(list->thumbnailDic().contains(late));

    // A failed answer changes nothing.
    list->onThumbnailEndForMedia(late, QString(), 0, -1);
    EXPECT_EQ(list->mediaItemArray().first()->downloadItem()->thumbnailPath(), stored);

    // The picture that came after its entry is still that entry's at the next start.
    list.reset();
    auto reread = makeList();
    // Newest first: `late` was added last and so is read back first, and `early` is the last one.
    ASSERT_EQ(fileNames(reread->mediaItemArray()), (QStringList{"late", "gone", "early"}));
    EXPECT_EQ(reread->mediaItemArray().first()->downloadItem()->thumbnailPath(), stored);
    EXPECT_EQ(reread->mediaItemArray().last()->downloadItem()->thumbnailPath(), kept);
}

TEST_F(ConverteredList, StoredThumbnailsGetFreeNamesAndAFailedMoveKeepsThePath)
{
    // The two sources share the name pic.jpg but lie in different folders, so storing the second
    // one meets a name that is taken.
    const QString a = makeFile(freshFolder() + QStringLiteral("/pic.jpg"), "first");
    const QString b = makeFile(freshFolder() + QStringLiteral("/pic.jpg"), "second");
    const QString storedA = MediaListFiles::storeThumbnail(a);
    const QString storedB = MediaListFiles::storeThumbnail(b);
    EXPECT_NE(storedA, storedB);
    // Different paths alone would not show that the first picture survived, so the contents are
    // compared as well.
    QFile fileA(storedA), fileB(storedB);
    ASSERT_TRUE(fileA.open(QIODevice::ReadOnly) && fileB.open(QIODevice::ReadOnly));
    EXPECT_EQ(fileA.readAll(), QByteArray("first"));
    EXPECT_EQ(fileB.readAll(), QByteArray("second"));
    // Pictures of the user's videos are the user's alone, also in a folder an older version left open.
    const auto mode = [](const QString& path) {
        // The mask keeps the permission bits and drops the file type, so the result can be
        // compared with 0700. A file that cannot be read about gives -1, which no mode equals.
        struct stat info = {};
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
    };
    EXPECT_EQ(mode(MediaListFiles::thumbnailFolder()), 0700);
    EXPECT_EQ(mode(storedA), 0600);
    EXPECT_EQ(mode(storedB), 0600);
    // Opens the folder to others on purpose; the next picture stored has to close it again.
    ASSERT_EQ(::chmod(QFile::encodeName(MediaListFiles::thumbnailFolder()).constData(), 0755), 0);
    const QString storedC = MediaListFiles::storeThumbnail(makeFile(freshFolder() + QStringLiteral("/pic.jpg")));
    EXPECT_EQ(mode(MediaListFiles::thumbnailFolder()), 0700);
    EXPECT_EQ(mode(storedC), 0600);

    // The folder cannot be made (a file is in its place): the picture stays where it was.
    QDir(MediaListFiles::thumbnailFolder()).removeRecursively();
    // A plain file with the folder's name makes creating the folder fail, whatever rights the user
    // running the test has.
    makeFile(MediaListFiles::thumbnailFolder(), "in the way");
    const QString c = makeFile(freshFolder() + QStringLiteral("/pic.jpg"));
    // Getting its own path back means the caller still holds a path to a picture that exists.
    EXPECT_EQ(MediaListFiles::storeThumbnail(c), c);
    EXPECT_TRUE(QFileInfo::exists(c));
}

TEST_F(ConverteredList, SearchIgnoresCaseAndDiacriticsAndTheCountFollows)
{
    const QString folder = freshFolder();
    // The names are picked for the table below: two contain an "e", and the third is full of
    // characters that mean something in a pattern.
    writeList({{folder + QStringLiteral("/Holiday video.mp4"), 1},
               {folder + QStringLiteral("/beach.mov"), 2},
               {folder + QStringLiteral("/[a-z]*.mkv"), 3}});
    auto list = makeList();
    // The first row folds "É" to "e", which "Holiday video" and "beach" contain and "[a-z]*" does
    // not, hence two items. Blanks count as no search. One match still reads "1 items", and no
    // match empties the label.
    const struct {
        QString search;
        QStringList shown;
        QString count;
    } cases[] = {
        {QStringLiteral("\u00C9"), {"Holiday video", "beach"}, "2 items"},
        {QStringLiteral("HOLI"), {"Holiday video"}, "1 items"},
        {QStringLiteral("   "), {"Holiday video", "beach", "[a-z]*"}, "3 items"},
        // Matched as plain text, never as a pattern.
        {QStringLiteral("[a-z]*"), {"[a-z]*"}, "1 items"},
        {QStringLiteral("zzz"), {}, ""},
    };
    for (const auto& c : cases) {
        search.setStringValue(c.search);
        // Setting the text does not filter by itself here; the refresh reads the field and
        // rebuilds the shown entries.
        list->refreshConvertedTableView();
        EXPECT_EQ(fileNames(list->displayItemArray()), c.shown) << c.search.toStdString();
        EXPECT_EQ(label.text(), c.count) << c.search.toStdString();
        EXPECT_EQ(list->tableView()->numberOfRows(), c.shown.size());
        // A search that finds nothing shows an empty table, not the empty-list picture.
        EXPECT_FALSE(list->emptyView()->isVisibleTo(list->view()));
    }
    // The folding has to work in both directions: here the accent is in the file name and the
    // search has none.
    EXPECT_TRUE(MediaListFiles::fileNameMatches(QStringLiteral("caf\u00E9"), QStringLiteral("CAFE")));
}

TEST_F(ConverteredList, DeleteRemovesOnlyOwnThumbnailsAndNeverTheMedia)
{
    const QString folder = freshFolder();
    const QString media = makeFile(folder + QStringLiteral("/kept.mp4"));
    // This one lies inside the thumbnail folder and so belongs to the list, which may delete it
    // along with the entry.
    const QString own = makeFile(MediaListFiles::thumbnailFolder() + QStringLiteral("/own.jpg"));
    const QString foreign = makeFile(folder + QStringLiteral("/precious.txt"));
    // A stored path that climbs out of the folder is outside it too.
    const QString climbing = MediaListFiles::thumbnailFolder() + QStringLiteral("/../precious2.txt");
    // The file has to exist, or its survival below would prove nothing.
    makeFile(climbing);
    writeList({{media, 1, own}, {media, 2, foreign}, {media, 3, climbing}});
    auto list = makeList();
    select(*list, {0, 1, 2});
    list->deleteItem();
    EXPECT_TRUE(list->mediaItemArray().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(own));
    EXPECT_TRUE(QFileInfo::exists(foreign));
    EXPECT_TRUE(QFileInfo::exists(climbing));
    EXPECT_TRUE(QFileInfo::exists(media));
    // The last entry gone: the file holds an empty list and the picture shows.
    EXPECT_TRUE(list->emptyView()->isVisibleTo(list->view()));
    list.reset();
    // An empty list has to be read as a good one. Taken for damage, it would be set aside as the
    // unreadable copy checked next.
    EXPECT_TRUE(makeList()->mediaItemArray().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(listFile() + kConverterFinishItemUnreadableSuffix));
}

TEST_F(ConverteredList, DeleteAskesUnlessTold)
{
    UserDefaults::standard().setBool(false, kDoNotRemindDelete4Converted);
    const QString folder = freshFolder();
    writeList({{folder + QStringLiteral("/a.mp4"), 1}, {folder + QStringLiteral("/b.mp4"), 2}});
    auto list = makeList();
    int asked = 0;
    // Installs a question that answers with `code` and ticks "do not remind" as told: 0 cancels
    // and 1 deletes. It counts how often it was asked.
    const auto answer = [&](int code, bool tick) {
        ConverteredListServices services;
        services.confirmDelete = [&asked, code, tick](bool all, const QRect&, bool* doNotRemind) {
            EXPECT_FALSE(all);
            ++asked;
            *doNotRemind = tick;
            return code;
        };
        list->setServices(std::move(services));
    };
    // The tick comes with a cancel here, and a cancelled question must not store it, or the next
    // delete would go ahead unasked.
    answer(0, true);
    select(*list, {0});
    list->deleteItem();
    EXPECT_EQ(list->mediaItemArray().size(), 2);
    EXPECT_FALSE(UserDefaults::standard().boolForKey(kDoNotRemindDelete4Converted));

    answer(1, true);
    // The refused delete left row 0 selected, so the same entry is asked about again.
    list->deleteItem();
    EXPECT_EQ(fileNames(list->mediaItemArray()), QStringList{"b"});
    EXPECT_TRUE(UserDefaults::standard().boolForKey(kDoNotRemindDelete4Converted));
    select(*list, {0});
    list->deleteItem();
    // Three deletes but two questions: the tick stored with the second one silenced the third.
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(list->mediaItemArray().isEmpty());
}

TEST_F(ConverteredList, TheRealConfirmationDeletesOnItsDeleteButton)
{
    UserDefaults::standard().setBool(false, kDoNotRemindDelete4Converted);
    const QString folder = freshFolder();
    writeList({{folder + QStringLiteral("/a.mp4"), 1}});
    auto list = makeList();
    // Services without a delete question make the list fall back on its real confirmation window.
    ConverteredListServices services;
    list->setServices(std::move(services));
    QTimer clicker;
    // deleteItem waits inside the window's own event loop, so nothing after it runs until the
    // window closes. The timer fires inside that loop and presses the button from there.
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        QDialog* window = DeleteModalWindowCtr::shareDeleteModalWindowCtr().window();
        if (window && window->isVisible()) {
            // Stopped before the click, so that a later tick cannot press the button again while
            // the window closes.
            clicker.stop();
            QTest::mouseClick(DeleteModalWindowCtr::shareDeleteModalWindowCtr().deleteButton(), Qt::LeftButton);
        }
    });
    // Has to be running before deleteItem is called, since that call blocks until the button is
    // pressed.
    clicker.start(5);
    select(*list, {0});
    list->deleteItem();
    EXPECT_TRUE(list->mediaItemArray().isEmpty());
}

TEST_F(ConverteredList, DeleteAllWithASearchTakesOnlyTheMatches)
{
    const QString folder = freshFolder();
    writeList({{folder + QStringLiteral("/cat one.mp4"), 1},
               {folder + QStringLiteral("/dog.mp4"), 2},
               {folder + QStringLiteral("/cat two.mp4"), 3}});
    auto list = makeList();
    search.setStringValue(QStringLiteral("cat"));
    list->refreshConvertedTableView();
    list->deleteAll();
    EXPECT_EQ(fileNames(list->mediaItemArray()), QStringList{"dog"});
    // The search text still stands and "dog" does not match it, so nothing is shown although one
    // entry is left.
    EXPECT_TRUE(list->displayItemArray().isEmpty());
}

TEST_F(ConverteredList, ClearInvalidChecksOnlyShownEntriesAfterCollate)
{
    const QString folder = freshFolder();
    const QString thumbnail = makeFile(MediaListFiles::thumbnailFolder() + QStringLiteral("/t.jpg"));
    // Two files are missing, one matching the search and one not, and the third exists and
    // matches. This tells "missing" apart from "missing and shown".
    writeList({{folder + QStringLiteral("/cat gone.mp4"), 1, thumbnail},
               {folder + QStringLiteral("/dog gone.mp4"), 2},
               {makeFile(folder + QStringLiteral("/cat here.mp4")), 3}});
    auto list = makeList();
    search.setStringValue(QStringLiteral("cat"));
    list->refreshConvertedTableView();
    {
        // Button 1 is the default, and in this box it cancels; button 2 collates. Pressing Return
        // by habit thus removes nothing.
        BoxAnswers cancel(1);
        list->collateFile();
        EXPECT_EQ(
            cancel.messages,
            QStringList{"Collating will clear all unavailable tracks that the original files could not be found."});
    }
    EXPECT_EQ(list->mediaItemArray().size(), 3);
    {
        BoxAnswers collate(2);
        list->collateFile();
    }
    // "dog gone" is missing as well but stays, since the search hid it when the check ran.
    EXPECT_EQ(fileNames(list->mediaItemArray()), (QStringList{"dog gone", "cat here"}));
    // Unlike deleteItem, collating leaves the picture of a removed entry on disk.
    EXPECT_TRUE(QFileInfo::exists(thumbnail));
}

TEST_F(ConverteredList, MissingFileAnswers)
{
    const QString folder = freshFolder();
    const QString missing = folder + QStringLiteral("/missing.mp4");
    writeList({{missing, 1}, {makeFile(folder + QStringLiteral("/here.mp4")), 2}});
    auto list = makeList();
    const auto node = list->mediaItemArray().first();
    select(*list, {0});
    {
        // The buttons of this box are 1 for locating the file, 2 for removing the entry and 3 for
        // cancelling. Whatever the answer, the result is false, as the file cannot be used right
        // now.
        BoxAnswers cancel(3);
        EXPECT_FALSE(list->checkSelectedFilesExist(node));
        ASSERT_EQ(cancel.messages.size(), 1);
        EXPECT_EQ(cancel.messages.first(),
                  QStringLiteral("The video could not be used because the original file could not be found. \nWould "
                                 "you like to locate it or remove it from the list?"));
    }
    EXPECT_EQ(list->mediaItemArray().size(), 2);
    {
        BoxAnswers locate(1);
        EXPECT_FALSE(list->checkSelectedFilesExist(node));
    }
    // The file itself is gone, so locating it opens the folder it used to be in.
    EXPECT_EQ(revealed, QStringList{folder});
    // With two rows selected a missing file is refused without asking.
    select(*list, {0, 1});
    {
        // The answer is there just in case; the empty message list shows that no box came up.
        BoxAnswers none(1);
        EXPECT_FALSE(list->checkSelectedFilesExist(node));
        EXPECT_TRUE(none.messages.isEmpty());
    }
    select(*list, {0});
    {
        BoxAnswers remove(2);
        EXPECT_FALSE(list->checkSelectedFilesExist(node));
    }
    EXPECT_EQ(fileNames(list->mediaItemArray()), QStringList{"here"});
    EXPECT_TRUE(list->checkSelectedFilesExist(list->mediaItemArray().first()));
    list.reset();
    // The removal was saved as well, so the next launch does not bring the missing entry back.
    EXPECT_EQ(fileNames(makeList()->mediaItemArray()), QStringList{"here"});
}

TEST_F(ConverteredList, RenameTable)
{
    // Fifty characters over the limit, so the expected name is its first 200.
    const QString longName = QString(250, QLatin1Char('n'));
    // A warning is expected for a forbidden character and for a name another file has. Blank or
    // empty titles are dropped silently, and the entry's own name is no clash although a file of
    // that name exists.
    const struct {
        QString title;
        QString expectedName; // after the rename
        QString message;      // of the warning, empty for none
    } cases[] = {
        {QStringLiteral("renamed"), QStringLiteral("renamed"), {}},
        {longName, longName.left(200), {}},
        {QStringLiteral("   "), QStringLiteral("clip"), {}},
        {QString(), QStringLiteral("clip"), {}},
        {QStringLiteral("a:b"), QStringLiteral("clip"),
         QStringLiteral("A file name cannot contain any of the following characters:? \\ * | \u201c < > : /")},
        {QStringLiteral("taken"), QStringLiteral("clip"),
         QStringLiteral("The file with the name you specified already exists.")},
        {QStringLiteral("clip"), QStringLiteral("clip"), {}},
    };
    for (const auto& c : cases) {
        // The rows share one test case, so the saved list and the thumbnails are cleared by hand
        // before each row.
        SetUp();
        const QString folder = freshFolder();
        const QString clip = makeFile(folder + QStringLiteral("/clip.mp4"), "clip");
        makeFile(folder + QStringLiteral("/taken.mp4"), "taken");
        const QDateTime stamp = QFileInfo(clip).lastModified();
        writeList({{clip, 1}});
        auto list = makeList();
        const auto node = list->mediaItemArray().first();
        // Stands ready for every row, so a warning where none is expected is answered and noted
        // instead of blocking the run.
        BoxAnswers ok(1);
        list->changeDidEnd(node, c.title);
        // The title carries no extension; the rename has to keep the ".mp4" of the old file.
        const QString expectedPath = folder + QLatin1Char('/') + c.expectedName + QStringLiteral(".mp4");
        EXPECT_EQ(node->downloadItem()->filePath(), expectedPath) << c.title.toStdString();
        EXPECT_TRUE(QFileInfo::exists(expectedPath)) << c.title.toStdString();
        EXPECT_EQ(ok.messages, c.message.isEmpty() ? QStringList() : QStringList{c.message}) << c.title.toStdString();
        // After a refusal the field has to show the old name again and not the rejected text.
        EXPECT_EQ(list->rowFor(node)->getTitleTxtField()->text(), c.expectedName) << c.title.toStdString();
        if (c.expectedName == QStringLiteral("clip")) {
            // Where the name stays "clip", the file must still carry the time noted before the
            // rename.
            EXPECT_EQ(QFileInfo(clip).lastModified(), stamp);
        }
        list.reset();
        // Read by a new list: an accepted name has to reach the saved file too, or the next launch
        // would look for the old path.
        EXPECT_EQ(makeList()->mediaItemArray().first()->downloadItem()->filePath(), expectedPath);
    }
}

// Typed and ended with Return: the warning takes the focus from the field before it is switched
// off, and the rename still warns once.
TEST_F(ConverteredList, AnInvalidTypedNameWarnsOnce)
{
    const QString folder = freshFolder();
    const QString clip = makeFile(folder + QStringLiteral("/clip.mp4"), "clip");
    writeList({{clip, 1}});
    auto list = makeList();
    list->view()->show();
    list->view()->activateWindow();
    // Focus changes are the point here, and Qt sends them to widgets of the active window, so the
    // window has to be active first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(list->view()));
    select(*list, {0});
    list->renameTitle();
    HMEditTitle* field = list->rowFor(list->mediaItemArray().first())->getTitleTxtField();
    ASSERT_TRUE(field && field->isEditable());
    field->setFocus();
    field->selectAll();
    // One answerer takes every box that shows, so a second warning would appear in its messages.
    BoxAnswers ok(1);
    QTest::keyClicks(field, QStringLiteral("a:b"));
    QTest::keyClick(field, Qt::Key_Return);
    // A repeated warning could come from a later event, so the loop runs a little longer before
    // the messages are counted.
    QTest::qWait(100);
    EXPECT_EQ(ok.messages, QStringList{QStringLiteral(
                               "A file name cannot contain any of the following characters:? \\ * | \u201c < > : /")});
    EXPECT_TRUE(QFileInfo::exists(clip));
}

TEST_F(ConverteredList, RenameStartsEditingOnlyForAnExistingFile)
{
    const QString folder = freshFolder();
    writeList({{makeFile(folder + QStringLiteral("/clip.mp4")), 1}});
    auto list = makeList();
    select(*list, {0});
    list->renameTitle();
    EXPECT_TRUE(list->rowFor(list->mediaItemArray().first())->getTitleTxtField()->isEditable());
}

TEST_F(ConverteredList, MenuValidation)
{
    auto empty = makeList();
    // With no entries there is nothing for any command to act on, so every item but the separators
    // has to be off.
    for (const auto& item : empty->menu()->itemArray()) {
        if (!item->isSeparatorItem()) {
            EXPECT_FALSE(empty->validateCMMenuItem(item.get())) << item->title().toStdString();
        }
    }
    empty.reset();

    const QString folder = freshFolder();
    writeList({{makeFile(folder + QStringLiteral("/a.mp4")), 1}, {makeFile(folder + QStringLiteral("/b.mp4")), 2}});
    auto list = makeList();
    // Finds the item by the title the user sees, so a changed title makes these checks fail too.
    const auto enabled = [&](const QString& title) {
        return list->validateCMMenuItem(list->menu()->itemWithTitle(title).get());
    };
    select(*list, {0});
    for (const char* title : {"Play", "Rename", "Delete", "Delete All", "Clear Invalid Files", "Show in Finder"}) {
        EXPECT_TRUE(enabled(QString::fromLatin1(title))) << title;
    }
    select(*list, {0, 1});
    EXPECT_TRUE(enabled(QStringLiteral("Play")));
    // With two rows selected there is no single file to show, while Play and Delete stay
    // available.
    EXPECT_FALSE(enabled(QStringLiteral("Show in Finder")));
    EXPECT_TRUE(enabled(QStringLiteral("Delete")));
    // Row 1 is part of the selection, so one running entry is enough to block deleting the whole
    // selection.
    list->mediaItemArray().last()->downloadItem()->setTaskStatus(DownloadedItemTaskStatusRunning);
    EXPECT_FALSE(enabled(QStringLiteral("Delete")));
    // Delete All covers every entry, so one that is busy turns it off as well.
    list->mediaItemArray().last()->downloadItem()->setStatus(1);
    EXPECT_FALSE(enabled(QStringLiteral("Delete All")));

    // Play with two rows selected plays the first.
    list->playVideo();
    // The second row's state does not matter to Play, which takes the first selected row.
    ASSERT_EQ(played.size(), 1);
    EXPECT_EQ(played.first().filePath, folder + QStringLiteral("/a.mp4"));
}

TEST_F(ConverteredList, PlayNavigationWrapsAndAnEmptyListHasNoNext)
{
    auto empty = makeList();
    // With no entries there is no index to wrap around to, so both directions give null.
    EXPECT_FALSE(empty->nextPlayItemEnabled());
    EXPECT_FALSE(empty->nextPlayItem());
    EXPECT_FALSE(empty->previousItem());
    empty.reset();

    const QString folder = freshFolder();
    const QString a = makeFile(folder + QStringLiteral("/a.mp4"));
    const QString b = makeFile(folder + QStringLiteral("/b.mp4"));
    // The files around the two clips test the matching: a.srt and a.en.srt belong to a.mp4, b.srt
    // belongs to b.mp4, and a.txt is no subtitle. The differently cased A.en.SRT is not taken
    // either.
    makeFile(folder + QStringLiteral("/a.srt"));
    makeFile(folder + QStringLiteral("/A.en.SRT"));
    makeFile(folder + QStringLiteral("/a.en.srt"));
    makeFile(folder + QStringLiteral("/b.srt"));
    makeFile(folder + QStringLiteral("/a.txt"));
    writeList({{a, 1}, {b, 2}});
    auto list = makeList();
    // Starts with the last entry, so that going forward has to wrap.
    list->playWillStart(list->mediaItemArray().last());
    ASSERT_EQ(played.size(), 1);
    EXPECT_EQ(played.first().filePath, b);
    EXPECT_EQ(played.first().subtitles, QStringList{folder + QStringLiteral("/b.srt")});
    EXPECT_EQ(MediaListFiles::getExternalSubtitleWithFile(a),
              (QStringList{folder + QStringLiteral("/a.en.srt"), folder + QStringLiteral("/a.srt")}));

    // On the last entry the button for the next one is off, although the call below wraps to the
    // first.
    EXPECT_FALSE(list->nextPlayItemEnabled());
    EXPECT_EQ(list->nextPlayItem()->filePath(), a);
    EXPECT_TRUE(list->nextPlayItem()->exSubtitles().isEmpty());
    EXPECT_EQ(list->playingIndex(), 1);
    // Two equal calls give `a` and then `b`, so previousItem moves the playing index: from 1 to 0,
    // and then around to 1.
    EXPECT_EQ(list->previousItem()->filePath(), a);
    EXPECT_EQ(list->previousItem()->filePath(), b);
    EXPECT_TRUE(list->nextPlayItemEnabled() == false);
}

TEST_F(ConverteredList, DeleteKeyOfAnotherTableIsIgnoredSilently)
{
    const QString folder = freshFolder();
    writeList({{folder + QStringLiteral("/a.mp4"), 1}, {folder + QStringLiteral("/b.mp4"), 2}});
    auto list = makeList();
    select(*list, {0});
    DownloadTableView other;
    // The notification reaches everyone who listens for the delete key and names the table it came
    // from. The list has to compare that with its own table, or a key pressed elsewhere would
    // delete its selection.
    NotificationCenter::defaultCenter().postNotification(kDeleteNotification, NotificationCenter::objectRef(&other));
    // Gives a delayed reaction the chance to happen before the count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(list->mediaItemArray().size(), 2);

    list->tableView()->setFocus();
    QTest::keyClick(list->tableView(), Qt::Key_Delete);
    // The deletion may come a turn of the event loop after the key press, so it is waited for.
    EXPECT_TRUE(TestWait::until([&] { return list->mediaItemArray().size() == 1; }));
    EXPECT_EQ(fileNames(list->mediaItemArray()), QStringList{"b"});
}

TEST_F(ConverteredList, NewIdentifiersStartAboveTheStoredOnes)
{
    const QString folder = freshFolder();
    const QString clip = folder + QStringLiteral("/clip.mp4");
    ASSERT_TRUE(QFile::copy(MediaFixtures::videoOnly(), clip));
    // The highest identifier comes first and a lower one last, so taking the last entry's number
    // plus one would give 8 and not 43.
    writeList({{folder + QStringLiteral("/a.mp4"), 42}, {folder + QStringLiteral("/b.mp4"), 7}});
    auto list = makeList();
    const auto item = probe(clip);
    // One probed item added twice makes two entries, and each needs an identifier of its own.
    list->addConvertedMediaItem(item);
    list->addConvertedMediaItem(item);
    // New entries go on top, so the one added first has moved down to index 1.
    EXPECT_EQ(list->mediaItemArray().at(1)->downloadItem()->fileID(), 43);
    EXPECT_EQ(list->mediaItemArray().at(0)->downloadItem()->fileID(), 44);
}

TEST_F(ConverteredList, AnUnreadableListIsKeptAside)
{
    // Plain junk, and a list that would abort inside libplist (a key it finds inside the header).
    for (const QByteArray& damaged : {QByteArray("damaged, not a property list"), PlistTest::headerOffsetKey()}) {
        TestHome::writeFile(listFile(), damaged);
        auto list = makeList();
        EXPECT_TRUE(list->mediaItemArray().isEmpty());
        const QString aside = listFile() + kConverterFinishItemUnreadableSuffix;
        QFile kept(aside);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        // The copy has to match byte for byte, so that nothing of the user's old list is lost when
        // a new one is saved.
        EXPECT_EQ(kept.readAll(), damaged);
        // Saving writes a fresh, empty list in the old place and must leave the copy alone.
        EXPECT_TRUE(list->saveFinishItem());
        EXPECT_TRUE(QFileInfo::exists(aside));
        list.reset();
        // A good list of no entries is not unreadable.
        QFile::remove(aside);
        // Reads the empty list saved just now. As the earlier copy was removed, one found here
        // could have come from this load alone.
        auto again = makeList();
        EXPECT_FALSE(QFileInfo::exists(aside));
    }
}

TEST_F(ConverteredList, HoverActionsFollowTheMouse)
{
    const QString folder = freshFolder();
    writeList({{makeFile(folder + QStringLiteral("/a.mp4")), 1}, {makeFile(folder + QStringLiteral("/b.mp4")), 2}});
    auto list = makeList();
    list->view()->show();
    DownloadTableView* table = list->tableView();
    const auto rowView = [&](int index) { return list->rowFor(list->mediaItemArray().at(index))->view(); };
    // Ten pixels below the end of the first row, so the pointer is over the second.
    list->tableViewMouseMoved(table, QPointF(10, DownloadedItemViewCtrl::kRowHeight + 10));
    // There is one set of hover buttons for the whole table, and it moves from row to row by
    // changing its parent.
    EXPECT_EQ(list->actionView()->view()->parentWidget(), rowView(1));
    EXPECT_TRUE(rowView(1)->isAncestorOf(list->playButton()));
    EXPECT_FALSE(list->actionView()->deleteButton()->isHidden());

    // Its delete button deletes that entry.
    UserDefaults::standard().setBool(true, kDoNotRemindDelete4Converted);
    // No row is selected, so the button has to act on the entry under the mouse.
    QTest::mouseClick(list->actionView()->deleteButton(), Qt::LeftButton);
    EXPECT_EQ(fileNames(list->mediaItemArray()), QStringList{"a"});

    list->tableViewMouseMoved(table, QPointF(10, 10));
    QTest::mouseClick(list->playButton(), Qt::LeftButton);
    ASSERT_EQ(played.size(), 1);
    EXPECT_EQ(played.first().filePath, folder + QStringLiteral("/a.mp4"));

    list->tableViewMouseExited(table);
    // Without a parent the buttons no longer belong to a row, so removing that row later does not
    // destroy them.
    EXPECT_EQ(list->actionView()->view()->parentWidget(), nullptr);
    list->tableViewMouseMoved(table, QPointF(10, 10));
    // One row is left by now and this point lies below it, so there is no entry under the mouse
    // and the buttons have to go.
    list->tableViewMouseMoved(table, QPointF(10, 500));
    EXPECT_EQ(list->playButton()->parentWidget(), nullptr);
}

TEST_F(ConverteredList, AddToTransferPostsTheRecordAndItsFrame)
{
    const QString folder = freshFolder();
    writeList({{makeFile(folder + QStringLiteral("/a.mp4")), 1}});
    auto list = makeList();
    QList<Notification> posts;
    // The address of `posts` identifies the observer. It has to be removed by the same address
    // before `posts` goes away, since the handler writes to it.
    NotificationCenter::defaultCenter().addObserver(&posts, kAddToTransferNotification,
                                                    [&](const Notification& note) { posts << note; });
    list->downloadedItemAddToTransfer(list->mediaItemArray().first());
    NotificationCenter::defaultCenter().removeObserver(&posts);
    ASSERT_EQ(posts.size(), 1);
    const auto records = posts.first().object.value<QList<std::shared_ptr<DownloadedItem>>>();
    ASSERT_EQ(records.size(), 1);
    // Compares the pointers: the receiver gets the very record the list holds and not a copy of
    // it.
    EXPECT_EQ(records.first(), list->mediaItemArray().first()->downloadItem());
    // The frame travels as text in the platform's form "{{x, y}, {width, height}}", so its start
    // is enough to tell it from a missing one.
    EXPECT_TRUE(posts.first().userInfo.value(kAminFrameKey).toString().startsWith(QStringLiteral("{{")));
}

TEST_F(ConverteredList, RowsAreMadeWhenShown)
{
    const QString folder = freshFolder();
    QList<Entry> entries;
    // Far more entries than fit into a view 600 pixels high, so row 150 starts well out of sight.
    // The files need not exist.
    for (int i = 0; i < 200; ++i) {
        entries << Entry{folder + QStringLiteral("/clip%1.mp4").arg(i), i + 1};
    }
    writeList(entries);
    auto list = makeList();
    list->view()->show();
    // Layout and row creation happen on the event loop once the view is shown.
    QCoreApplication::processEvents();
    EXPECT_NE(list->tableView()->viewAtRow(0), nullptr);
    EXPECT_EQ(list->tableView()->viewAtRow(150), nullptr);
    // The entry has no view controller yet either, so a long list costs little until it is
    // scrolled.
    EXPECT_EQ(list->mediaItemArray().at(150)->downloadViewCtrl(), nullptr);
    list->tableView()->scrollTo(list->tableView()->model()->index(150, 0));
    QCoreApplication::processEvents();
    EXPECT_NE(list->tableView()->viewAtRow(150), nullptr);
}

TEST_F(ConverteredList, AnEntryAddedBeforeTheViewKeepsTheSavedList)
{
    const QString folder = freshFolder();
    const QString clip = folder + QStringLiteral("/clip.mp4");
    ASSERT_TRUE(QFile::copy(MediaFixtures::videoOnly(), clip));
    writeList({{folder + QStringLiteral("/saved.mp4"), 1}});
    {
        // Made directly and not with makeList, which asks for the view at once; here an entry has
        // to arrive before that.
        ConverteredViewCtrl list;
        // Adding an entry also saves the list. Unless the stored entries are taken into account,
        // this save would replace them with the new one alone.
        list.addConvertedMediaItem(probe(clip));
        list.view();
        EXPECT_EQ(fileNames(list.mediaItemArray()), (QStringList{"clip", "saved"}));
    }
    EXPECT_EQ(fileNames(makeList()->mediaItemArray()), (QStringList{"clip", "saved"}));
}

TEST_F(ConverteredList, ThePageMayDestroyTheViewFirst)
{
    const QString folder = freshFolder();
    writeList({{makeFile(folder + QStringLiteral("/a.mp4")), 1}});
    auto list = makeList();
    // A bare pointer, because the case decides when the page dies and takes the list's view, now
    // its child, with it.
    auto* page = new QWidget;
    list->view()->setParent(page);
    // Puts the hover buttons into a row first, so they sit inside the view at the moment it is
    // destroyed.
    list->tableViewMouseMoved(list->tableView(), QPointF(10, 10));
    delete page;
    // The list has lost its view but still has its entries and the label, so a refresh has to skip
    // the table and update the count.
    list->refreshConvertedTableView();
    EXPECT_EQ(label.text(), QStringLiteral("1 items"));
    list.reset();
}
