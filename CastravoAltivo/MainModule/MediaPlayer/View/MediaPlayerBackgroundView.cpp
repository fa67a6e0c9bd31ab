/*
 * Shows what the player window displays when there is no picture of its own: stand-by, music,
 * error, connecting, loading or playing on a device. The pictures and the caption sit in a box of
 * fixed size that resizeEvent() keeps centred, with positions worked out from the bottom up and
 * then flipped. Most looks first clear the previous one through showNoneAnimation(). Connecting,
 * loading and playing on a device are queued to the main queue while the others apply at once, so
 * a queued look can replace one set directly after it was asked for.
 */
#include "MainModule/MediaPlayer/View/MediaPlayerBackgroundView.h"

#include "Foundation/ThemeKit/ThemeColor.h"
#include "Foundation/UIManager/UIManager.h"
#include "MainModule/MediaPlayer/View/ChrysanthemumLayer.h"
#include "Platform/MainQueue.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPainter>
#include <QVariantAnimation>

namespace {

// The row of lights spans 11 * 29 + 17 = 336 points. showConnectAnimation() writes that width as a
// plain number, so change them together.
constexpr int kLightCount = 12;
constexpr int kLightPitch = 29;
constexpr int kLightWidth = 17;
constexpr int kLightHeight = 16;
constexpr int kSpinnerSide = 125;

// One picture layer: the slice drawn over its whole rectangle.
class SliceLayer : public QWidget {
public:
    explicit SliceLayer(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }
    void setSlice(const QString& name)
    {
        m_name = name;
        m_image = UIManager::sliceNamedInIllustration(name);
        update();
    }
    QString slice() const { return m_name; }
    QSize pictureSize() const
    {
        // Points, not pixels: a picture 400 pixels wide at ratio 2 counts as 200. A null picture
        // gives an invalid size of -1 by -1.
        return m_image.isNull() ? QSize() : (QSizeF(m_image.size()) / m_image.devicePixelRatio()).toSize();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!m_image.isNull()) {
            QPainter painter(this);
            painter.drawImage(rect(), m_image);
        }
    }

private:
    QString m_name;
    QImage m_image;
};

// The light picture of light `i` at step k (1 to 12): a head of three running towards the screen.
QString lightSlice(int i, int k)
{
    // At step 5 light 4 shows dian-3_, light 3 dian-2_, light 2 dian-1_ and the rest dian-4_. At
    // step 1 only light 0 differs from the rest, so the tail does not wrap round from the far end.
    if (k == i + 1) {
        return QStringLiteral("dian-3_");
    }
    if (k == i + 2) {
        return QStringLiteral("dian-2_");
    }
    if (k == i + 3) {
        return QStringLiteral("dian-1_");
    }
    return QStringLiteral("dian-4_");
}

} // namespace

MediaPlayerBackgroundView::MediaPlayerBackgroundView(QWidget* parent) : QWidget(parent)
{
    m_animationView = new QWidget(this);
    m_animationView->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_animationView->resize(kAnimationWidth, kAnimationHeight);
    m_moniter = new SliceLayer(m_animationView);
    m_moniter->hide();
    m_tips = new QLabel(m_animationView);
    QFont font = m_tips->font();
    font.setPixelSize(20);
    m_tips->setFont(font);
    m_tips->setAlignment(Qt::AlignCenter);
    QPalette palette = m_tips->palette();
    palette.setColor(QPalette::WindowText, ThemeColor::commonTextColor());
    m_tips->setPalette(palette);
    // Flipped, this is the bottom 40 points of the box.
    m_tips->setGeometry(flippedInAnimation(QRectF(0, 0, kAnimationWidth, 40)));
    m_tips->hide();
    // Places the box before the first real resize event; the handler ignores its argument, so null
    // is fine.
    resizeEvent(nullptr);
}

QRect MediaPlayerBackgroundView::flippedInAnimation(const QRectF& rect)
{
    return QRectF(rect.x(), kAnimationHeight - rect.y() - rect.height(), rect.width(), rect.height()).toRect();
}

void MediaPlayerBackgroundView::resizeEvent(QResizeEvent*)
{
    // Centred, 68 points above the middle; it keeps its size.
    const double x = (width() - kAnimationWidth) / 2.0;
    // With 200 points of spare height yUp is 168, which puts the top of the box at 32. Below 136
    // points of spare height the top edge lies outside the view and is cut off.
    const double yUp = (height() - kAnimationHeight) / 2.0 + 68.0;
    m_animationView->move(int(x), int(height() - yUp - kAnimationHeight));
}

