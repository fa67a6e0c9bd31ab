// The Toolbox tab of the main window, with the toolbox page and its openers as the application
// registers them.
#include "MainModule/AppEntry/MainWindowCtrl.h"

#include "ConverterTestSupport.h"
#include "VRTestSupport.h"

#include "DataModule/Converter/Controller/VRSetting/VRIMageRadioButton.h"
#include "Foundation/CocoaAdditions/ApplicationAppMainWindow.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/ToolBar/QVToolBar.h"
#include "Foundation/CocoaControl/ToolBar/QVToolBarItem.h"
#include "Foundation/CocoaControl/Window/CustomTitleBarWindow.h"
#include "Foundation/ThemeKit/ThemeManager.h"
#include "Foundation/UIManager/UIManager.h"
#include "MainModule/ToolBox/Hub/ToolBoxOpeners.h"
#include "MainModule/ToolBox/Hub/ToolBoxViewCtrl.h"
#include "MainModule/ToolBox/NSWindowEx.h"
#include "MainModule/ToolBox/ToolBoxConstants.h"
#include "MainModule/ToolBox/ToolBoxItemView.h"
#include "MainModule/ToolBox/VRConverter/VRConverter.h"
#include "MainModule/ToolBox/VRConverter/VRConvertionViewCtrl.h"
#include "MainModule/ToolBox/VideoCompress/VCompressToolWndCtrl.h"
#include "Platform/UserDefaults.h"

#include "support/ModalWait.h"
#include "support/TestWait.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The registry's toolbox entry as main.cpp fills it.
MainPageRegistry toolboxRegistry(ToolBoxOpeners::VRConverterOpener vrConverter, ToolBoxViewCtrl** made)
{
    ToolBoxViewCtrl::ToolOpeners toolOpeners;
    toolOpeners[ToolBoxToolVideoCompress] = ToolBoxOpeners::videoCompressor();
    toolOpeners[ToolBoxToolVRConverter] = vrConverter;
    MainPageRegistry pages;
    pages.toolbox = [toolOpeners, made] {
        auto page = std::make_unique<ToolBoxViewCtrl>(toolOpeners, [] { return false; });
        *made = page.get();
        return page;
    };
    return pages;
}

void clickTile(ToolBoxItemView* tile)
{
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
    ToolBoxViewCtrl* hub = nullptr;
    MainWindowCtrl ctrl(toolboxRegistry(vrConverter, &hub), [] { return true; });
    ASSERT_TRUE(hub); // made hidden at set-up
    ApplicationAppMainWindow::setDelegateMainWindow(ctrl.window());
    ctrl.window()->show();
    QApplication::processEvents();
    ctrl.toolBar()->repaint();
    QApplication::processEvents();

    // Convert, Download, Toolbox.
    ASSERT_EQ(ctrl.toolBar()->allBarItem().size(), 3);
    const QRect tab = ctrl.toolBarItemFrame(MainWindowCtrl::TagToolbox);
    ASSERT_FALSE(tab.isEmpty());
    QTest::mouseClick(ctrl.toolBar(), Qt::LeftButton, {}, QPoint(tab.center().x(), ctrl.toolBar()->height() / 2));
    QApplication::processEvents();
    ASSERT_EQ(ctrl.currentPageView(), hub->view());
    for (uint64_t tool = 0; tool < 10; ++tool) {
        const bool shown = tool <= 1 || (tool >= 3 && tool <= 5);
        EXPECT_EQ(hub->toolboxItem(tool)->isVisibleTo(ctrl.window()), shown) << tool;
    }

    // "Compress Video" runs the compressor modally.
    bool compressorModal = false;
    ModalWait::whenShown<VCompressToolWndCtrl>([&](VCompressToolWndCtrl& tool) {
        compressorModal = tool.isModal();
        tool.close();
    });
    clickTile(hub->toolboxItem(ToolBoxToolVideoCompress));
    EXPECT_TRUE(compressorModal);

    // "VR Converter" opens the converter, which converts the chosen file.
    int windows = 0;
    const auto convertOnce = [&](bool convert) {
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
    EXPECT_TRUE(QFileInfo(folder.filePath(QStringLiteral("clip_VR.mp4"))).isFile());
    // Again: the same host, a new window.
    convertOnce(false);
    clickTile(hub->toolboxItem(ToolBoxToolVRConverter));
    EXPECT_EQ(vrConverter.host(), firstHost);
    EXPECT_EQ(windows, 2);
    ApplicationAppMainWindow::setDelegateMainWindow(nullptr);
}
