/*
 * Drives a Convert page through its buttons, menus and delegate callbacks and checks what the user
 * would see, what lands in the stored settings and which files come out. A PageFixture gives each
 * case that needs a page its own output folder and answers folder choices and the turbo window
 * itself, so those run without a dialog. The page reports back through the fixture's counters and
 * lists, while message boxes are answered by helpers that have to be armed before the call that
 * shows the box. Loading and converting run on the event loop, so cases about them wait on a
 * condition. Settings and the media loader are shared by the whole process, which is why cases set
 * their starting values and put back the file chooser they replace.
 */
#include "MainModule/Convert/ConvertViewCtrl.h"
#include "BasicModule/MessageBox/MGMessageBox.h"
#include "BasicModule/Preferences/PreferencesConstants.h"
#include "ConvertListTestSupport.h"
#include "ConverterTestSupport.h"
#include "DataModule/Converter/Controller/ConverterStatus.h"
#include "DataModule/Converter/Controller/MediaItemViewCtr.h"
#include "DataModule/Converter/ConverterConstants.h"
#include "DataModule/Download/Model/DownloadNode.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/Control/MGPopupButton.h"
#include "Foundation/CocoaControl/Control/MGPullDownButton.h"
#include "Foundation/Common/CommonFunUI.h"
#include "Foundation/ThemeKit/ThemeColor.h"
#include "Foundation/ThemeKit/ThemeManager.h"
#include "Foundation/UIManager/UIManager.h"
#include "MainModule/Convert/Convertered/ConverteredViewCtrl.h"
#include "MainModule/Convert/Convertering/ConvertingViewCtrl.h"
#include "MainModule/Convert/ITurboAminWindowCtrl.h"
#include "MainModule/LoadMedia/MediaLoaderCtr.h"
#include "Menvoy/CMMenu.h"
#include "Menvoy/CMMenuItem.h"
#include "Platform/UserDefaults.h"
#include "Questrel/IM_MediaItem.h"
#include "Questrel/QVMediaLoader.h"
#include "Velmora/IM_ConvertTask.h"
#include "support/MediaFixtures.h"
#include "support/TestHome.h"
#include "support/TestWait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QTest>

#include <sys/stat.h>

#include <cmath>

#include <gtest/gtest.h>

using namespace ConvertListTestSupport;
using namespace ConverterTestSupport;

namespace {

// A turbo window that answers as told and notes that it was asked.
struct FakeTurbo : ITurboAminWindowCtrl {
    int32_t answer = 0;
    // Points at the fixture's counter, so the count outlives this window. It has to be set before
    // the window is shown, since showing it writes through the pointer.
    int* shown = nullptr;
    int32_t type = -1;
    void setAminType(int32_t t) override { type = t; }
    int32_t showTurboWindow(const QRect&) override
    {
        ++*shown;
        return answer;
    }
};

// A page over its own output folder, its view in a window; folder choices answer `chosen`.
struct PageFixture {
    // The page member is already constructed when this body runs, but its view is first asked for
    // further down, after the settings and the services are in place.
    PageFixture()
    {
        formats();
        // Counts fixtures across the process, giving PageOut1, PageOut2 and so on. A case that
        // counts the files in its output folder therefore sees no output of an earlier case.
        static int made = 0;
        folder = TestHome::path() + QStringLiteral("/PageOut%1").arg(++made);
        QDir().mkpath(folder);
        CommonFunUI::setDir(folder, kConvertedPathKey);
        // Both switches live in the shared user defaults and other cases turn them on, so a page
        // here starts from a known "off".
        UserDefaults::standard().setBool(false, kConvertSameAsSourceKey);
        UserDefaults::standard().setBool(false, KUDKeySpeedUpConvert);
        ConvertPageServices services;
        // The answer is given before the call returns, so a case can check the result on the next
        // line. An empty `chosen` plays the part of a cancelled panel. The lambdas hold the
        // fixture's address, so the fixture must not be moved.
        services.chooseFolder = [this](QWidget*, const QString& start, std::function<void(const QStringList&)> done) {
            ++folderAsks;
            startFolders << start;
            done(chosen);
        };
        services.revealFolder = [this](const QString& shown) { revealed << shown; };
        // The answer is copied into the window when it is made. A case that changes `turboAnswer`
        // between two clicks gets the new answer because the page asks for a new window.
        services.createTurboWindow = [this]() -> std::unique_ptr<ITurboAminWindowCtrl> {
            auto turbo = std::make_unique<FakeTurbo>();
            turbo->answer = turboAnswer;
            turbo->shown = &turboShown;
            return turbo;
        };
        page.setServices(std::move(services));
        page.view()->resize(1000, 650);
        // The view is really shown, because the cases send mouse events to its buttons and check
        // which of them are hidden.
        page.view()->show();
        page.convertingViewCtrl()->setLoaderWindow(page.view());
    }

