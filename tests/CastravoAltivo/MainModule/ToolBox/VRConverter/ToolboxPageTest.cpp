// The Toolbox tab of the main window, with the toolbox page and its openers as the application
// registers them.
#include "MainModule/AppEntry/MainWindowCtrl.h"

#include "ConverterTestSupport.h"
#include "VRTestSupport.h"

#include "BasicModule/MessageBox/MGMessageBox.h"
#include "DataModule/Converter/Controller/VRSetting/VRIMageRadioButton.h"
#include "Foundation/CocoaAdditions/ApplicationAppMainWindow.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/ToolBar/QVToolBar.h"
#include "Foundation/CocoaControl/ToolBar/QVToolBarItem.h"
#include "Foundation/CocoaControl/Window/CustomTitleBarWindow.h"
#include "Foundation/CocoaControl/Window/ModalRunDialog.h"
#include "Foundation/ThemeKit/ThemeManager.h"
#include "Foundation/UIManager/UIManager.h"
#include "MainModule/ToolBox/GIFMaker/VazIzuveWindowCtrl.h"
#include "MainModule/ToolBox/Hub/ToolBoxOpeners.h"
#include "MainModule/ToolBox/ImageConverter/ImageConverterWndCtrl.h"
#include "MainModule/ToolBox/Hub/ToolBoxViewCtrl.h"
#include "MainModule/ToolBox/MetaData/MTWebImageView.h"
#include "MainModule/ToolBox/MetaData/MetaDataInfoWndCtrl.h"
#include "Tagravel/TagravelConstants.h"
#include "MainModule/ToolBox/NSWindowEx.h"
#include "MainModule/ToolBox/ToolBoxConstants.h"
#include "MainModule/ToolBox/ToolBoxItemView.h"
#include "MainModule/ToolBox/VRConverter/VRConverter.h"
#include "MainModule/ToolBox/VRConverter/VRConvertionViewCtrl.h"
#include "MainModule/ToolBox/VideoCompress/VCompressToolWndCtrl.h"
#include "Platform/UserDefaults.h"

#include "support/FakeFileManager.h"
#include "support/FileDrop.h"
#include "support/GifProbe.h"
#include "support/LoopbackHttpServer.h"
#include "support/ModalWait.h"
#include "support/PrivateSessionBus.h"
#include "support/TagFixtures.h"
#include "support/TestWait.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// The registry's toolbox entry as main.cpp fills it.
MainPageRegistry toolboxRegistry(ToolBoxOpeners::VRConverterOpener vrConverter, ToolBoxViewCtrl** made,
                                 ToolBoxOpeners::MetaDataOpener metaData = ToolBoxOpeners::MetaDataOpener())
{
    // The openers come in by value, yet the test later reads host() and editor() from its own
    // objects, so copies of an opener have to share their state.
    const ToolBoxViewCtrl::ToolOpeners toolOpeners = ToolBoxOpeners::applicationOpeners(vrConverter, metaData);
    MainPageRegistry pages;
    // The page belongs to whoever calls this factory; made only receives a plain pointer to it.
    // The variable behind made must still exist when the factory runs, because the lambda keeps
    // its address and not a copy.
    pages.toolbox = [toolOpeners, made] {
        auto page = std::make_unique<ToolBoxViewCtrl>(toolOpeners, [] { return false; });
        *made = page.get();
        return page;
    };
    return pages;
}

void clickTile(ToolBoxItemView* tile)
{
    // The position is in the tile's own coordinates, so the click does not depend on where the
    // page lays the tile out. When the tile opens a modal tool, the call returns only after that
    // tool has closed, which is why the callers check their results on the next line.
    QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
}

} // namespace

