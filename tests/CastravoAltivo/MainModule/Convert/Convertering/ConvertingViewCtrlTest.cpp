/*
 * Drives the converter's list controller from outside and checks titles, row placement, selection,
 * row views built on demand, renaming, the default format and run state. The table-driven tests
 * build a new ListFixture for each case, so no row or title carries over to the next. Rows go in
 * through addTitles, or through insertMediaFiles and addMediaFiles where a test needs its own
 * items, and results are read back from the titles, the selected indexes and the row objects.
 * Tests about visibility or pixels size and show the view first, because the viewport decides
 * which rows get a view.
 */
#include "ConvertListTestSupport.h"
#include "ConverterTestSupport.h"
#include "DataModule/Converter/Controller/ConverterStatus.h"
#include "DataModule/Converter/Controller/MediaItemViewCtr.h"
#include "DataModule/Converter/Model/External/IM_MediaItem+Extended.h"
#include "DataModule/Converter/View/HMEditTitle.h"
#include "DataModule/Download/Model/DownloadModelConstants.h"
#include "Foundation/CocoaControl/View/BackgroundView.h"
#include "Foundation/GlobalDefine/GlobalFunction.h"
#include "MainModule/Convert/Convertering/ConvertingConstants.h"
#include "Platform/UserDefaults.h"
#include "Questrel/IM_MediaItem.h"
#include "support/MediaFixtures.h"
#include "support/TestHome.h"

#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QScrollBar>
#include <QSet>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace ConvertListTestSupport;

// A taken title gets a counter, and a number already in brackets is counted up instead of gaining
// a second pair: with "Clip" and "Clip(1)" present, another "Clip(1)" becomes "Clip(2)". The
// counter needs text before it, so "(3)" turns into "(3)(1)", and it must be a number, so
// "clip(a)" turns into "clip(a)(1)". Empty brackets are filled in, giving "clip(1)". Existing
// titles pass through addTitles too, so they must be distinct and free of ":" and "/" to stay as
// written.
TEST(ConvertingViewCtrl, UniqueTitlesTable)
{
    const struct {
        QStringList existing;
        QStringList added;
        QStringList expected;
    } cases[] = {
        {{}, {"Clip", "Clip", "Clip"}, {"Clip", "Clip(1)", "Clip(2)"}},
        {{"Clip", "Clip(1)"}, {"Clip(1)"}, {"Clip", "Clip(1)", "Clip(2)"}},
        {{"(3)"}, {"(3)"}, {"(3)", "(3)(1)"}},
        {{"clip(a)"}, {"clip(a)"}, {"clip(a)", "clip(a)(1)"}},
        {{"clip()"}, {"clip()"}, {"clip()", "clip(1)"}},
        {{}, {"a:b/c"}, {"a-b-c"}},
        // Titles that differ in case are different titles in the list.
        {{"Clip"}, {"clip"}, {"Clip", "clip"}},
    };
    for (const auto& c : cases) {
        ListFixture fixture;
        fixture.addTitles(c.existing);
        fixture.addTitles(c.added);
        EXPECT_EQ(fixture.titles(), c.expected) << c.added.join(',').toStdString();
    }
}

// An index past the end (7) and a negative one (-1) both append, just as index 2 does for two
// rows. The new items keep their own order wherever they land.
TEST(ConvertingViewCtrl, InsertionPlacesRowsAndSelectsTheLast)
{
    const struct {
        int64_t index;
        QStringList expected;
    } cases[] = {
        {0, {"n1", "n2", "n3", "a", "b"}}, {1, {"a", "n1", "n2", "n3", "b"}},  {2, {"a", "b", "n1", "n2", "n3"}},
        {7, {"a", "b", "n1", "n2", "n3"}}, {-1, {"a", "b", "n1", "n2", "n3"}},
    };
    for (const auto& c : cases) {
        ListFixture fixture;
        fixture.addTitles({"a", "b"});
        QList<std::shared_ptr<IM_MediaItem>> items;
        for (const char* title : {"n1", "n2", "n3"}) {
            auto item = ConverterTestSupport::itemWithFormat(ConverterTestSupport::kMP4FormatId);
            item->setDstTitle(QString::fromLatin1(title));
            items << item;
        }
        fixture.list->insertMediaFiles(items, int32_t(c.index));
        EXPECT_EQ(fixture.titles(), c.expected) << c.index;
        // Two old rows and three new ones make five, so index 4 is the last row of the whole list,
        // not the last inserted one. Inserting at 0 puts n3 at index 2, yet the selection is still
        // on "b" at 4.
        EXPECT_EQ(fixture.list->selectedRowIndexes(), QList<int64_t>{4}) << c.index;
    }
}

