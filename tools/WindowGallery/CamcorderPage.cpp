// The clip player over a still frame, playing, and its seek slider on its own.

#include "CamcorderPage.h"

#include "GalleryDrawing.h"
#include "MainModule/LoadCamDevice/MTPlaySliderBar.h"
#include "MainModule/LoadCamDevice/MTPlayerEngine.h"
#include "MainModule/LoadCamDevice/MTPlayerView.h"
#include "MainModule/LoadCamDevice/MTPlayerViewController.h"
#include "Questrel/IM_MediaItem.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>

namespace {

// A player that shows one painted frame and stands at a fixed time.
class StillEngine : public MTPlayerEngine {
public:
    void createPlayerRect(const QRectF& rect, QWidget* view) override
    {
        m_frame = new Frame(view);
        m_frame->setGeometry(rect.toRect());
    }
    QWidget* playerView() const override { return m_frame; }
    void setListener(Listener* listener) override { m_listener = listener; }
    void setSilentMode(bool) override {}
    void setTrimsPlayMode(bool) override {}
    void setDecodeVideo(bool, bool) override {}
    std::shared_ptr<IM_MediaItem> mediaItem() const override { return m_item; }
    void setMediaItem(std::shared_ptr<IM_MediaItem> item) override { m_item = std::move(item); }
    bool isPlay() const override { return m_playing; }
    bool isPause() const override { return false; }
    bool isStop() const override { return !m_playing; }
    bool play() override { return m_playing = true; }
    void pause() override {}
    void resume() override {}
    void stop() override { m_playing = false; }
    void setSeeking(bool) override {}
    void seekVirtualPlayTime(double) override {}
    void seekRealPlayTime(double) override {}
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
    QPointer<QWidget> m_frame;
    Listener* m_listener = nullptr;
    std::shared_ptr<IM_MediaItem> m_item;
    bool m_playing = false;
};

} // namespace

bool renderCamcorderPage(const QString& output)
{
    QImage page(1200, 560, QImage::Format_ARGB32_Premultiplied);
    page.fill(QColor(0x22, 0x22, 0x24));
    QPainter painter(&page);

    auto* engine = new StillEngine;
    MTPlayerViewController controller{std::unique_ptr<MTPlayerEngine>(engine)};
    auto clip = std::make_shared<IM_MediaItem>(QStringLiteral("/media/CAM/PRIVATE/AVCHD/BDMV/STREAM/00001.MTS"));
    clip->setHasVideo(true);
    clip->setLength(75);
    controller.playMediaItem(clip);
    engine->listener()->playerDidStartPlay();
    controller.view()->show();
    QApplication::processEvents();
    galleryCaption(painter, {20, 24}, QStringLiteral("Clip player, playing at 00:00:12 of 00:01:15"));
    painter.drawImage(QPoint(20, 34), controller.view()->grab().toImage());

    MTPlaySliderBar slider;
    slider.resize(400, 30);
    slider.setValue(50);
    galleryCaption(painter, {760, 24}, QStringLiteral("Seek slider at 50 of 100, no images"));
    painter.drawImage(QPoint(760, 34), paintedPicture(slider));
    painter.end();
    return page.save(output);
}