void MediaPlayerBackgroundView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(50, 45, 46));
}

QString MediaPlayerBackgroundView::caption() const
{
    return m_tips->text();
}

bool MediaPlayerBackgroundView::isCaptionShown() const
{
    // Asks for the label's own hidden flag; isVisible() would also be false while the window is
    // not on screen.
    return !m_tips->isHidden();
}

QStringList MediaPlayerBackgroundView::lightSlices() const
{
    // Empty until a connecting look has been applied, as the lights are made there.
    QStringList slices;
    for (QWidget* light : m_lights) {
        slices << static_cast<SliceLayer*>(light)->slice();
    }
    return slices;
}

void MediaPlayerBackgroundView::setMoniterSlice(const QString& slice, bool centred)
{
    // The member is a plain QWidget pointer because SliceLayer is local to this source; the cast
    // relies on the constructor having put a SliceLayer there.
    auto* layer = static_cast<SliceLayer*>(m_moniter);
    layer->setSlice(slice);
    // Centring follows the size of the new picture, and also brings the screen back from the
    // right-hand place that the connecting look gives it.
    if (centred) {
        const QSize size = layer->pictureSize();
        m_moniter->setGeometry(flippedInAnimation(QRectF((kAnimationWidth - size.width()) / 2.0,
                                                         (kAnimationHeight - size.height()) / 2.0, size.width(),
                                                         size.height())));
    }
    m_moniter->show();
}

void MediaPlayerBackgroundView::showNoneAnimation()
{
    m_look = Look::None;
    for (QWidget* layer : {m_castSource, m_connectLights, m_moniter, static_cast<QWidget*>(m_chrysanthemum),
                           static_cast<QWidget*>(m_tips)}) {
        // The cast source, the lights and the spinner are made on first use and are null until
        // then.
        if (layer) {
            layer->hide();
        }
    }
    // Hiding a widget does not stop its animation, which would keep changing pictures nobody sees.
    if (m_lightAnimation) {
        m_lightAnimation->stop();
    }
    if (m_chrysanthemum) {
        m_chrysanthemum->stopSpinning();
    }
}

void MediaPlayerBackgroundView::showStandByAnimation()
{
    showNoneAnimation();
    // Set after the clearing call, which resets the look to None.
    m_look = Look::StandBy;
    setMoniterSlice(QStringLiteral("illustration-32_"), true);
}

void MediaPlayerBackgroundView::showMusicAnimation()
{
    showNoneAnimation();
    m_look = Look::Music;
    setMoniterSlice(QStringLiteral("illustration-175_"), true);
}

void MediaPlayerBackgroundView::showErrorAnimation(const QString& message)
{
    showNoneAnimation();
    m_look = Look::Error;
    setMoniterSlice(QStringLiteral("prompt_"), true);
    m_tips->setText(message);
    m_tips->show();
    m_tips->raise();
}

void MediaPlayerBackgroundView::setLightStep(int step)
{
    for (int i = 0; i < m_lights.size(); ++i) {
        static_cast<SliceLayer*>(m_lights.at(i))->setSlice(lightSlice(i, step));
    }
}