TEST(ConvertingViewCtrl, OnlyRowsOnScreenHaveTheirViewPlaced)
{
    ListFixture fixture;
    fixture.list->view()->resize(900, 350);
    // Qt reports a child as visible only when its ancestors are shown, so without this the
    // visibility checks below would fail.
    fixture.list->view()->show();
    EXPECT_TRUE(fixture.list->emptyView()->isVisible());
    QStringList titles;
    for (int i = 0; i < 12; ++i) {
        titles << QStringLiteral("clip %1").arg(i);
    }
    fixture.addTitles(titles);
    EXPECT_FALSE(fixture.list->emptyView()->isVisible());
    QTableView* table = fixture.list->tableView();
    // Adding rows scrolls to the last of them, so the top has to be brought back before row 0 can
    // be expected on screen.
    table->verticalScrollBar()->setValue(0);
    auto shown = [&] {
        QList<int> rows;
        for (int i = 0; i < 12; ++i) {
            if (fixture.list->rowAt(i)->view()->isVisible()) {
                rows << i;
            }
        }
        return rows;
    };
    const QList<int> top = shown();
    // Stops the test here because first() and last() must not be called on an empty list.
    ASSERT_FALSE(top.isEmpty());
    EXPECT_EQ(top.first(), 0);
    EXPECT_LT(top.size(), 12);
    EXPECT_EQ(fixture.list->rowAt(0)->view()->parentWidget(), table->viewport());
    table->verticalScrollBar()->setValue(table->verticalScrollBar()->maximum());
    const QList<int> bottom = shown();
    ASSERT_FALSE(bottom.isEmpty());
    EXPECT_EQ(bottom.last(), 11);
    EXPECT_FALSE(bottom.contains(0));
    // A placed view covers its table cell.
    const QRect cell = table->visualRect(table->model()->index(11, 0));
    // visualRect uses viewport coordinates, and the row view is a child of the viewport, so the
    // two positions can be compared directly.
    EXPECT_EQ(fixture.list->rowAt(11)->view()->geometry().topLeft(), cell.topLeft());
}

namespace {

// A probed clip made the queue's way, `count` times under titles "clip 0", "clip 1", ..., and a
// solid red thumbnail the list's cache holds for it.
struct ShownRows {
    std::shared_ptr<IM_MediaItem> probed;
    QString thumbnail;
    QList<std::shared_ptr<IM_MediaItem>> items;

    // When probing yields null the loop adds nothing and items stays empty, so callers must assert
    // probed before using the rows.
    explicit ShownRows(int count)
    {
        probed =
            ConverterTestSupport::probedWithFormat(MediaFixtures::videoWithAudio(), ConverterTestSupport::kMP4FormatId);
        thumbnail = TestHome::path() + QStringLiteral("/red-thumbnail.png");
        QImage red(240, 135, QImage::Format_RGB32);
        red.fill(Qt::red);
        red.save(thumbnail);
        for (int i = 0; probed && i < count; ++i) {
            // Each row needs its own item because the title is set on it. The media path stays
            // that of the probed clip, so one thumbnail entry serves every row.
            auto item = probed->copy();
            item->setDstTitle(QStringLiteral("clip %1").arg(i));
            items << item;
        }
    }
};

// Reads one pixel from the middle, for a 240 by 135 picture the one at (120, 67). A label without
// a picture gives an invalid colour, which never equals red, so a missing thumbnail fails the
// comparison instead of reading outside the image.
QColor centreOf(const QLabel* picture)
{
    const QImage image = picture->pixmap().toImage();
    return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
}

} // namespace

