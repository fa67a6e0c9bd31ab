/*
 * Drives the format list controller through real widgets with simulated mouse and keyboard input,
 * then checks what it shows and what it reports. The fixture holds a recording delegate and a list
 * of warning headers, so a click can be followed to a reported id, an edit, a deletion or a
 * refused selection. The warning presenter and the codec answer are static on the controller, so a
 * test sets them before the click they concern and the fixture clears them afterwards. Recent
 * entries and custom formats live in the format manager, which the tests fill before the list is
 * built. The plain tests at the end cover table geometry, icon sheets and cell colours without a
 * controller.
 */
#include "BasicModule/FormatSelector/FormatSelectViewCtrl.h"
#include "BasicModule/FormatSelector/FSTabView.h"
#include "BasicModule/FormatSelector/FormatSelectViewCtrlDelegate.h"
#include "BasicModule/FormatSelector/RecentlyTCV.h"
#include "Foundation/CocoaControl/Cell/FieldEditor.h"
#include "Foundation/CocoaControl/Cell/SearchField.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/TableView/HoverTableView.h"
#include "Foundation/CocoaControl/View/BackgroundView.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Foundation/ThemeKit/ThemeManager.h"
#include "Foundation/UIManager/UIManager.h"

#include "Platform/UserDefaults.h"
#include "Velmora/EncFormatMgr.h"
#include "Velmora/EncodeParamAutomatic.h"
#include "Velmora/FormatCategory.h"
#include "Velmora/FormatItem.h"

#include "FormatSelectorTestSupport.h"

#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Picks and edits are just logged, but a deletion is really carried out, because the controller
// rebuilds its list from the format manager afterwards.
class RecordingListDelegate : public FormatSelectViewCtrlDelegate {
public:
    void selectedSubCategoryID(int32_t iD) override { picked << iD; }
    void editSubCategoryItemID(int32_t iD, bool isAudio) override
    {
        // The bool is written as a number, so a non-audio edit of format 47 is logged as "47 0".
        edits << QStringLiteral("%1 %2").arg(iD).arg(isAudio);
    }
    void deleteCustomSubItemID(int32_t removed, int32_t defaultID) override
    {
        // The format has to be gone before this callback returns, since the test reads the rebuilt
        // list straight after the click.
        FormatSelectorTestSupport::formats()->deleteCustomFormatWithId(removed);
        deletes << QStringLiteral("%1 %2").arg(removed).arg(defaultID);
    }
    QList<int32_t> picked;
    QStringList edits;
    QStringList deletes;
};

class FormatSelectViewCtrlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ThemeManager::share().setTheme(ThemeManager::darkTheme());
        formats = FormatSelectorTestSupport::formats();
        // A fatal failure here keeps the test body from running, so the bodies can use formats
        // without checking it again.
        ASSERT_TRUE(formats && formats->isLoaded());
        // Collecting the headers in a list keeps a warning from waiting for an answer in an
        // unattended run.
        FormatSelectViewCtrl::setWarningPresenter(
            [this](const FormatCodecWarning& w, QWidget*) { warnings << w.header; });
    }
    void TearDown() override
    {
        // The presenter captured this fixture and must not outlive it. The other two answers are
        // static as well and would otherwise carry over into the next test.
        FormatSelectViewCtrl::setWarningPresenter({});
        FormatSelectViewCtrl::setCodecAnswer({});
        FormatSelectViewCtrl::setVlcInstalledTest({});
    }
    // A list view shown on screen with `delegate`.
    std::unique_ptr<FormatSelectViewCtrl> shown()
    {
        auto ctrl = std::make_unique<FormatSelectViewCtrl>();
        // The delegate is a member of the fixture, so it outlives the controller, which belongs to
        // the test body.
        ctrl->setDelegate(&delegate);
        ctrl->view()->show();
        // EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
        // function that returns one.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(ctrl->view()));
        return ctrl;
    }
    static QStringList titles(const QList<std::shared_ptr<FormatCategory>>& list)
    {
        QStringList out;
        for (const auto& each : list) {
            out << each->title();
        }
        return out;
    }
    // The point is in viewport coordinates, so events must go to table->viewport(). It moves when
    // the table scrolls and has to be worked out again after that.
    QPoint rowCentre(HoverTableView* table, int row) const
    {
        return table->visualRect(table->model()->index(row, 0)).center();
    }

    EncFormatMgr* formats = nullptr;
    RecordingListDelegate delegate;
    QStringList warnings;
};

} // namespace