    QString folder;
    ConvertViewCtrl page;
    QStringList chosen;
    QStringList revealed;
    int folderAsks = 0;
    QStringList startFolders;
    int32_t turboAnswer = 0;
    int turboShown = 0;
};

// Finds an entry of the output folder menu by its tag. In the cases below 101 is the entry named
// after the current output folder and 102 the one that turns "same as source" on.
std::shared_ptr<CMMenuItem> pathItem(ConvertViewCtrl& page, int64_t tag)
{
    return page.saveConvertPathBtn()->cmmenu()->itemWithTag(tag);
}

// Sends a real mouse press and release to the middle of the button, so the click passes through
// Qt's own event handling and a disabled button ignores it.
void click(QAbstractButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

// Keeps the list's own order, which the last case compares with what another process prints.
QStringList convertedPaths(const ConverteredViewCtrl& list)
{
    QStringList paths;
    for (const auto& node : list.mediaItemArray()) {
        paths << node->filePath();
    }
    return paths;
}

// Duplicates stay in the result, one path per row, so a file added twice can be told from one
// added once.
QStringList rowPaths(const ConvertingViewCtrl& list)
{
    QStringList paths;
    for (const auto& row : list.rows()) {
        paths << row->mediaItem()->mediaPath();
    }
    return paths;
}

// A copy of a fixture under a name of the test's own.
QString clipNamed(const QString& name, const QString& source)
{
    const QString path = TestHome::path() + QStringLiteral("/clips/") + name;
    // The name may hold a subfolder, as "AddFolder/one.mp4" does, so the parent of the full path
    // is made and not just "clips".
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QFile::copy refuses to overwrite, so a copy left by an earlier run has to go first.
    QFile::remove(path);
    QFile::copy(source, path);
    return path;
}

} // namespace

TEST(ConvertPage, HandedOverPathsWaitAndLoadTogetherDuplicatesKept)
{
    PageFixture f;
    const QString a = clipNamed(QStringLiteral("handA.mp4"), MediaFixtures::videoWithAudio());
    const QString b = clipNamed(QStringLiteral("handB.mp4"), MediaFixtures::videoOnly());
    f.page.addFilesFromOtherModel({a});
    // The second hand-over is added behind the first, and `a` is not dropped for being there
    // already: the queue reads a, b, a.
    f.page.addFilesFromOtherModel({b, a});
    EXPECT_EQ(f.page.waitLoadFileArray(), (QStringList{a, b, a}));
    // Handing over paths does not load them yet; the rows appear after the page is shown.
    EXPECT_TRUE(f.page.convertingViewCtrl()->rows().isEmpty());

    // Starts from the Converted tab, to show that waiting files bring the Converting tab back.
    f.page.switchDispalyContent(f.page.converteredBtn());
    f.page.startShowView();
    EXPECT_TRUE(f.page.isShowingConverting());
    EXPECT_TRUE(f.page.waitLoadFileArray().isEmpty());
    // The queue is emptied at once, but probing the files runs on the event loop, so the rows have
    // to be waited for.
    ASSERT_TRUE(TestWait::until([&] { return f.page.convertingViewCtrl()->rows().size() == 3; }, 60000));
    QStringList paths = rowPaths(*f.page.convertingViewCtrl());
    // Both sides are sorted because the order of the rows is not what is checked here, just that
    // `a` appears twice.
    paths.sort();
    QStringList expected{a, a, b};
    expected.sort();
    EXPECT_EQ(paths, expected);
}

TEST(ConvertPage, ShowingWithNothingWaitingKeepsTheTab)
{
    PageFixture f;
    f.page.switchDispalyContent(f.page.converteredBtn());
    f.page.startShowView();
    EXPECT_TRUE(f.page.isShowingConverted());
    // No loader was made, so showing the page with an empty queue did not start a load.
    EXPECT_EQ(f.page.convertingViewCtrl()->mediaLoader(), nullptr);
}

TEST(ConvertPage, RedDotOnlyWhileTheConvertedTabIsHidden)
{
    PageFixture f;
    std::shared_ptr<IM_ConvertTask> task; // the converted list ignores a task without output
    f.page.convertingViewConverterFinish(f.page.convertingViewCtrl(), task);
    EXPECT_TRUE(f.page.converteredBtn()->drawRedOval());
    // A second finish must leave the dot on; a dot that was toggled instead of set would go out
    // here.
    f.page.convertingViewConverterFinish(f.page.convertingViewCtrl(), task);
    EXPECT_TRUE(f.page.converteredBtn()->drawRedOval());

    click(f.page.converteredBtn());
    EXPECT_TRUE(f.page.isShowingConverted());
    EXPECT_FALSE(f.page.converteredBtn()->drawRedOval());
    // With the Converted tab in view the user sees the new entry already, so a finish leaves the
    // dot off.
    f.page.convertingViewConverterFinish(f.page.convertingViewCtrl(), task);
    EXPECT_FALSE(f.page.converteredBtn()->drawRedOval());
}

TEST(ConvertPage, ARunLocksAddingFormatAndDrops)
{
    PageFixture f;
    ConvertingViewCtrl* list = f.page.convertingViewCtrl();
    // Calls the page as the list would when a run starts, so no real conversion is needed.
    f.page.convertingViewChangeConvertState(list, true);
    EXPECT_FALSE(f.page.loadFileBtn()->isEnabled());
    EXPECT_FALSE(f.page.seleteFormatBtn()->isEnabled());
    EXPECT_FALSE(list->isCanDrog());
    EXPECT_TRUE(f.page.converterAllBtn()->isHidden());
    EXPECT_FALSE(f.page.cancelAllBtn()->isHidden());

    // The end of the run has to undo all five changes; one left behind would keep the page locked.
    f.page.convertingViewChangeConvertState(list, false);
    EXPECT_TRUE(f.page.loadFileBtn()->isEnabled());
    EXPECT_TRUE(f.page.seleteFormatBtn()->isEnabled());
    EXPECT_TRUE(list->isCanDrog());
    EXPECT_FALSE(f.page.converterAllBtn()->isHidden());
    EXPECT_TRUE(f.page.cancelAllBtn()->isHidden());
}

TEST(ConvertPage, CancelAllActsOnlyOnItsDefaultButton)
{
    PageFixture f;
    f.page.convertingViewChangeConvertState(f.page.convertingViewCtrl(), true);
    QString message;
    // Armed before the click, because the box is modal and the call does not come back until it is
    // answered.
    answerOther(&message);
    f.page.clickCancelAll();
    EXPECT_EQ(message, QStringLiteral("All tasks will be lost if you cancel the process right now, are you sure you "
                                      "want to cancel?"));
    // A refused cancel leaves the button usable, so the user can ask again.
    EXPECT_TRUE(f.page.cancelAllBtn()->isEnabled());
    answerDefault();
    f.page.clickCancelAll();
    // After the default button the cancel is under way, and the disabled button keeps it from
    // being asked for twice.
    EXPECT_FALSE(f.page.cancelAllBtn()->isEnabled());
}

TEST(ConvertPage, OutputFolderMenuFollowsSameAsSource)
{
    PageFixture f;
    f.page.setSaveConvertPathPopUpButton();
    EXPECT_EQ(pathItem(f.page, 101)->title(), QFileInfo(f.folder).fileName());
    EXPECT_EQ(f.page.saveConvertPathBtn()->selectedTag(), 101);
    EXPECT_FALSE(f.page.openOutputBtn()->isHidden());

    // Runs the entry's action with the entry itself as sender, as a choice in the menu would,
    // without opening the menu.
    pathItem(f.page, 102)->action()(pathItem(f.page, 102).get());
    EXPECT_TRUE(UserDefaults::standard().boolForKey(kConvertSameAsSourceKey));
    EXPECT_EQ(f.page.saveConvertPathBtn()->selectedTag(), 102);
    EXPECT_EQ(pathItem(f.page, 102)->state(), 1);
    EXPECT_EQ(pathItem(f.page, 101)->state(), 0);
    EXPECT_TRUE(f.page.openOutputBtn()->isHidden());
    // Calls the handler directly since its button is hidden now. With outputs going beside their
    // sources there is no single folder to show, so nothing may be revealed.
    f.page.clickOutput();
    EXPECT_TRUE(f.revealed.isEmpty());

    // Choosing the folder entry turns "same as source" off again, and the button that reveals the
    // folder works once more.
    f.page.saveConvertPathSelect();
    EXPECT_FALSE(UserDefaults::standard().boolForKey(kConvertSameAsSourceKey));
    click(f.page.openOutputBtn());
    EXPECT_EQ(f.revealed, QStringList{f.folder});
}

TEST(ConvertPage, OtherFolderCancelledUnwritableOrChosen)
{
    PageFixture f;
    // Cancel: the folder item stays chosen.
    f.page.otherConvertPathSelect();
    EXPECT_EQ(f.folderAsks, 1);
    EXPECT_EQ(f.startFolders, QStringList{f.folder}); // opened where the outputs go now
    EXPECT_EQ(f.page.saveConvertPathBtn()->selectedTag(), 101);
    EXPECT_EQ(ConvertViewCtrl::outputFolder(), f.folder);

    if (::geteuid() != 0) { // root writes anywhere
        const QString locked = TestHome::path() + QStringLiteral("/Locked");
        QDir().mkpath(locked);
        ::chmod(QFile::encodeName(locked).constData(), 0555);
        // The folder exists but its mode 0555 has no write bit, so the page has to refuse it with
        // a message and keep the old one.
        f.chosen = {locked};
        QString message;
        answerDefault(&message);
        f.page.otherConvertPathSelect();
        EXPECT_EQ(message, QStringLiteral("No write privilege for the target directory, please specify a new "
                                          "directory."));
        EXPECT_EQ(ConvertViewCtrl::outputFolder(), f.folder);
        ::chmod(QFile::encodeName(locked).constData(), 0755);
    }

    const QString other = TestHome::path() + QStringLiteral("/Elsewhere");
    QDir().mkpath(other);
    // Turned on beforehand so that the check below proves something: picking a folder must also
    // switch "same as source" off.
    UserDefaults::standard().setBool(true, kConvertSameAsSourceKey);
    f.chosen = {other};
    f.page.otherConvertPathSelect();
    EXPECT_EQ(ConvertViewCtrl::outputFolder(), other);
    EXPECT_FALSE(UserDefaults::standard().boolForKey(kConvertSameAsSourceKey));
    // Asked a second time just to see where the panel opens; it has to start from the folder
    // chosen a moment ago.
    f.page.otherConvertPathSelect();
    EXPECT_EQ(f.startFolders.last(), other);
    EXPECT_EQ(pathItem(f.page, 101)->title(), QStringLiteral("Elsewhere"));
    EXPECT_EQ(f.page.saveConvertPathBtn()->selectedTag(), 101);
}

TEST(ConvertPage, HighSpeedAsksOnlyWhenTurningOn)
{
    PageFixture f;
    f.turboAnswer = 0;
    click(f.page.btnOpenHighSpeedMode());
    EXPECT_EQ(f.turboShown, 1);
    EXPECT_FALSE(UserDefaults::standard().boolForKey(KUDKeySpeedUpConvert));
    // The click itself would leave the button checked. After the answer 0 the page has to uncheck
    // it, or it would disagree with the stored setting.
    EXPECT_FALSE(f.page.btnOpenHighSpeedMode()->isChecked());

    f.turboAnswer = 1;
    click(f.page.btnOpenHighSpeedMode());
    EXPECT_EQ(f.turboShown, 2);
    EXPECT_TRUE(UserDefaults::standard().boolForKey(KUDKeySpeedUpConvert));
    EXPECT_EQ(f.page.btnLightning()->normalSliceName(), QStringLiteral("Slice-picture-197_"));

    // Turning the mode off needs no consent, so the count of shown windows stays at 2.
    click(f.page.btnOpenHighSpeedMode());
    EXPECT_EQ(f.turboShown, 2);
    EXPECT_FALSE(UserDefaults::standard().boolForKey(KUDKeySpeedUpConvert));
    EXPECT_EQ(f.page.btnLightning()->normalSliceName(), QStringLiteral("Slice-picture-193_"));
}

TEST(ConvertPage, MergeSwitchIsStoredAndGivenToTheList)
{
    PageFixture f;
    // The fixture does not reset this switch, so the case gives it a starting value before the
    // first click.
    UserDefaults::standard().setBool(false, KUDKeyMegerConvertOneMode);
    click(f.page.isMergerBtn());
    EXPECT_TRUE(UserDefaults::standard().boolForKey(KUDKeyMegerConvertOneMode));
    // The stored setting and the list's own flag are separate, and both have to follow the button.
    EXPECT_TRUE(f.page.convertingViewCtrl()->isMergerAll());
    EXPECT_EQ(f.page.isMergerBtn()->normalSliceName(), QStringLiteral("Slice-picture-342_"));
    click(f.page.isMergerBtn());
    EXPECT_FALSE(UserDefaults::standard().boolForKey(KUDKeyMegerConvertOneMode));
    EXPECT_FALSE(f.page.convertingViewCtrl()->isMergerAll());
}

TEST(ConvertPage, AddFilesMenuItems)
{
    PageFixture f;
    f.page.clickLoadFileButton();
    ASSERT_NE(f.page.loadFileMenu(), nullptr);
    QStringList titles;
    for (const auto& item : f.page.loadFileMenu()->itemArray()) {
        // Separators are noted as "-", so their place in the menu is checked along with the
        // titles.
        titles << (item->isSeparatorItem() ? QStringLiteral("-") : item->title());
    }
    // The titles are copied out by now, so the menu can be closed before the checks.
    f.page.loadFileMenu()->cancelTracking();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Add Files"), QStringLiteral("Add Folder"), QStringLiteral("-"),
                                   QStringLiteral("Add from Device"), QStringLiteral("Add from Camcorder")}));
    // Counts from here on, so it has to exist before the call that posts.
    NotificationCount device(QStringLiteral("AddMediaItemFromMobileDevicesNotification"));
    f.page.loaderMobileDevice();
    EXPECT_EQ(device.count(), 1);
    EXPECT_EQ(f.page.convertingViewCtrl()->strLoadType(), QStringLiteral("Device"));
}

