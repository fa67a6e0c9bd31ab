/*
 * Drives the image converter's windows through a fixed scenario and saves the grabs as one page.
 * Generated gradient pictures are written to a temporary folder, loaded as items and added to the
 * main window, whose grid is then put into several states by hand. The same items feed the windows
 * that follow, so changes carry over: the first goes to the quality, attribute and editor windows,
 * the third to the preview. Windows that load their picture in the background are grabbed only
 * after they report it or a time limit passes. Each window is hidden before the next one opens.
 */
#include "ImageConverterPage.h"

#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "GalleryDrawing.h"
#include "MainModule/ToolBox/ImageConverter/CropView.h"
#include "MainModule/ToolBox/ImageConverter/ICCollectionView.h"
#include "MainModule/ToolBox/ImageConverter/ICCollectionViewItem.h"
#include "MainModule/ToolBox/ImageConverter/IM_ImageItemCtrl.h"
#include "MainModule/ToolBox/ImageConverter/ImageAttributeWndCtrl.h"
#include "MainModule/ToolBox/ImageConverter/ImageConverterManager.h"
#include "MainModule/ToolBox/ImageConverter/ImageConverterWndCtrl.h"
#include "MainModule/ToolBox/ImageConverter/ImagePreviewWndCtrl.h"
#include "MainModule/ToolBox/ImageConverter/PhotoEditWindowCtl.h"
#include "MainModule/ToolBox/ImageConverter/QualitySettingWndCtrl.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDeadlineTimer>
#include <QEnterEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QSlider>
#include <QTemporaryDir>
#include <QThread>

namespace {

// Paints a diagonal gradient from `a` to `b` with a white ellipse over the middle half, then saves
// it in the format that the name's suffix selects. For 1600 by 1200 the ellipse fills 800 by 600
// from (400, 300) and its line is 26 px wide. The returned path doesn't tell whether the save
// worked.
QString photo(const QString& folder, const QString& name, const QSize& size, const QColor& a, const QColor& b)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, a);
    gradient.setColorAt(1, b);
    painter.fillRect(image.rect(), gradient);
    painter.setPen(QPen(Qt::white, size.width() / 60));
    painter.drawEllipse(QRect(size.width() / 4, size.height() / 4, size.width() / 2, size.height() / 2));
    // The painter must let go of the image before it is saved.
    painter.end();
    const QString path = folder + "/" + name;
    image.save(path);
    return path;
}

} // namespace