// The three steps depend on their order: the first needs an empty recent list, the second adds one
// entry to it, and the third shows that a known id wins even though that entry is still there.
TEST_F(FormatSelectViewCtrlTest, UnknownIdShowsRecentlyOrTheVideoTab)
{
    auto ctrl = shown();
    ctrl->setFormatItemID(987654);
    // With nothing recent, an unknown id falls back to tab 7, the video tab, with the inspector
    // and bottom bar at full size.
    EXPECT_EQ(ctrl->tabview()->selectedItem()->identifier(), 7);
    EXPECT_FALSE(ctrl->collapsed());
    EXPECT_EQ(ctrl->bottomBar()->height(), FormatSelectViewCtrl::kBottomBarHeight);
    EXPECT_EQ(ctrl->splitView()->sizes().value(0), FormatSelectViewCtrl::kInspectorWidth);

    // A single recent entry is enough to send the same unknown id to tab -1, where the inspector
    // and the bottom bar shrink to zero.
    formats->setRecentlyFormatForID(201);
    ctrl->setFormatItemID(987654);
    EXPECT_EQ(ctrl->tabview()->selectedItem()->identifier(), -1);
    EXPECT_TRUE(ctrl->collapsed());
    EXPECT_EQ(ctrl->splitView()->sizes().value(0), 0);
    EXPECT_EQ(ctrl->bottomBar()->height(), 0);
    ASSERT_EQ(ctrl->formatItemList().size(), 1);
    // The cast gives null for a widget of another class, so this checks that the recent tab uses
    // its own kind of row.
    EXPECT_NE(
        qobject_cast<RecentlyTCV*>(ctrl->tblvFormatList()->indexWidget(ctrl->tblvFormatList()->model()->index(0, 0))),
        nullptr);

    // A known id shows its tab, sub-category and row.
    ctrl->setFormatItemID(49);
    EXPECT_EQ(ctrl->tabview()->selectedItem()->identifier(), 7);
    EXPECT_EQ(ctrl->selectedSubCategory()->title(), QStringLiteral("MP4"));
    EXPECT_EQ(ctrl->formatID(), 49);
    // Leaving the recent tab has to open the collapsed inspector again.
    EXPECT_EQ(ctrl->splitView()->sizes().value(0), FormatSelectViewCtrl::kInspectorWidth);
}

// In the device tab the text is matched against format titles, and a sub-category stays if it
// holds a match. In the other tab used here the sub-category titles are matched instead.
TEST_F(FormatSelectViewCtrlTest, SearchByFormatInDevicesBySubCategoryElsewhereAndTheNote)
{
    auto ctrl = shown();
    ctrl->setFormatItemID(300); // Device, iPhone
    // Typing into the inner editor runs the filter as it does for a user, and the capitals show
    // that case is ignored.
    QTest::keyClicks(ctrl->filter()->editor(), QStringLiteral("IPAD MINI"));
    EXPECT_EQ(titles(ctrl->subCategoryList()), QStringList{QStringLiteral("iPad")});
    // Without this check an empty result would skip the loop below and pass unnoticed.
    ASSERT_FALSE(ctrl->formatItemList().isEmpty());
    for (const auto& format : ctrl->formatItemList()) {
        EXPECT_TRUE(format->title().contains(QStringLiteral("iPad mini"), Qt::CaseInsensitive));
    }

    // Another tab clears the text; there the text filters sub-category titles only.
    QTest::mouseClick(ctrl->tabview(), Qt::LeftButton, {}, ctrl->tabview()->items()[1]->tabRect().center().toPoint());
    EXPECT_EQ(ctrl->tabview()->selectedItem()->identifier(), 7);
    EXPECT_TRUE(ctrl->filter()->stringValue().isEmpty());
    QTest::keyClicks(ctrl->filter()->editor(), QStringLiteral("hevc"));
    EXPECT_EQ(titles(ctrl->subCategoryList()), QStringList{QStringLiteral("HEVC MP4")});
    // A match on the sub-category's title keeps its whole format list, without filtering the rows
    // inside it.
    EXPECT_EQ(ctrl->formatItemList().size(), ctrl->subCategoryList().first()->formatItems().size());
    EXPECT_FALSE(ctrl->noteView()->isVisible());

    // The keys are added to the text already typed, so the filter now holds "hevczzz", which no
    // title contains.
    QTest::keyClicks(ctrl->filter()->editor(), QStringLiteral("zzz"));
    EXPECT_TRUE(ctrl->subCategoryList().isEmpty());
    EXPECT_TRUE(ctrl->noteView()->isVisible());
    EXPECT_EQ(ctrl->lblNote()->text(), QStringLiteral("No matching format found"));
    // Accents are ignored as well as case: é counts as E and ç as C, so "VIDEO FRANC" is found.
    EXPECT_TRUE(FormatSelectViewCtrl::titleContains(QString::fromUtf8("Vid\u00e9o Fran\u00e7aise"),
                                                    QStringLiteral("VIDEO FRANC")));
    EXPECT_FALSE(ctrl->splitView()->isVisible());
    EXPECT_FALSE(ctrl->btnAddCustom()->isVisible());
}