// A real click on the arrow strip opens the menu; its "Add Folder" loads the chosen folder's files.
TEST(ConvertPage, TheAddFilesArrowOpensTheMenuAndAddFolderLoadsAFolder)
{
    PageFixture f;
    const QString folder = TestHome::path() + QStringLiteral("/clips/AddFolder");
    // Clears what an earlier run left, because the case expects exactly two files from this
    // folder.
    QDir(folder).removeRecursively();
    clipNamed(QStringLiteral("AddFolder/one.mp4"), MediaFixtures::videoWithAudio());
    clipNamed(QStringLiteral("AddFolder/two.mp4"), MediaFixtures::videoOnly());
    int asked = 0;
    // The chooser is set for the whole process and captures locals by reference, so it has to be
    // taken out again before this case ends.
    MediaLoaderCtr::setFileChooser([&](QWidget*, const MediaLoaderCtr::OpenPanelOptions& options) {
        ++asked;
        EXPECT_TRUE(options.canChooseDirectories);
        return std::optional<QStringList>(QStringList{folder});
    });

    MGPopupButton* button = f.page.loadFileBtn();
    // Ten pixels from the right edge falls on the arrow strip; the click further down, ten pixels
    // from the left edge, falls on the main area.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() - 10, button->height() / 2));
    CMMenu* menu = f.page.loadFileMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(TestWait::until([&] { return menu->isOpen(); }, 5000));
    EXPECT_EQ(asked, 0); // the arrow does not open the file panel
    QMenu* shown = menu->qmenu();
    QStringList titles;
    QAction* addFolder = nullptr;
    for (QAction* action : shown->actions()) {
        titles << (action->isSeparator() ? QStringLiteral("-") : action->text());
        if (action->text() == QStringLiteral("Add Folder")) {
            addFolder = action;
        }
    }
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Add Files"), QStringLiteral("Add Folder"), QStringLiteral("-"),
                                   QStringLiteral("Add from Device"), QStringLiteral("Add from Camcorder")}));
    ASSERT_NE(addFolder, nullptr);
    // Clicks the entry where the open menu draws it, so the path from the native menu to the page
    // is tested too.
    QTest::mouseClick(shown, Qt::LeftButton, {}, shown->actionGeometry(addFolder).center());
    EXPECT_EQ(asked, 1);
    ConvertingViewCtrl* list = f.page.convertingViewCtrl();
    EXPECT_TRUE(TestWait::until([&] { return list->rows().size() == 2; }, 60000));
    QStringList paths = rowPaths(*list);
    paths.sort();
    EXPECT_EQ(paths, (QStringList{folder + QStringLiteral("/one.mp4"), folder + QStringLiteral("/two.mp4")}));

    // The main area still opens the file panel at once.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(10, button->height() / 2));
    // The chooser answered with the same folder again, so this click has started another load.
    EXPECT_EQ(asked, 2);
    MediaLoaderCtr::setFileChooser({});
    // The loader is shared by the process. Waiting for its state to return to 0 keeps that second
    // load out of the next case.
    EXPECT_TRUE(TestWait::until([] { return QVMediaLoader::defaultMediaLoader().mediaLoadState() == 0; }, 30000));
}

