// The clip player over a still frame, playing, and its seek slider on its own; the clip browser
// with two days of clips, and the same browser while a clip plays in it.

#include "CamcorderPage.h"

#include "DataModule/CameraDevice/cameraMediaItem.h"
#include "Foundation/CocoaControl/View/ICameraDeviceSource.h"
#include "GalleryDrawing.h"
#include "MainModule/LoadCamDevice/MTMediaBrowserItemView.h"
#include "MainModule/LoadCamDevice/MTMediaBrowserView.h"
#include "MainModule/LoadCamDevice/MTMediaBrowserViewController.h"
#include "MainModule/LoadCamDevice/MTPlaySliderBar.h"
#include "MainModule/LoadCamDevice/MTPlayerEngine.h"
#include "MainModule/LoadCamDevice/MTPlayerView.h"
#include "MainModule/LoadCamDevice/MTPlayerViewController.h"
#include "MainModule/LoadCamDevice/MTVideoBrowserWindowController.h"
#include "Questrel/IM_MediaItem.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QToolButton>

namespace {

// A player that shows one painted frame and stands at a fixed time.
class StillEngine : public MTPlayerEngine {
public:
    // Must run before playerView gives a widget. The frame is a child of view, so Qt deletes it
    // together with view and the engine does not delete it.
    void createPlayerRect(const QRectF& rect, QWidget* view) override
    {
        m_frame = new Frame(view);
        m_frame->setGeometry(rect.toRect());
    }
    QWidget* playerView() const override { return m_frame; }
    // Only keeps the pointer. This engine sends no events itself, so the render functions fetch
    // the listener and report the start of playback through it.
    void setListener(Listener* listener) override { m_listener = listener; }
    void setSilentMode(bool) override {}
    void setTrimsPlayMode(bool) override {}
    void setDecodeVideo(bool, bool) override {}
    std::shared_ptr<IM_MediaItem> mediaItem() const override { return m_item; }
    void setMediaItem(std::shared_ptr<IM_MediaItem> item) override { m_item = std::move(item); }
    bool isPlay() const override { return m_playing; }
    bool isPause() const override { return false; }
    bool isStop() const override { return !m_playing; }
    // The assignment is also the result, so starting succeeds at once. isPlay and isStop both read
    // this flag and are opposites, while a pause leaves it alone.
    bool play() override { return m_playing = true; }
    void pause() override {}
    void resume() override {}
    void stop() override { m_playing = false; }
    void setSeeking(bool) override {}
    void seekVirtualPlayTime(double) override {}
    void seekRealPlayTime(double) override {}
    // A fixed 12 seconds, which the captions give as 00:00:12, keeps the picture the same on each
    // run.
    double realProgressTime() const override { return 12; }
    Listener* listener() const { return m_listener; }

private:
    class Frame : public QWidget {
    public:
        using QWidget::QWidget;