// The texts are worked out without a visible window, so this test builds a bare controller with no
// delegate.
TEST_F(FormatSelectViewCtrlTest, AudioRowTexts)
{
    auto ctrl = std::make_unique<FormatSelectViewCtrl>();
    const auto wav = formats->formatItemForID(212);
    ASSERT_TRUE(wav);
    EXPECT_EQ(ctrl->formatTexts(*wav).value(0), QStringLiteral("Lossless Quality"));
    bool sawSmartFit = false;
    // Two steps up from the WAV format lead from its sub-category to the main category, so the
    // loop covers the formats of all the sibling sub-categories.
    for (const auto& sub : wav->category()->category()->children()) {
        for (const auto& format : sub->formatItems()) {
            tagEncodeParamEx record{};
            format->getDefaultSettings(&record);
            const QStringList texts = ctrl->formatTexts(*format);
            // An automatic bitrate has no fixed number to show and reads "Smart Fit"; a fixed one
            // of 192 would read "192 kbps".
            if (IsAutomaticOfEncParam(&record, kEncAutoAbr)) {
                EXPECT_EQ(texts.value(1), QStringLiteral("Smart Fit")) << format->iD();
                sawSmartFit = true;
            } else {
                EXPECT_EQ(texts.value(1), QStringLiteral("%1 kbps").arg(format->audioBitrate())) << format->iD();
            }
        }
    }
    // Proves that the automatic branch ran at least once, since a catalogue without such formats
    // would pass the loop anyway.
    EXPECT_TRUE(sawSmartFit);
    const auto mp4 = formats->formatItemForID(47);
    EXPECT_EQ(ctrl->formatTexts(*mp4).value(0), QStringLiteral("Same as source"));
}

TEST_F(FormatSelectViewCtrlTest, MissingCodecWarnsAndLeavesTheRowUnselected)
{
    auto ctrl = shown();
    FormatSelectViewCtrl::setCodecAnswer([](const FormatItem&) { return kFormatCodecProResMissing; });
    ctrl->setFormatItemID(701);
    HoverTableView* table = ctrl->tblvFormatList();
    const int row = 2;
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rowCentre(table, row));
    // Comparing the whole list also shows that one click gives exactly one warning.
    EXPECT_EQ(warnings,
              QStringList{"The Apple ProRes Codec is missing.1.Install Finall Cut Pro/Compressor to get the codes."});
    EXPECT_FALSE(table->selectionModel()->isRowSelected(row, QModelIndex()));
    EXPECT_TRUE(delegate.picked.isEmpty());

    // An allowed click reports the format after selecting it.
    FormatSelectViewCtrl::setCodecAnswer([](const FormatItem&) { return 0; });
    // The refused click left this row unselected, so a selection found now must come from this
    // second click on the same spot.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rowCentre(table, row));
    EXPECT_TRUE(table->selectionModel()->isRowSelected(row, QModelIndex()));
    EXPECT_EQ(delegate.picked, QList<int32_t>{ctrl->formatItemList()[row]->iD()});

    // Below the rows nothing is reported.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, QPoint(20, table->viewport()->height() - 2));
    // The count is still the one from the allowed click. The point lies two pixels above the
    // viewport's lower edge, so the rows must not fill the viewport.
    EXPECT_EQ(delegate.picked.size(), 1);
}