namespace {

// The WCAG relative luminance: each sRGB channel is made linear, then weighted by how bright the
// eye finds it. Black gives 0, white 1, and a middle grey of 128 about 0.22.
double luminance(const QColor& colour)
{
    const auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

// The WCAG contrast ratio, the same whichever colour comes first. Equal colours give 1, black on
// white 1.05 / 0.05 = 21.
double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The contrast of a rendered button's title on its face: the face is the commonest colour inside
// the border, the title the pixel that stands out most from it.
double titleContrast(QWidget* button)
{
    // One fixed pixel format makes equal colours equal numbers, so they can be counted as hash
    // keys.
    const QImage image = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> counts;
    // Three pixels are left out on every side to keep the border out of the count. A 120 by 28
    // image leaves 114 by 22, or 2508 pixels.
    for (int y = 3; y < image.height() - 3; ++y) {
        for (int x = 3; x < image.width() - 3; ++x) {
            ++counts[image.pixel(x, y)];
        }
    }
    QRgb face = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            face = it.key();
        }
    }
    // Smoothed edges of the letters lie between title and face, so the maximum picks the fullest
    // title pixel. A button drawn without a title has little to raise the value above 1 and fails
    // the check.
    double best = 1.0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        best = std::max(best, contrast(QColor(it.key()), QColor(face)));
    }
    return best;
}

} // namespace

