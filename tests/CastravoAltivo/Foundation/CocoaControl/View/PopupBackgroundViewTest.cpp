/*
 * Keeps a popup view's camera chooser in step with a camera source and checks where picture and
 * chooser are placed. The fake source plays the import: the view registers with it as a delegate,
 * add and removeLast change the camera list and then notify the delegates, and the tests read the
 * chooser's menu and visibility back. Requests to show a camera end up in the fake's shown list.
 * In both tests the source is declared before the view, so it is still there when the view takes
 * itself off.
 */
#include "Foundation/CocoaControl/View/PopupBackgroundView.h"
#include "Foundation/CocoaControl/View/ICameraDeviceSource.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct FakeCameras : ICameraDeviceSource {
    QList<std::shared_ptr<cameraMediaItem>> cameras;
    // Raw pointers that the fake does not own: a delegate has to leave through deleteDelegate
    // before it dies, or the next add calls through a dangling pointer.
    QList<CameraDeviceManagerDelegate*> listeners;
    QStringList shown;

    int32_t cameraMediaItemCount() const override { return int32_t(cameras.size()); }
    std::shared_ptr<cameraMediaItem> cameraMediaItemAtIndex(int32_t index) const override
    {
        // Any index outside the list answers null, where QList::at demands a valid one: with two
        // cameras, -1 and 2 both give nullptr.
        return index >= 0 && index < cameras.size() ? cameras.at(index) : nullptr;
    }
    void addDelegate(CameraDeviceManagerDelegate* delegate) override
    {
        // A delegate that registers twice is held once, so each camera change notifies it once.
        if (!listeners.contains(delegate)) {
            listeners.append(delegate);
        }
    }
    void deleteDelegate(CameraDeviceManagerDelegate* delegate) override { listeners.removeAll(delegate); }
    void showCameraInfoForID(const QString& serial) override { shown.append(serial); }

    void add(const QString& vendor, const QString& product, const QString& serial)
    {
        auto camera = std::make_shared<cameraMediaItem>();
        camera->setVendorName(vendor);
        camera->setProductName(product);
        camera->setSerialNumberID(serial);
        // Listed before the notification, so a delegate that asks for the count while being
        // notified already sees the new camera.
        cameras.append(camera);
        for (auto* listener : listeners) {
            listener->notifyMediaVideoAddItem(camera);
        }
    }
    void removeLast()
    {
        // Needs a non-empty list. The local shared pointer keeps the camera alive through the
        // notifications, although the list has already let it go.
        const auto camera = cameras.takeLast();
        for (auto* listener : listeners) {
            listener->notifyMediaVideoDeleteItem(camera);
        }
    }
};

} // namespace

TEST(PopupBackgroundView, ChooserFollowsTheCameraSource)
{
    FakeCameras source;
    auto view = std::make_unique<PopupBackgroundView>(&source);
    view->resize(400, 300);
    view->addImagePopupButton(QString()); // an empty name registers nothing
    EXPECT_TRUE(source.listeners.isEmpty());

    view->addImagePopupButton(QStringLiteral("Big_PopUpLeft"));
    EXPECT_EQ(source.listeners.size(), 1);
    EXPECT_TRUE(view->chooser()->isHidden()); // no camera yet
    EXPECT_EQ(view->chooser()->menu()->numberOfItems(), 0);

    source.add(QString(), QStringLiteral("HDR-CX405"), QStringLiteral("S1"));
    source.add(QStringLiteral("Canon"), QStringLiteral("LEGRIA"), QStringLiteral("S2"));
    EXPECT_FALSE(view->chooser()->isHidden());
    CMMenu* menu = view->chooser()->menu();
    // Fatal, because the next checks dereference items 0 and 1.
    ASSERT_EQ(menu->numberOfItems(), 2);
    EXPECT_EQ(menu->itemAtIndex(0)->title(), QStringLiteral("HDR-CX405"));
    EXPECT_EQ(menu->itemAtIndex(1)->title(), QStringLiteral("Canon LEGRIA"));

    // Choosing a camera in the menu and clicking the main area both ask the import to show it.
    menu->performActionForItem(menu->itemAtIndex(1));
    EXPECT_EQ(source.shown, QStringList{QStringLiteral("S2")});
    view->clickPopupButton(view->chooser());
    EXPECT_EQ(source.shown, (QStringList{QStringLiteral("S2"), QStringLiteral("S2")}));
    // An item without a serial number does nothing.
    auto bare = CMMenuItem::menuItemWithTitle(QStringLiteral("bare"));
    view->menuItemAction(bare.get());
    EXPECT_EQ(source.shown.size(), 2);

    // The last camera goes: hidden, the old items stay until the next rebuild with cameras.
    source.removeLast();
    // This menu pointer dates from before the removals, so a rebuild has to refill the same menu
    // object rather than swap in another.
    EXPECT_EQ(menu->numberOfItems(), 1);
    source.removeLast();
    EXPECT_TRUE(view->chooser()->isHidden());
    EXPECT_EQ(menu->itemAtIndex(0)->title(), QStringLiteral("HDR-CX405"));

    // Destroying the view must empty the listener list while the source still lives.
    view.reset();
    EXPECT_TRUE(source.listeners.isEmpty());
}

TEST(PopupBackgroundView, PictureCentredWithTheChooserAboveItsBottom)
{
    FakeCameras source;
    source.add(QString(), QStringLiteral("Cam"), QStringLiteral("S"));
    PopupBackgroundView view(&source);
    view.resize(400, 300);
    view.setInSertImage(QImage(100, 60, QImage::Format_ARGB32));
    view.addImagePopupButton(QStringLiteral("Big_PopUpLeft"));
    // Centred in 400 by 300: (400 - 100) / 2 = 150 and (300 - 60) / 2 = 120, so the picture spans
    // y 120 to 180.
    EXPECT_EQ(view.imageView()->geometry(), QRect(150, 120, 100, 60));
    // 25 points above the picture's bottom edge (y 180 from the top).
    EXPECT_EQ(view.chooser()->geometry().bottom() + 1, 180 - 25);
    EXPECT_EQ(PopupBackgroundView::titleForCamera(*source.cameras.at(0)), QStringLiteral("Cam"));
}