TEST(ToolboxPage, TheTabShowsTheTilesAndTheyOpenTheTools)
{
    ThemeManager::share().setTheme(ThemeManager::darkTheme());
    UIManager::reloadConfigs();
    ASSERT_TRUE(ConverterTestSupport::formats());
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString source = folder.filePath(QStringLiteral("clip.mp4"));
    ASSERT_TRUE(QFile::copy(VRTestSupport::wideClip(3), source));
    UserDefaults::standard().setObject(folder.path(), kVROutputPathKey);

    ToolBoxOpeners::VRConverterOpener vrConverter;
    ToolBoxOpeners::MetaDataOpener metaData;
    ToolBoxViewCtrl* hub = nullptr;
    // The openers and hub are declared before ctrl so that they outlive it. The registry's factory
    // runs inside this constructor and fills hub.
    MainWindowCtrl ctrl(toolboxRegistry(vrConverter, &hub, metaData), [] { return true; });
    ASSERT_TRUE(hub); // made hidden at set-up
    ApplicationAppMainWindow::setDelegateMainWindow(ctrl.window());
    ctrl.window()->show();
    QApplication::processEvents();
    ctrl.toolBar()->repaint();
    QApplication::processEvents();

    // Convert, Download, Toolbox.
    ASSERT_EQ(ctrl.toolBar()->allBarItem().size(), 3);
    // Only the horizontal centre of the tab is used below; the vertical position is the middle of
    // the bar, so the click hits the bar whatever the height of the item's frame.
    const QRect tab = ctrl.toolBarItemFrame(MainWindowCtrl::TagToolbox);
    ASSERT_FALSE(tab.isEmpty());
    QTest::mouseClick(ctrl.toolBar(), Qt::LeftButton, {}, QPoint(tab.center().x(), ctrl.toolBar()->height() / 2));
    QApplication::processEvents();
    ASSERT_EQ(ctrl.currentPageView(), hub->view());
    // Tiles exist for all ten numbers, but only 0, 1, 3, 4 and 5 are shown; 2 and 6 to 9 must stay
    // hidden. isVisibleTo() looks at the tile and its parents below the window, so the result does
    // not depend on the window itself being on screen.
    for (uint64_t tool = 0; tool < 10; ++tool) {
        const bool shown = tool <= 1 || (tool >= 3 && tool <= 5);
        EXPECT_EQ(hub->toolboxItem(tool)->isVisibleTo(ctrl.window()), shown) << tool;
    }

    // "Compress Video" runs the compressor modally.
    bool compressorModal = false;
    // The waiter has to be set before the click, because the click blocks in the tool's modal
    // loop. The callback runs inside that loop and must close the tool, or clickTile() would not
    // return.
    ModalWait::whenShown<VCompressToolWndCtrl>([&](VCompressToolWndCtrl& tool) {
        compressorModal = tool.isModal();
        tool.close();
    });
    clickTile(hub->toolboxItem(ToolBoxToolVideoCompress));
    EXPECT_TRUE(compressorModal);

    // "Image Converter" opens modally and takes a dropped picture.
    {
        const QString picture = folder.filePath(QStringLiteral("card.png"));
        QImage card(320, 240, QImage::Format_RGB32);
        card.fill(Qt::darkCyan);
        ASSERT_TRUE(card.save(picture));
        // Starts at -1 so that an import that never ends can be told from one that ends with no
        // pictures.
        int imported = -1;
        bool modal = false;
        ModalWait::whenShown<ImageConverterWndCtrl>([&](ImageConverterWndCtrl& converter) {
            modal = converter.isModal();
            // The spy is created before the drop, so an import that finishes quickly is not
            // missed.
            QSignalSpy ended(&converter, &ImageConverterWndCtrl::importDidEnd);
            dropFiles(converter.dragView(), {picture});
            if (ended.wait(60000)) {
                imported = int(converter.imageItems().size());
            }
            converter.close();
        });
        clickTile(hub->toolboxItem(ToolBoxToolImageConverter));
        EXPECT_TRUE(modal);
        EXPECT_EQ(imported, 1);
    }

    // "GIF Maker" opens on its video tab and makes a GIF of the clip's 3 s, shown in the file manager.
    {
        PrivateSessionBus bus;
        ASSERT_TRUE(bus.isRunning()) << qPrintable(bus.error());
        // The private bus has to be the session bus before the maker runs, so that the request to
        // show the finished GIF reaches FakeFileManager and not the desktop of the machine running
        // the test.
        bus.makeSessionBus();
        FakeFileManager fileManager;
        ASSERT_TRUE(fileManager.serveOn(bus));
        const QString gif = folder.filePath(QStringLiteral("clip.gif"));
        // Any value other than 0 will do: if the callback stops before it reads the result, the
        // check after the click fails.
        int result = -99;
        ModalWait::whenShown<VazIzuveWindowCtrl>([&](VazIzuveWindowCtrl& maker) {
            EXPECT_EQ(maker.seleteTabType(), VazIzuveWindowCtrl::VideoTab);
            // Both panels are replaced by callbacks, so no file dialog opens: the first picks the
            // clip, the second names the GIF.
            maker.setOpenPanel([&](QWidget*, const QString&, const QStringList&, bool) { return QStringList{source}; });
            maker.setSavePanel([&](QWidget*, const QString&, const QString&) { return gif; });
            QTest::mouseClick(maker.addButton(), Qt::LeftButton);
            ASSERT_TRUE(maker.createButton()->isEnabled());
            QSignalSpy ended(&maker, &VazIzuveWindowCtrl::generationDidEnd);
            QTest::mouseClick(maker.createButton(), Qt::LeftButton);
            ASSERT_TRUE(ended.wait(120000));
            result = ended.first().first().toInt();
            // The progress window goes away only after the result has been reported, so its
            // detaching is waited for separately before the maker is closed.
            QSignalSpy detached(&maker, &VazIzuveWindowCtrl::progressWindowDidDetach);
            EXPECT_TRUE(detached.wait(5000));
            maker.close();
        });
        clickTile(hub->toolboxItem(ToolBoxToolGifMaker));
        EXPECT_EQ(result, 0);
        // The request travels over the bus and may arrive after the maker has closed, so it is
        // polled for.
        ASSERT_TRUE(TestWait::until([&] { return !fileManager.shown.isEmpty(); }));
        EXPECT_EQ(fileManager.shown.first(), QStringList{QUrl::fromLocalFile(gif).toString(QUrl::FullyEncoded)});
        const QList<GifProbe::Frame> frames = GifProbe::frames(gif);
        // Each frame lasts 0.25 s, so the 3 s clip gives 3 / 0.25 = 12 frames.
        EXPECT_EQ(frames.size(), 12);
        for (const GifProbe::Frame& frame : frames) {
            EXPECT_LE(frame.width, 500);
            EXPECT_NEAR(frame.seconds, 0.25, 1e-6);
        }
    }

    // "Fix Video Metadata" opens the file editor: it searches the catalogue, takes the first result
    // with its artwork, and saves the tags and the cover into an MP4 and an MP3.
    QByteArray coverAddress; // set before the first request
    LoopbackHttpServer catalogue([&](const LoopbackHttpServer::Request& request) {
        // The query is cut off only to recognise the cover; any other path is treated as a search,
        // and its full text is examined below.
        const QByteArray path = request.path.split('?').first();
        if (path == "/cover.png") {
            QImage cover(64, 64, QImage::Format_RGB32);
            cover.fill(QColor(200, 30, 90));
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            cover.save(&buffer, "PNG");
            return LoopbackHttpServer::Response{200, {}, bytes};
        }
        // A search that contains kind=tv gets an episode, any other a song. COVER is a placeholder
        // for the address of the picture, filled in when the answer is sent.
        QByteArray answer = request.path.contains("kind=tv")
                                ? R"([{"title": "Pilot", "tvname": "The Show", "season": "2", "episode": "5",
                                       "mediaType": 10, "releaseDate": "2010-05-12", "banner": "COVER"}])"
                                : R"([{"title": "New Song", "artist": "New Band", "artworkUrl": "COVER"}])";
        return LoopbackHttpServer::Response{200, {}, answer.replace("COVER", coverAddress)};
    });
    ASSERT_NE(catalogue.port(), 0);
    // The address holds the server's port, which is known only once the server exists. The handler
    // captured coverAddress by reference and therefore sees the value set here.
    coverAddress = catalogue.url(QStringLiteral("/cover.png")).toUtf8();
    UserDefaults::standard().setObject(catalogue.url(QStringLiteral("/search")), kMetaDataCatalogueURLKey);
    // The MP4 run searches for a TV episode and the MP3 run for a song, so both answers of the
    // server and both sets of tags are covered. Each run works on a fresh copy titled "Before".
    for (const bool video : {true, false}) {
        SCOPED_TRACE(video ? "mp4" : "mp3");
        const QString file =
            TagFixtures::taggedCopy(folder.path(), video ? QStringLiteral("tagged.mp4") : QStringLiteral("tagged.mp3"),
                                    video, {QStringLiteral("title=Before")});
        ASSERT_FALSE(file.isEmpty());
        bool saved = false;
        ModalWait::whenShown<ModalRunDialog>([&](ModalRunDialog& window) {
            // The editor is reached through the test's own opener; the next checks make sure that
            // it belongs to the dialog that was just shown.
            MetaDataInfoWndCtrl* editor = metaData.editor();
            ASSERT_TRUE(editor);
            EXPECT_EQ(editor->window(), &window);
            EXPECT_EQ(editor->style(), 1u);
            EXPECT_EQ(window.windowTitle(), QStringLiteral("Fix Video Metadata"));
            EXPECT_TRUE(window.geometry().intersects(ctrl.window()->frameGeometry()));
            editor->setOpenPanel([&](QWidget*, const QStringList&) { return file; });
            QTest::mouseClick(editor->chooseFileButton(), Qt::LeftButton);
            // Loading is asynchronous: the name field is compared only after state 3, when it
            // holds the title read from the file.
            ASSERT_TRUE(TestWait::until([&] { return editor->mediaFileStatu() == 3; }, 60000));
            EXPECT_EQ(editor->nameField()->text(), QStringLiteral("Before"));
            // Tag 10 matches the mediaType of the server's episode. The typed name replaces
            // "Before" because the old text is selected first. The audio run keeps the loaded
            // fields, as the server gives the song for any search without kind=tv.
            if (video) {
                ASSERT_TRUE(editor->kindPullDown()->selectItemWithTag(10));
                editor->seasonField()->setText(QStringLiteral("2"));
                editor->episodeField()->setText(QStringLiteral("5"));
                editor->nameField()->selectAll();
                QTest::keyClicks(editor->nameField(), QStringLiteral("The Show"));
            }
            QTest::mouseClick(editor->searchButton(), Qt::LeftButton);
            ASSERT_TRUE(TestWait::until([&] { return !editor->tableDataSource().isEmpty(); }, 30000));
            // The cover is a second request, made to the address found in the search answer, so it
            // can arrive later than the table rows and needs its own wait.
            ASSERT_TRUE(TestWait::until([&] { return !editor->artworkView()->image().isNull(); }, 30000));
            // For an episode the field keeps the name of the show, and the episode title "Pilot"
            // appears only in the saved title tag. For a song the title found replaces "Before".
            EXPECT_EQ(editor->nameField()->text(), video ? QStringLiteral("The Show") : QStringLiteral("New Song"));
            ASSERT_TRUE(editor->actionButton()->isEnabled());
            // Set before the click so that the message box of the save is answered from code;
            // nobody is there to dismiss it.
            ModalWait::whenShown<MGMessageBox>([](MGMessageBox& box) { box.done(1); });
            QTest::mouseClick(editor->actionButton(), Qt::LeftButton);
            // The result is kept in saved and checked after the dialog has closed; a save that
            // does not reach state 6 in time leaves it false.
            saved = TestWait::until([&] { return editor->mediaFileStatu() == 6; }, 60000);
            window.close();
        });
        clickTile(hub->toolboxItem(ToolBoxToolFixMetadata));
        EXPECT_TRUE(saved);
        // The editor can still be reached through the opener after its dialog has closed, and
        // closing marks it as canceled even though the save was completed.
        EXPECT_TRUE(metaData.editor()->isCanceled());
        // The tags are read back from the file itself, so this checks what was written and not
        // what the editor displays.
        const QVariantMap tags = TagFixtures::probedTags(file);
        if (video) {
            EXPECT_EQ(tags.value(QStringLiteral("title")).toString(), QStringLiteral("Pilot"));
            EXPECT_EQ(tags.value(QStringLiteral("show")).toString(), QStringLiteral("The Show"));
            EXPECT_EQ(tags.value(QStringLiteral("season_number")).toString(), QStringLiteral("2"));
            EXPECT_EQ(tags.value(QStringLiteral("episode_sort")).toString(), QStringLiteral("5"));
        } else {
            EXPECT_EQ(tags.value(QStringLiteral("title")).toString(), QStringLiteral("New Song"));
            EXPECT_EQ(tags.value(QStringLiteral("artist")).toString(), QStringLiteral("New Band"));
        }
        EXPECT_EQ(TagFixtures::attachedPictures(file), 1);
    }
    // The address points to a server that lives only as long as this test, so it must not stay in
    // the shared settings.
    UserDefaults::standard().removeObject(kMetaDataCatalogueURLKey);

    // "VR Converter" opens the converter, which converts the chosen file.
    int windows = 0;
    // This only sets up the waiter; the window is opened by the clickTile() call that follows each
    // use.
    const auto convertOnce = [&](bool convert) {
        // convert is copied because the callback runs after convertOnce() has returned and its
        // parameter is gone. The other captures refer to locals of the test, which live long
        // enough.
        ModalWait::whenShown<NSWindowEx>([&, convert](NSWindowEx& window) {
            ++windows;
            EXPECT_EQ(window.windowTitle(), QStringLiteral("VR Converter"));
            auto* page = qobject_cast<VRConvertionViewCtrl*>(window.viewController());
            ASSERT_TRUE(page);
            if (convert) {
                page->setOpenPanel([&](QWidget*) { return source; });
                QTest::mouseClick(page->chooseFileButton(), Qt::LeftButton);
                QTest::mouseClick(page->modeButton(3), Qt::LeftButton);
                QTest::mouseClick(page->convertButton(), Qt::LeftButton);
                // 5 and above are the final states, so a cancelled or failed conversion ends the
                // wait at once instead of using up the three minutes. The next line then insists
                // on 7, success.
                EXPECT_TRUE(TestWait::until([&] { return page->statu() >= 5; }, 180000));
                EXPECT_EQ(page->statu(), 7u);
            }
            window.close();
        });
    };
    convertOnce(true);
    clickTile(hub->toolboxItem(ToolBoxToolVRConverter));
    VRConverter* firstHost = vrConverter.host();
    ASSERT_TRUE(firstHost);
    // The name comes from the source and the remembered output folder: clip.mp4 becomes
    // clip_VR.mp4 in the folder stored at the start of the test.
    EXPECT_TRUE(QFileInfo(folder.filePath(QStringLiteral("clip_VR.mp4"))).isFile());
    // Again: the same host, a new window.
    convertOnce(false);
    clickTile(hub->toolboxItem(ToolBoxToolVRConverter));
    EXPECT_EQ(vrConverter.host(), firstHost);
    // The callback counts each window it is given, so 2 shows that both clicks opened one, while
    // the comparison above shows that the host was reused.
    EXPECT_EQ(windows, 2);
    // ctrl is a local and its window goes with it, so the global pointer to that window is cleared
    // first.
    ApplicationAppMainWindow::setDelegateMainWindow(nullptr);
}