// The selected segments, as the page's tabs and the encoder window's quality choice draw them: both
// title colours stand out from the face by at least 4.5 to 1.
TEST(ConvertPage, SelectedSegmentsAreReadable)
{
    ThemeManager::share().setTheme(ThemeManager::darkTheme());
    UIManager::reloadConfigs();
    // Without this image the buttons would be drawn on some other face and the ratios would say
    // nothing about the real one.
    ASSERT_FALSE(UIManager::sliceNamedInWindow(QStringLiteral("window-120_")).isNull());
    for (const char* slice : {"window-120_", "window-278_", "window-128_"}) {
        for (const ThemeColor& title : {ThemeColor::color_CACACA(), ThemeColor::color_7F7F7F()}) {
            SCOPED_TRACE(std::string(slice) + " " + title.color().name().toStdString());
            MGHoverButton segment;
            segment.setDrawMode(1);
            segment.setImageName(QStringLiteral("window"));
            segment.setNormalSliceName(QString::fromLatin1(slice));
            segment.setTextColor(title);
            segment.setText(QStringLiteral("Converting"));
            segment.resize(120, 28);
            EXPECT_GE(titleContrast(&segment), 4.5);
        }
    }
    PageFixture f;
    for (MGHoverButton* tab : {f.page.converteringBtn(), f.page.converteredBtn()}) {
        // Clicking first makes the tab the selected one, which is the look being measured.
        click(tab);
        EXPECT_GE(titleContrast(tab), 4.5) << tab->text().toStdString();
    }
}