void MediaPlayerBackgroundView::showConnectAnimation(const QString& deviceName)
{
    // The view may be destroyed before the queued call runs; the guarded pointer is then null and
    // the call does nothing.
    QPointer<MediaPlayerBackgroundView> self(this);
    MainQueue::async([self, deviceName] {
        if (!self) {
            return;
        }
        self->showNoneAnimation();
        self->m_look = Look::Connecting;
        if (!self->m_castSource) {
            auto* source = new SliceLayer(self->m_animationView);
            source->setSlice(QStringLiteral("illustration-221_"));
            const QSize size = source->pictureSize();
            source->setGeometry(
                flippedInAnimation(QRectF(0, (kAnimationHeight - size.height()) / 2.0, size.width(), size.height())));
            self->m_castSource = source;
        }
        self->m_castSource->show();
        if (!self->m_connectLights) {
            self->m_connectLights = new QWidget(self->m_animationView);
            for (int i = 0; i < kLightCount; ++i) {
                auto* light = new SliceLayer(self->m_connectLights);
                light->setSlice(QStringLiteral("dian-4_"));
                light->setGeometry(i * kLightPitch, 0, kLightWidth, kLightHeight);
                self->m_lights << light;
            }
            // Twelve steps in 2 s, repeated without end.
            self->m_lightAnimation = new QVariantAnimation(self);
            // Integer interpolation drops the fraction, so ending at 13 gives steps 1 to 12 an
            // equal share of about 167 ms; halfway, at 1000 ms, the value is 7. The value 13
            // itself can only come at the very end and is clamped to 12 in the handler.
            self->m_lightAnimation->setStartValue(1);
            self->m_lightAnimation->setEndValue(13);
            self->m_lightAnimation->setDuration(2000);
            self->m_lightAnimation->setLoopCount(-1);
            QObject::connect(self->m_lightAnimation, &QVariantAnimation::valueChanged, self,
                             [view = self.data()](const QVariant& value) { view->setLightStep(std::min(12, value.toInt())); });
        }
        const QRect source = self->m_castSource->geometry();
        // QRect::right() is one less than the real edge, hence the 1; 18 is the gap. A source 200
        // wide puts the lights at 218 and the screen at 218 + 336 + 18 = 572.
        const double lightsX = source.right() + 1 + 18.0;
        self->m_connectLights->setGeometry(
            flippedInAnimation(QRectF(lightsX, (kAnimationHeight - kLightHeight) / 2.0, 336, kLightHeight)));
        self->m_connectLights->show();
        // showNoneAnimation() has stopped it, so the run begins again at the first light.
        self->m_lightAnimation->start();
        auto* moniter = static_cast<SliceLayer*>(self->m_moniter);
        moniter->setSlice(QStringLiteral("illustration-32_"));
        const QSize size = moniter->pictureSize();
        self->m_moniter->setGeometry(flippedInAnimation(QRectF(lightsX + 336 + 18.0,
                                                               (kAnimationHeight - size.height()) / 2.0, size.width(),
                                                               size.height())));
        self->m_moniter->show();
        self->m_tips->setText(tr("Connecting to %1").arg(deviceName));
        self->m_tips->show();
        // Layers made on demand are stacked above the older caption, so it is raised each time.
        self->m_tips->raise();
    });
}

void MediaPlayerBackgroundView::showLoadingAnimation()
{
    QPointer<MediaPlayerBackgroundView> self(this);
    MainQueue::async([self] {
        if (!self) {
            return;
        }
        self->showStandByAnimation();
        // Overrides the StandBy that the call above has just set.
        self->m_look = Look::Loading;
        // As a child of the screen picture the spinner moves and hides with it, and its position
        // counts from that picture's corner: a picture 325 wide puts it at x 100.
        if (!self->m_chrysanthemum) {
            // Placed once, inside the screen picture as it is now.
            self->m_chrysanthemum = new ChrysanthemumLayer(self->m_moniter);
            self->m_chrysanthemum->setGeometry((self->m_moniter->width() - kSpinnerSide) / 2,
                                               (self->m_moniter->height() - kSpinnerSide) / 2, kSpinnerSide,
                                               kSpinnerSide);
        }
        self->m_chrysanthemum->show();
        self->m_chrysanthemum->startSpinning();
        self->m_tips->hide();
    });
}

void MediaPlayerBackgroundView::showPlayingAnimation(const QString& deviceName)
{
    QPointer<MediaPlayerBackgroundView> self(this);
    MainQueue::async([self, deviceName] {
        if (!self) {
            return;
        }
        // showNoneAnimation() is left out on purpose of the result: the screen picture stays as
        // the previous look left it, for instance to the right after connecting.
        self->m_look = Look::PlayingOnDevice;
        for (QWidget* layer : {self->m_castSource, self->m_connectLights,
                               static_cast<QWidget*>(self->m_chrysanthemum)}) {
            if (layer) {
                layer->hide();
            }
        }
        if (self->m_lightAnimation) {
            self->m_lightAnimation->stop();
        }
        // Without a device name there is nothing to announce, and a caption left from connecting
        // must go.
        if (deviceName.isEmpty()) {
            self->m_tips->hide();
        } else {
            self->m_tips->setText(tr("Play On %1").arg(deviceName));
            self->m_tips->show();
            self->m_tips->raise();
        }
    });
}