TEST(ConvertingViewCtrl, TwoThousandRowsScrolledThroughShowTheirRealContent)
{
    ShownRows made(2000);
    ASSERT_TRUE(made.probed);
    ListFixture fixture;
    fixture.list->view()->resize(900, 600);
    fixture.list->view()->show();
    // The cache is filled before the rows are added, so the rows built straight away find their
    // picture as well.
    fixture.list->thumbnailDic().insert(made.probed->mediaPath(), made.thumbnail);
    fixture.list->addMediaFiles(made.items);
    ASSERT_EQ(fixture.list->rows().size(), 2000);
    // Only the rows on screen (the last ones, selected and scrolled to) are built.
    int built = 0;
    // isViewLoaded only asks, so counting does not build the views being counted.
    for (const auto& row : fixture.list->rows()) {
        built += row->isViewLoaded() ? 1 : 0;
    }
    EXPECT_GT(built, 0);
    EXPECT_LT(built, 20);

    const QString size = convertSizeToMacOSString(MediaItemExtended::getMediaSize(*made.probed));
    const QString format = MediaItemExtended::formatExt(*made.probed);
    ASSERT_FALSE(format.isEmpty());
    QScrollBar* scroll = fixture.list->tableView()->verticalScrollBar();
    QTest::keyClick(scroll, Qt::Key_Home);
    QSet<int> seen;
    // The step limit ends the test if scrolling stalls or some row never appears; the size check
    // after the loop then reports it. 1000 steps are enough as long as a page brings two new rows
    // on average.
    for (int step = 0; step < 1000 && seen.size() < 2000; ++step) {
        for (int i = 0; i < 2000; ++i) {
            const auto& row = fixture.list->rows().at(i);
            QWidget* view = row->viewIfLoaded();
            // Pages may overlap, so a row is checked only the first time it is seen on screen.
            if (!view || !view->isVisible() || seen.contains(i)) {
                continue;
            }
            seen.insert(i);
            EXPECT_EQ(row->titleField()->text(), QStringLiteral("clip %1").arg(i)) << i;
            EXPECT_EQ(row->label(QStringLiteral("lblOriginalSize_"))->text(), size) << i;
            EXPECT_EQ(row->label(QStringLiteral("lblTargetFormat_"))->text(), format) << i;
            EXPECT_EQ(centreOf(row->thumbnailView()), QColor(Qt::red)) << i;
            EXPECT_EQ(row->mediaItem()->thumbnailPath(), made.thumbnail) << i;
        }
        QTest::keyClick(scroll, Qt::Key_PageDown);
        QCoreApplication::processEvents(); // the window paints between steps, as it does for a user
    }
    EXPECT_EQ(seen.size(), 2000);
}

TEST(ConvertingViewCtrl, ARowShownLateLooksAsOneShownAtOnce)
{
    ShownRows made(12);
    ASSERT_TRUE(made.probed);
    // The same list twice; a thumbnail arrives before the middle row is first shown in one and
    // after it in the other.
    QImage looks[2];
    for (const bool shownFirst : {true, false}) {
        ListFixture fixture;
        fixture.list->view()->resize(900, 350);
        fixture.list->view()->show();
        QList<std::shared_ptr<IM_MediaItem>> items;
        for (const auto& item : made.items) {
            // The thumbnail path is written to the item when it arrives, so each pass works on
            // copies. Otherwise the second pass would start with items that already have one.
            items << item->copy();
        }
        fixture.list->addMediaFiles(items);
        const auto row = fixture.list->rowAt(5);
        QScrollBar* scroll = fixture.list->tableView()->verticalScrollBar();
        // Going Home first makes the final scroll position independent of where the list stood, so
        // both passes grab the row in the same place.
        const auto showRow = [&] {
            QTest::keyClick(scroll, Qt::Key_Home);
            QTest::keyClick(scroll, Qt::Key_PageDown);
        };
        // The list stands at its last rows after adding, which leaves row 5 without a view.
        EXPECT_FALSE(row->isViewLoaded());
        if (shownFirst) {
            showRow();
            EXPECT_TRUE(row->isViewLoaded());
        }
        fixture.list->onThumbnailEndForMedia(made.probed->mediaPath(), made.thumbnail, 0, -1);
        // An arriving thumbnail must not build the view of a row that has not been shown; the path
        // is only kept until it is.
        EXPECT_EQ(row->isViewLoaded(), shownFirst);
        if (!shownFirst) {
            showRow();
        }
        ASSERT_TRUE(row->viewIfLoaded() && row->viewIfLoaded()->isVisible()) << shownFirst;
        EXPECT_EQ(row->thunmbnailPath(), made.thumbnail) << shownFirst;
        EXPECT_EQ(row->mediaItem()->thumbnailPath(), made.thumbnail) << shownFirst;
        looks[shownFirst ? 0 : 1] = row->view()->grab().toImage();
    }
    EXPECT_FALSE(looks[0].isNull());
    // Image equality compares size and pixels, so any difference in layout or picture between the
    // two orders shows up here.
    EXPECT_EQ(looks[0], looks[1]);
}