// The whole road: two real files through the intake, one MP4 format for all, Convert All.
TEST(ConvertPage, ConvertAllWritesRealFilesFromTheIntake)
{
    PageFixture f;
    const QString a = clipNamed(QStringLiteral("roadA.mp4"), MediaFixtures::videoWithAudio());
    const QString b =
        clipNamed(QStringLiteral("roadB.mkv"), MediaFixtures::videoWithAudio({160, 120}, 1.0, QStringLiteral("mkv")));
    f.page.addFilesFromOtherModel({a, b});
    f.page.startShowView();
    ConvertingViewCtrl* list = f.page.convertingViewCtrl();
    ASSERT_TRUE(TestWait::until([&] { return list->rows().size() == 2; }, 60000));
    // One choice in the format selector has to reach both rows, the MKV source included.
    list->formatSelectorDidSelectItem(kMP4FormatId);
    for (const auto& row : list->rows()) {
        EXPECT_EQ(row->mediaItem()->formatId(), kMP4FormatId);
    }

    click(f.page.converterAllBtn());
    ASSERT_TRUE(TestWait::until(
        [&] {
            // All three have to hold: the run is over, the page has its button back and both files
            // are in the folder. Files alone would not do, since an output can exist before it is
            // complete.
            return !list->isConvertAllRuning() && !f.page.converterAllBtn()->isHidden() &&
                   QDir(f.folder).entryList(QDir::Files).size() == 2;
        },
        240000));
    QStringList outputs = QDir(f.folder).entryList(QDir::Files, QDir::Name);
    // The extension comes from the chosen format, so roadB.mkv ends up as roadB.mp4.
    EXPECT_EQ(outputs, (QStringList{QStringLiteral("roadA.mp4"), QStringLiteral("roadB.mp4")}));
    for (const QString& name : outputs) {
        // The MKV fixture is made one second long, so half a second leaves room for rounding while
        // an output cut short, or one ffprobe cannot read (-1), still fails.
        EXPECT_GT(probedDuration(f.folder + QLatin1Char('/') + name), 0.5) << name.toStdString();
    }

    // Both reach the converted list, probed one after the other, the newest on top.
    ConverteredViewCtrl* converted = f.page.converteredViewCtrl();
    ASSERT_TRUE(
        TestWait::until([&] { return converted->mediaItemArray().size() == 2 && !converted->isLoading(); }, 60000));
    // The unsorted order is kept for the comparison with the other process; the sorted copy serves
    // the check of the names.
    QStringList listed = convertedPaths(*converted);
    QStringList sorted = listed;
    sorted.sort();
    EXPECT_EQ(sorted, (QStringList{f.folder + QStringLiteral("/roadA.mp4"), f.folder + QStringLiteral("/roadB.mp4")}));
    EXPECT_TRUE(f.page.converteredBtn()->drawRedOval());

    // A new page in a new process over the same data folder lists them again, in the same order.
    QProcess child;
    // The child inherits the environment and so the data folder. As it shares no memory with this
    // page, whatever it prints must have been read from disk.
    child.start(QCoreApplication::applicationDirPath() + QStringLiteral("/ConvertedListPrinter"), {});
    ASSERT_TRUE(child.waitForFinished(120000));
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts), listed);
}