TEST_F(FormatSelectViewCtrlTest, DeleteShowsOnlyForACustomRowUnderThePointer)
{
    EncFormatMgrError error;
    tagEncodeParamEx record{};
    formats->formatItemForID(48)->getDefaultSettings(&record);
    // The custom format is added before the controller is built, so that the list already holds
    // its row when it first appears.
    const auto custom =
        formats->addCustomFormatFromItem(formats->formatItemForID(48), QStringLiteral("Mine"), &record, {}, &error);
    ASSERT_TRUE(custom);
    auto ctrl = shown();
    ctrl->setFormatItemID(custom->iD());
    HoverTableView* table = ctrl->tblvFormatList();
    const int customRow = int(ctrl->formatItemList().indexOf(custom));
    // This also rejects -1, the result for a format that is not in the list, and makes customRow -
    // 1 a valid row further down.
    ASSERT_GT(customRow, 0);
    // The widget is looked up on each use, because a rebuilt list may have replaced the one seen
    // before.
    const auto cell = [table](int row) {
        return qobject_cast<FormatDetailTCV*>(table->indexWidget(table->model()->index(row, 0)));
    };
    table->scrollToTop();
    QTest::mouseMove(table->viewport(), rowCentre(table, 0));
    EXPECT_EQ(table->hoveredRow(), 0);
    EXPECT_FALSE(cell(0)->btnDelete()->isVisible());
    // Scrolling comes first, because the row's centre is taken from its position in the viewport
    // at that moment.
    table->scrollRowToVisible(customRow, false);
    QTest::mouseMove(table->viewport(), rowCentre(table, customRow));
    EXPECT_EQ(table->hoveredRow(), customRow);
    EXPECT_TRUE(cell(customRow)->btnDelete()->isVisible());
    QTest::mouseMove(table->viewport(), rowCentre(table, customRow - 1));
    EXPECT_FALSE(cell(customRow)->btnDelete()->isVisible());

    // Delete takes the sub-category's first format as the replacement and rebuilds the list.
    table->setHoveredRow(customRow);
    // The pointer last rested on the row above, which hid this button, so the hover was set by
    // hand to bring it back for the click.
    QTest::mouseClick(cell(customRow)->btnDelete(), Qt::LeftButton);
    // The replacement is 47, the first format of the sub-category, although the custom format was
    // made from 48.
    EXPECT_EQ(delegate.deletes, QStringList{QStringLiteral("%1 47").arg(custom->iD())});
    for (const auto& format : ctrl->formatItemList()) {
        EXPECT_FALSE(format->isCustomFormat());
    }

    // Create Custom edits the sub-category's first format, after the click.
    QTest::mouseClick(ctrl->btnAddCustom(), Qt::LeftButton);
    // The edit is not reported inside the click. It arrives once the event loop runs during the
    // short wait below.
    EXPECT_TRUE(delegate.edits.isEmpty());
    QTest::qWait(20);
    EXPECT_EQ(delegate.edits, QStringList{"47 0"});
}