// Blank names are refused silently, forbidden characters and taken titles with a box. "SECOND"
// passes because case counts, and "first" passes because a row does not clash with its own title.
TEST(ConvertingViewCtrl, RenameChecks)
{
    const QString invalid = QStringLiteral("Warning: Invalid characters in file name! \":\" \"/\"are not allowed!");
    const QString taken = QStringLiteral("This output title has already been used!");
    const struct {
        const char* name;
        bool accepted;
        QString box;
    } cases[] = {
        {"", false, {}},          {"   ", false, {}},   {"a:b", false, invalid}, {"a/b", false, invalid},
        {"second", false, taken}, {"SECOND", true, {}}, {"first", true, {}},     {"third", true, {}},
    };
    for (const auto& c : cases) {
        ListFixture fixture;
        fixture.addTitles({"first", "second"});
        QString message;
        // The answer is set up before the rename, since the box opens inside that call. Where no
        // box is expected, message stays empty and matches the empty box text.
        if (!c.box.isEmpty()) {
            answerDefault(&message);
        }
        auto row = fixture.list->rowAt(0);
        EXPECT_EQ(fixture.list->mediaitemDidChange(row.get(), QString::fromLatin1(c.name)), c.accepted) << c.name;
        EXPECT_EQ(message, c.box) << c.name;
        EXPECT_EQ(row->displayName(), c.accepted ? QString::fromLatin1(c.name) : QStringLiteral("first")) << c.name;
    }
}

TEST(ConvertingViewCtrl, RenamingAFinishedRowMakesItReadyAgain)
{
    ListFixture fixture;
    fixture.addTitles({"clip"});
    auto row = fixture.list->rowAt(0);
    // The status is forced by hand, so no conversion has to run before the rename.
    row->setConverterStatus(ConverterStatusSuccessful);
    EXPECT_TRUE(fixture.list->mediaitemDidChange(row.get(), QStringLiteral("again")));
    EXPECT_EQ(row->converterStatus(), ConverterStatusReady);
    // While a run is in progress titles cannot be edited.
    fixture.list->setIsConvertingOrBurn(true);
    EXPECT_FALSE(fixture.list->mediaitemShouldChange(row.get()));
    fixture.list->setIsConvertingOrBurn(false);
    EXPECT_TRUE(fixture.list->mediaitemShouldChange(row.get()));
}

TEST(ConvertingViewCtrl, DefaultFormatFallsBackTo47)
{
    const struct {
        QVariant stored;
        int32_t expected;
    } cases[] = {
        {QVariant(), 47},
        {QVariant(987654), 47}, // a removed custom format
        {QVariant(ConverterTestSupport::kMKVFormatId), ConverterTestSupport::kMKVFormatId},
    };
    for (const auto& c : cases) {
        UserDefaults::standard().setObject(c.stored, ConvertingViewCtrl::defaultFormatIDKey());
        ListFixture fixture;
        EXPECT_EQ(fixture.list->getDefaultFormatID(), c.expected);
        fixture.addTitles({"clip"});
        EXPECT_EQ(fixture.list->rowAt(0)->mediaItem()->formatId(), c.expected);
    }
    // The stored default outlives the fixture and would set the format in later tests. EXPECT
    // checks do not leave the function, so this line is reached even after a mismatch.
    UserDefaults::standard().removeObject(ConvertingViewCtrl::defaultFormatIDKey());
}