bool renderImageConverterPage(const QString& output)
{
    QTemporaryDir folder;
    QCursor::setPos(0, 0);
    // Declared before the window, which is given its address, so the manager is still there when
    // the window is destroyed.
    ImageConverterManager manager;
    ImageConverterWndCtrl window(nullptr, &manager);
    // Replaces the reveal action with one that does nothing, so no folder opens while the page is
    // rendered.
    window.setReveal([](const QString&) {});
    window.show();
    galleryRunEvents(200);
    const QImage empty = galleryShot(&window);

    QList<std::shared_ptr<IM_ImageItemCtrl>> items;
    const QList<std::tuple<QString, QSize, QColor, QColor>> sources = {
        {"Beach.jpg", {1600, 1200}, QColor(30, 120, 200), QColor(240, 210, 120)},
        {"Forest.png", {1200, 1600}, QColor(20, 90, 40), QColor(160, 200, 90)},
        {"Sunset.bmp", {1920, 1080}, QColor(220, 80, 40), QColor(60, 20, 90)},
        {"City.tiff", {1000, 1000}, QColor(60, 60, 70), QColor(200, 200, 210)},
        {"Snow.jpg", {1280, 720}, QColor(230, 240, 250), QColor(120, 150, 190)},
    };
    for (const auto& [name, size, a, b] : sources) {
        auto item = std::make_shared<IM_ImageItem>(photo(folder.path(), name, size, a, b));
        // The picture is loaded before the item is wrapped and handed to the window, so the grid
        // starts with loaded items.
        item->load();
        items << IM_ImageItemCtrl::imageItemCtrl(item);
    }
    window.addImageItems(items);
    galleryRunEvents(200);
    const QImage grid = galleryShot(&window);

    // States: converted, failed, cancelled, busy, one unchecked, one selected and hovered.
    items[0]->setStatus(ImageItemStatusConverted);
    items[1]->setStatus(ImageItemStatusFailed);
    items[2]->setStatus(ImageItemStatusCancelled);
    items[3]->setStatus(ImageItemStatusConverting);
    items[4]->setChecked(false);
    window.collectionView()->setSelectionIndexes({1});
    // Brings the grid up to date with the statuses and the check mark set directly on the items
    // above.
    window.reload();
    // The real pointer is parked in the corner, so the hover is made by sending an enter event
    // straight to the third item. It comes after the reload so that it reaches the item then in
    // the grid.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(window.collectionView()->itemAtIndex(2), &enter);
    galleryRunEvents(200);
    const QImage states = galleryShot(&window);
    window.hide();

    QualitySettingWndCtrl quality;
    quality.setMetadata(items[0]->convertOpts());
    // The size of Beach.jpg, the first item, whose convert options this dialog shows.
    quality.setSrcPixelWidth(1600);
    quality.setSrcPixelHeight(1200);
    quality.setKeepOriginalSize(true);
    quality.show();
    galleryRunEvents(100);
    const QImage qualityShot = galleryShot(&quality);
    quality.hide();

    ImageAttributeWndCtrl attribute;
    attribute.setImageItem(items[0]->imageItem());
    attribute.show();
    galleryRunEvents(100);
    const QImage attributeShot = galleryShot(&attribute);
    attribute.hide();

    ImagePreviewWndCtrl preview;
    bool loaded = false;
    // Connected before the item is set, so that the signal isn't missed if the load ends early.
    QObject::connect(&preview, &ImagePreviewWndCtrl::previewDidLoad, [&] { loaded = true; });
    items[2]->setBrightness(0.2);
    preview.setImageItemCtrl(items[2]);
    preview.show();
    galleryRunEvents(10000, [&] { return loaded; });
    const QImage previewShot = galleryShot(&preview);
    preview.hide();

    // The rectangle runs from (300, 200) to (1200, 900) and so lies within the first picture's
    // 1600 by 1200.
    items[0]->setCropRect(QRectF(300, 200, 900, 700));
    items[0]->setBrightness(0);
    PhotoEditWindowCtl editor;
    editor.setImageItemCtrl(items[0]);
    editor.setSupportCropApplyToAll(true);
    editor.setSupportEffectApplyToAll(true);
    editor.show();
    // The editor is asked for its state instead of a signal; the extra 100 ms afterwards give the
    // loaded picture time to be painted.
    galleryRunEvents(10000, [&] { return editor.isLoaded(); });
    galleryRunEvents(100);
    const QImage cropPane = galleryShot(&editor);
    editor.effectButton()->click();
    // The slider counts in thousandths: 250 is the +0.25 of the caption. It is moved after the
    // switch to the effect pane, so the crop pane above was grabbed with brightness 0.
    editor.brightnessSlider()->setValue(250);
    galleryRunEvents(100);
    const QImage effectPane = galleryShot(&editor);
    editor.hide();

    const QImage top = galleryRow({{QStringLiteral("Image Converter (as the hub opens it)"), empty},
                                   {QStringLiteral("Five pictures added"), grid}});
    const QImage middle =
        galleryRow({{QStringLiteral("Done, failed, cancelled, busy, unchecked; one selected, one hovered"), states},
                    {QStringLiteral("Quality Setting"), qualityShot}});
    const QImage bottom = galleryRow(
        {{QStringLiteral("Attribute"), attributeShot}, {QStringLiteral("Preview (brightness +0.2)"), previewShot}});
    const QImage editorRow = galleryRow({{QStringLiteral("Image Editor, crop pane with a crop rectangle"), cropPane},
                                         {QStringLiteral("Image Editor, effect pane (brightness +0.25)"), effectPane}});
    // The four rows differ in width; the stack takes the widest.
    return galleryStack({top, middle, bottom, editorRow}).save(output);
}