TEST_F(FormatSelectViewCtrlTest, ButtonsShowTheirPressedImagesAndTheDividerStays)
{
    UIManager::reloadConfigs(); // the built sheets, as the application registers them
    auto ctrl = shown();
    ctrl->setFormatItemID(47);
    HoverTableView* table = ctrl->tblvFormatList();
    auto* cell = qobject_cast<FormatDetailTCV*>(table->indexWidget(table->model()->index(0, 0)));
    ASSERT_TRUE(cell);
    QToolButton* modify = cell->btnModify();
    // What the button draws under the mouse (the style asks the icon's active mode).
    const auto drawn = [modify] { return modify->icon().pixmap(QSize(64, 64), QIcon::Active).toImage(); };
    QTest::mouseMove(modify);
    const QImage hovered = drawn();
    ASSERT_FALSE(hovered.isNull()) << qPrintable(cell->modifySlice());
    QTest::mousePress(modify, Qt::LeftButton);
    EXPECT_EQ(cell->modifySlice(), QStringLiteral("Slice-picture-463_"));
    // Both images are drawn at the same size and in the same icon mode, so a difference can only
    // come from the pressed state.
    EXPECT_NE(drawn(), hovered) << "the pressed image is drawn";
    QTest::mouseRelease(modify, Qt::LeftButton);
    EXPECT_EQ(drawn(), hovered);

    // Dragged with the mouse, the divider stays at 148 points.
    QSplitter* split = ctrl->splitView();
    // The inspector must start at 148, or the same width after the drag would prove nothing.
    ASSERT_EQ(split->sizes().value(0), 148);
    // Handle 1 lies between the first and second panes; Qt keeps handle 0 hidden. If it could
    // move, the drag of 80 would widen the pane to about 228.
    QSplitterHandle* handle = split->handle(1);
    QTest::mousePress(handle, Qt::LeftButton, {}, handle->rect().center());
    QTest::mouseMove(handle, handle->rect().center() + QPoint(80, 0));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, handle->rect().center() + QPoint(80, 0));
    EXPECT_EQ(split->sizes().value(0), 148);
}

TEST_F(FormatSelectViewCtrlTest, RemovingTheLastRecentEntry)
{
    formats->setRecentlyFormatForID(205);
    auto ctrl = shown();
    // No format has the id -1, so the single recent entry decides the tab.
    ctrl->setFormatItemID(-1);
    ASSERT_EQ(ctrl->formatItemList().size(), 1);
    HoverTableView* table = ctrl->tblvFormatList();
    auto* cell = qobject_cast<RecentlyTCV*>(table->indexWidget(table->model()->index(0, 0)));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->lblCategory()->text(), QStringLiteral("AAC"));
    table->setHoveredRow(0);
    ASSERT_TRUE(cell->btnDelete()->isVisible());
    // The cell is not touched after this click, as its row is removed with the entry.
    QTest::mouseClick(cell->btnDelete(), Qt::LeftButton);
    EXPECT_TRUE(formats->recently().isEmpty());
    EXPECT_TRUE(ctrl->formatItemList().isEmpty());
    EXPECT_EQ(table->model()->rowCount(), 0);
    // Emptying the list does not switch tabs; the fallback to the video tab belongs to
    // setFormatItemID.
    EXPECT_EQ(ctrl->tabview()->selectedItem()->identifier(), -1);
}

TEST_F(FormatSelectViewCtrlTest, ReturnOnAFormatKeepsItAmongTheRecentlyUsed)
{
    auto ctrl = shown();
    ctrl->setFormatItemID(49);
    ctrl->tblvFormatList()->setFocus();
    QTest::keyClick(ctrl->tblvFormatList(), Qt::Key_Return);
    ASSERT_FALSE(formats->recently().isEmpty());
    EXPECT_EQ(formats->recently().first()->iD(), 49);
    // Takes the entry out again, so that it does not stay behind for code that expects an empty
    // recent list.
    formats->deleteRecentlyFormatWithId(49);
}

TEST_F(FormatSelectViewCtrlTest, ExportWritesTheTreeOnlyWhereTheSettingSays)
{
    FormatSelectViewCtrl ctrl;
    UserDefaults& settings = UserDefaults::standard();
    const QString key = FormatSelectViewCtrl::formatExportPathKey();
    // With no path stored there is nowhere to write, and the export has to report failure.
    settings.removeObject(key);
    EXPECT_FALSE(ctrl.exportConfig());

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A folder where the file should be: the write fails.
    settings.setObject(dir.path(), key);
    EXPECT_FALSE(ctrl.exportConfig());

    const QString path = dir.filePath("tree.json");
    settings.setObject(path, key);
    EXPECT_TRUE(ctrl.exportConfig());
    // The setting is removed before the next ASSERT, which would return early on failure and leave
    // the path stored.
    settings.removeObject(key);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("velmora-catalogue-export"));
}