// When the only selected row goes, the selection keeps its index, limited to the new last row:
// removing 3 of four rows gives 2. When others are selected too, nothing new is picked and indexes
// above the removed one drop by one, so {0, 3} without row 0 becomes {2}.
TEST(ConvertingViewCtrl, SelectionAfterRemoval)
{
    const struct {
        QList<int64_t> selected;
        int64_t removed;
        QList<int64_t> expected;
    } cases[] = {
        {{1}, 1, {1}},    // the row that moves into its place
        {{3}, 3, {2}},    // the new last row
        {{0, 2}, 2, {0}}, // the other selected rows stay selected
        {{0, 3}, 0, {2}}, // at their new indexes
    };
    for (const auto& c : cases) {
        ListFixture fixture;
        fixture.addTitles({"a", "b", "c", "d"});
        fixture.list->selectRows(c.selected);
        fixture.list->mediaItemDidDelete(fixture.list->rowAt(c.removed).get());
        EXPECT_EQ(fixture.list->rows().size(), 3);
        EXPECT_EQ(fixture.list->selectedRowIndexes(), c.expected) << c.removed;
    }
}

// Row 0 stays as it was added, so the status of row 1 alone decides. Waiting, converting and
// paused hold the notification back; a failed row counts as finished just like a successful one.
TEST(ConvertingViewCtrl, ScheduledTaskWaitsForEveryRunningRow)
{
    const struct {
        int32_t status;
        int posts;
    } cases[] = {{ConverterStatusWaiting, 0},    {ConverterStatusConverting, 0}, {ConverterStatusPaused, 0},
                 {ConverterStatusSuccessful, 1}, {ConverterStatusFailed, 1},     {ConverterStatusReady, 1}};
    for (const auto& c : cases) {
        ListFixture fixture;
        fixture.addTitles({"a", "b"});
        fixture.list->rowAt(1)->setConverterStatus(c.status);
        // Created after the status change, so only what the check itself posts is counted.
        NotificationCount posted(kTimeForScheduledTask);
        fixture.list->checkAndSendTasksHaveFinished();
        EXPECT_EQ(posted.count(), c.posts) << c.status;
    }
}

TEST(ConvertingViewCtrl, MergeModeAndRunFlagReachEveryRow)
{
    ListFixture fixture;
    fixture.addTitles({"a", "b"});
    fixture.list->setMergerAll(true);
    for (const auto& row : fixture.list->rows()) {
        EXPECT_TRUE(row->isMerge());
    }
    // The list has to remember the merge mode, not just pass it to the rows it has, for a row
    // added afterwards to get it.
    fixture.addTitles({"c"});
    EXPECT_TRUE(fixture.list->rowAt(2)->isMerge());
}

// Typed and ended with Return: the warning box takes the focus from the field before the row
// switches it off, and the title is still refused once, with one warning.
TEST(ConvertingViewCtrl, AnInvalidTypedTitleWarnsOnce)
{
    ListFixture fixture;
    fixture.addTitles({"first"});
    QWidget* window = fixture.list->view();
    window->show();
    window->activateWindow();
    // A field can hold the keyboard focus only in an active window, so the focus check below
    // depends on this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    auto row = fixture.list->rowAt(0);
    HMEditTitle* field = row->titleField();
    row->renameDisplayName();
    ASSERT_TRUE(field->hasFocus());
    // Typing then replaces the old title; otherwise the text could end up joined to "first"
    // instead of being "a:b".
    field->selectAll();
    // Must exist before Return is pressed, because the warning opens while that key is handled.
    BoxAnswers ok(1);
    QTest::keyClicks(field, QStringLiteral("a:b"));
    QTest::keyClick(field, Qt::Key_Return);
    // Leaves time for delayed focus events, so that a second warning would be recorded before the
    // list of messages is compared.
    QTest::qWait(100);
    EXPECT_EQ(ok.messages,
              QStringList{QStringLiteral("Warning: Invalid characters in file name! \":\" \"/\"are not allowed!")});
    EXPECT_EQ(row->displayName(), QStringLiteral("first"));
    EXPECT_FALSE(field->isEditable());
}
