// The edit window reached from the Convert page as the application makes it: the row's crop and
// effect buttons open the real window on their tab.
#include "ConverterTestSupport.h"
#include "DataModule/Converter/Controller/MediaItemViewCtr.h"
#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/CocoaControl/ToolBar/QVToolBar.h"
#include "Foundation/CocoaControl/ToolBar/QVToolBarItem.h"
#include "Foundation/CocoaControl/Window/ModalRunDialog.h"
#include "MainModule/Convert/ConvertViewCtrl.h"
#include "MainModule/Convert/Convertering/ConvertingViewCtrl.h"
#include "support/LumivarFixtures.h"
#include "support/ModalWait.h"
#include "support/TestHome.h"
#include "support/TestWait.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

using namespace ConverterTestSupport;

namespace {

void click(QWidget* widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

} // namespace

TEST(EditRoad, TheRowsCropAndEffectButtonsOpenTheEditWindowOnTheirTab)
{
    formats();
    ConvertViewCtrl page;
    page.view()->resize(1000, 650);
    page.view()->show();
    page.convertingViewCtrl()->setLoaderWindow(page.view());
    const QString clip = LumivarFixtures::indexedClip(4.0);
    ASSERT_FALSE(clip.isEmpty());
    QDir().mkpath(TestHome::path() + QStringLiteral("/clips"));
    const QString source = TestHome::path() + QStringLiteral("/clips/editroad.mp4");
    QFile::remove(source);
    ASSERT_TRUE(QFile::copy(clip, source));
    page.addFilesFromOtherModel({source});
    page.startShowView();
    ConvertingViewCtrl* list = page.convertingViewCtrl();
    ASSERT_TRUE(TestWait::until([&] { return list->rows().size() == 1; }, 60000));

    for (const auto& [button, tab] : {std::pair{"crop", QStringLiteral("Crop")}, std::pair{"effect", QStringLiteral("Effect")}}) {
        SCOPED_TRACE(button);
        QString selected;
        bool saved = false;
        ModalWait::whenShown<ModalRunDialog>(
            [&](ModalRunDialog& window) {
                auto* bar = window.findChild<QVToolBar*>();
                ASSERT_TRUE(bar && bar->selectedItem());
                selected = bar->selectedItem()->label();
                auto* save = window.findChild<MGHoverButton*>(QStringLiteral("Save"));
                ASSERT_TRUE(save);
                // Save takes effect once the preview is ready.
                ASSERT_TRUE(TestWait::until(
                    [&] {
                        click(save);
                        return !window.isVisible();
                    },
                    20000));
                saved = true;
            },
            20000);
        click(list->rows().first()->button(QString::fromLatin1(button)));
        EXPECT_TRUE(saved);
        EXPECT_EQ(selected, tab);
        EXPECT_FALSE(list->rows().first()->hasEdited()) << "nothing was changed";
    }
}