TEST(HoverTableGeometryTest, SeparatorsAndScrollOrigin)
{
    // The rows end at 0 and the area at 70, so with a row height of 20 the lines fall at 20, 40
    // and 60, each 100 wide; 80 is past the end.
    const QList<QRectF> empty = HoverTableView::emptyAreaSeparators(0, 20, 70, 100);
    ASSERT_EQ(empty.size(), 3);
    EXPECT_EQ(empty[0], QRectF(0, 20, 100, 1));
    EXPECT_EQ(empty[2], QRectF(0, 60, 100, 1));
    // The next line would fall at 120, beyond the end at 110, so none is drawn.
    EXPECT_TRUE(HoverTableView::emptyAreaSeparators(100, 20, 110, 100).isEmpty());
    // Centring would give 0 + 10 - 150 = -140, which is held at 0.
    EXPECT_EQ(NSTableViewExt::centredOrigin(0, 20, 300), 0);
    // The row's middle is at 410, and half of the visible 100 is taken off it: 410 - 50 = 360.
    EXPECT_EQ(NSTableViewExt::centredOrigin(400, 20, 100), 360);
}

TEST(FormatIconsTest, EveryIconHasItsSelectedForm)
{
    UIManager::reloadConfigs();
    EncFormatMgr* formats = FormatSelectorTestSupport::formats();
    ASSERT_TRUE(formats && formats->isLoaded());
    int checked = 0;
    for (const auto& category : formats->formatCategorys()) {
        for (const auto& sub : category->children()) {
            for (const QString& name : {sub->pixID(), sub->pixID() + QStringLiteral("-Alt")}) {
                EXPECT_FALSE(FormatCategoryTCV::iconWithName(name).isNull()) << name.toStdString();
            }
            for (const auto& format : sub->formatItems()) {
                for (const QString& name : {format->pixID(), format->pixID() + QStringLiteral("-Alt")}) {
                    EXPECT_FALSE(UIManager::sliceNamed(name, QStringLiteral("FormatIcons")).isNull())
                        << name.toStdString();
                    ++checked;
                }
            }
        }
    }
    // Each format adds two names to the count, so more than 100 means at least 51 formats were
    // looked up and the loops were not empty.
    EXPECT_GT(checked, 100);
}

TEST(FormatCellsTest, SelectionSwitchesIconAndColourAndSheetsAreKeptApart)
{
    ThemeManager::share().setTheme(ThemeManager::darkTheme());
    UIManager::reloadConfigs();
    // Found in the second sheet without a miss logged for the first.
    static QStringList logged;
    // The list is static because Qt takes a plain function as its handler, and a lambda that
    // captures cannot become one. It keeps its content between runs, so it is cleared first.
    logged.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) { logged << text; });
    FormatCategoryTCV sub;
    sub.setIconName(QStringLiteral("Cat_MP4"));
    // Put back before the first check, so that just the icon lookup is recorded and later messages
    // go their usual way.
    qInstallMessageHandler(previous);
    EXPECT_TRUE(logged.filter(QStringLiteral("no slice")).isEmpty()) << logged.join(QLatin1Char('\n')).toStdString();
    const QImage normal = sub.imageView()->pixmap().toImage();
    ASSERT_FALSE(normal.isNull());
    sub.setBackgroundStyle(true);
    EXPECT_NE(sub.imageView()->pixmap().toImage(), normal);
    EXPECT_TRUE(
        sub.textField()->styleSheet().contains(ThemeColor::controlTextHighlightColor().color().name(QColor::HexArgb)));
    // Deselecting must bring back the very same image, not merely another one.
    sub.setBackgroundStyle(false);
    EXPECT_EQ(sub.imageView()->pixmap().toImage(), normal);

    // A sub-category icon lives in the second sheet only, which format cells never read.
    FormatDetailTCV cell;
    cell.setIconName(QStringLiteral("Cat_MP4"));
    EXPECT_TRUE(cell.imageView()->pixmap().isNull());
    // The same cell then finds a format icon, so the empty picture above came from the name and
    // not from the cell.
    cell.setIconName(QStringLiteral("Fmt_MP4"));
    EXPECT_FALSE(cell.imageView()->pixmap().isNull());
}