    protected:
        void paintEvent(QPaintEvent*) override
        {
            QPainter painter(this);
            QLinearGradient sky(0, 0, 0, height());
            // The stops at 0.6 and 0.61 lie so close together that the gradient turns into a sharp
            // horizon between sky and ground.
            sky.setColorAt(0, QColor(70, 130, 200));
            sky.setColorAt(0.6, QColor(180, 210, 235));
            sky.setColorAt(0.61, QColor(70, 120, 60));
            sky.setColorAt(1, QColor(40, 80, 35));
            painter.fillRect(rect(), sky);
            painter.setBrush(QColor(250, 220, 90));
            painter.setPen(Qt::NoPen);
            painter.drawEllipse(QPointF(width() * 0.75, height() * 0.22), 30, 30);
        }
    };
    // A QPointer turns null when the parent widget deletes the frame, so playerView does not
    // return a dangling pointer.
    QPointer<QWidget> m_frame;
    Listener* m_listener = nullptr;
    std::shared_ptr<IM_MediaItem> m_item;
    bool m_playing = false;
};

// A camcorder with its clips, as the camera manager lists them.
class GalleryCameras : public ICameraDeviceSource {
public:
    QList<std::shared_ptr<cameraMediaItem>> cameras;
    int32_t cameraMediaItemCount() const override { return static_cast<int32_t>(cameras.size()); }
    std::shared_ptr<cameraMediaItem> cameraMediaItemAtIndex(int32_t index) const override
    {
        // value gives a null pointer for an index out of range, where at would assert.
        return cameras.value(index);
    }
    void addDelegate(CameraDeviceManagerDelegate*) override {}
    void deleteDelegate(CameraDeviceManagerDelegate*) override {}
    void showCameraInfoForID(const QString&) override {}
};

// Files the clips under the day their made-up path starts with.
class GalleryBrowser : public MTVideoBrowserWindowController {
public:
    using MTVideoBrowserWindowController::MTVideoBrowserWindowController;
    QString getFileCreateStr(const IM_MediaItem& clip) const override
    {
        // Takes the part before the first slash, so 2026-06-01/00003.MTS is filed under
        // 2026-06-01. This relies on the paths that galleryCamera builds.
        return clip.mediaPath().section(QLatin1Char('/'), 0, 0);
    }
};

// A 240 × 135 thumbnail of a made-up scene, its colours turning with `index`.
QImage sceneThumbnail(int index)
{
    QImage image(240, 135, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The remainder keeps the hue within the 0 to 359 that fromHsv accepts. Index 5 gives 200 +
    // 185 = 385, which becomes 25.
    const int hue = (200 + index * 37) % 360;
    QLinearGradient sky(0, 0, 0, 135);
    sky.setColorAt(0, QColor::fromHsv(hue, 140, 210));
    sky.setColorAt(0.62, QColor::fromHsv(hue, 60, 240));
    // The ground takes the hue a third of the colour circle further on, and starts just below the
    // last sky stop for a sharp horizon.
    sky.setColorAt(0.63, QColor::fromHsv((hue + 120) % 360, 150, 130));
    sky.setColorAt(1, QColor::fromHsv((hue + 120) % 360, 170, 80));
    painter.fillRect(image.rect(), sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(250, 225, 110));
    // The remainder keeps the centre between x = 40 and 199, inside the image. Index 6 gives 174 %
    // 160 = 14, so x = 54.
    painter.drawEllipse(QPointF(40 + (index * 29) % 160, 30), 14, 14);
    painter.setBrush(QColor(30, 40, 30, 160));
    // Moves the other way as the index grows, between x = 150 and 61, so neighbouring thumbnails
    // differ in more than colour.
    painter.drawEllipse(QPointF(150 - (index * 17) % 90, 100), 46, 12);
    return image;
}

// Builds a camera whose clips have the path day/number.MTS, the form GalleryBrowser reads the day
// from. The days are added in the order given.
std::shared_ptr<cameraMediaItem> galleryCamera(const QString& vendor, const QString& product,
                                               const QList<QPair<QString, int>>& days)
{
    auto camera = std::make_shared<cameraMediaItem>();
    camera->setVendorName(vendor);
    camera->setProductName(product);
    camera->setSerialNumberID(QStringLiteral("/media/") + product);
    QList<std::shared_ptr<IM_MediaItem>> clips;
    // Runs on across the days, so file names stay unique within a camera: days of 5 and 3 clips
    // give 00000 to 00004 and 00005 to 00007.
    int number = 0;
    for (const auto& [day, count] : days) {
        for (int i = 0; i < count; ++i, ++number) {
            // Pads the number with zeros to five digits, so 6 becomes 00006.MTS.
            const QString name = QStringLiteral("%1.MTS").arg(number, 5, 10, QLatin1Char('0'));
            auto clip = std::make_shared<IM_MediaItem>(day + QLatin1Char('/') + name);
            clip->setDstTitle(QStringLiteral("%1").arg(number, 5, 10, QLatin1Char('0')));
            clip->setHasVideo(true);
            clip->setLength(75);
            // One clip still waits for its thumbnail.
            if (number != 6) {
                clip->setImage(sceneThumbnail(number));
            }
            clips << clip;
        }
    }
    camera->setLoadedClips(clips);
    return camera;
}

} // namespace

bool renderClipBrowserPage(const QString& output)
{
    // Declared before browser, which is built from it, so that it is destroyed after it.
    GalleryCameras cameras;
    cameras.cameras = {galleryCamera(QString(), QStringLiteral("AVCHD"), {{QStringLiteral("2026-05-30"), 2}}),
                       galleryCamera(QStringLiteral("Corvane"), QStringLiteral("HDR-40"),
                                     {{QStringLiteral("2026-06-01"), 5}, {QStringLiteral("2026-06-02"), 3}})};
    // Stays null until the browser calls the factory below. The lambda captures it by reference,
    // so it too has to outlive browser.
    StillEngine* engine = nullptr;
    GalleryBrowser browser(cameras, [&engine] {
        auto still = std::make_unique<StillEngine>();
        // Keeps a plain pointer before ownership passes to the caller, because the listener has to
        // be reached later. The pointer is valid only while the browser keeps the engine.
        engine = still.get();
        return still;
    });
    QDialog* window = browser.window();
    MTMediaBrowserView* grid = browser.mediaBrowserViewController()->mediaBrowserView();
    // One box cleared, and the pointer over another thumbnail.
    if (auto* cell = qobject_cast<MTMediaBrowserItemView*>(grid->viewAtIndexPath({1, 2}))) {
        cell->checkBox()->click();
    }
    if (auto* cell = qobject_cast<MTMediaBrowserItemView*>(grid->viewAtIndexPath({0, 0}))) {
        // Shows the button directly in place of a real hover, so the picture does not depend on
        // the pointer.
        cell->playButton()->show();
    }
    // Taken before playback starts, because the same window then changes to the player.
    const QImage browsing = galleryShot(window);

    // The last camera is the one with eight clips, and its index 3 is clip 00003, as the caption
    // says.
    browser.playMediaItem(cameras.cameras.last()->videoItemAtIndex(3));
    // Reports the start by hand, since the still engine does not. The check covers a browser that
    // has not asked for an engine or set a listener.
    if (engine && engine->listener()) {
        engine->listener()->playerDidStartPlay();
    }
    QApplication::processEvents();
    const QImage playing = window->grab().toImage();
    window->hide();
    return galleryRow({{QStringLiteral("Clip browser: two days of Corvane HDR-40, one box cleared, pointer on 00005, "
                                       "00006 without thumbnail"),
                        browsing},
                       {QStringLiteral("The same window playing 00003 at 00:00:12 of 00:01:15"), playing}})
        .save(output);
}

bool renderCamcorderPage(const QString& output)
{
    QImage page(1200, 560, QImage::Format_ARGB32_Premultiplied);
    page.fill(QColor(0x22, 0x22, 0x24));
    QPainter painter(&page);

    auto* engine = new StillEngine;
    // The controller takes ownership of the engine. The plain pointer is kept to reach the
    // listener and must not be deleted here.
    MTPlayerViewController controller{std::unique_ptr<MTPlayerEngine>(engine)};
    auto clip = std::make_shared<IM_MediaItem>(QStringLiteral("/media/CAM/PRIVATE/AVCHD/BDMV/STREAM/00001.MTS"));
    clip->setHasVideo(true);
    // 75 seconds is the 00:01:15 in the caption.
    clip->setLength(75);
    controller.playMediaItem(clip);
    // Comes after playMediaItem, and tells the controller that playback has begun, which the still
    // engine would not do.
    engine->listener()->playerDidStartPlay();
    controller.view()->show();
    // Lets the shown view handle its pending events before it is grabbed.
    QApplication::processEvents();
    galleryCaption(painter, {20, 24}, QStringLiteral("Clip player, playing at 00:00:12 of 00:01:15"));
    painter.drawImage(QPoint(20, 34), controller.view()->grab().toImage());

    MTPlaySliderBar slider;
    slider.resize(400, 30);
    slider.setValue(50);
    galleryCaption(painter, {760, 24}, QStringLiteral("Seek slider at 50 of 100, no images"));
    painter.drawImage(QPoint(760, 34), paintedPicture(slider));
    // Ends painting before the page is saved.
    painter.end();
    return page.save(output);
}
