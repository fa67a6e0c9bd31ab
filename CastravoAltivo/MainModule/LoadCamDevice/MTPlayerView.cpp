/*
 * Draws the clip player's backdrop and keeps its overlays in place. Each resize runs
 * addControlView, which places the controls and the spinner again and raises them, the spinner
 * last and so on top. The playing flag decides both whether the still image is painted and whether
 * the pointer shows and hides the controls.
 */
#include "MainModule/LoadCamDevice/MTPlayerView.h"

#include "MainModule/MediaPlayer/View/ChrysanthemumLayer.h"
#include "Platform/Geometry.h"

#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>

Q_LOGGING_CATEGORY(lcPlayerView, "castravo.camera.playerview")

namespace {

constexpr int kSpinnerSide = 60;

} // namespace

MTPlayerView::MTPlayerView(QWidget* parent) : QWidget(parent)
{
    // Without tracking, moves arrive only while a button is held, and hovering would not bring the
    // controls back.
    setMouseTracking(true);
    m_spinner = new ChrysanthemumLayer(this);
    m_spinner->resize(kSpinnerSide, kSpinnerSide);
    m_spinner->hide();
}

void MTPlayerView::setControls(QWidget* transportBar, QWidget* closeButton)
{
    m_transportBar = transportBar;
    m_closeButton = closeButton;
    addControlView();
}

void MTPlayerView::addControlView()
{
    if (m_transportBar) {
        // In a 720 by 405 view a 520 by 90 bar gets x 100 and, once flipped to Qt's downward y,
        // top 405 - 16 - 90 = 299.
        const QRectF bar((width() - m_transportBar->width()) / 2.0, 16, m_transportBar->width(),
                         m_transportBar->height());
        m_transportBar->move(Geometry::flipped(bar, height()).topLeft().toPoint());
        m_transportBar->raise();
    }
    if (m_closeButton) {
        m_closeButton->setGeometry(Geometry::flipped(QRectF(10, height() - 40, 30, 30), height()).toRect());
        m_closeButton->raise();
    }
    m_spinner->move((width() - kSpinnerSide) / 2, (height() - kSpinnerSide) / 2);
    m_spinner->raise();
}

void MTPlayerView::setLoadingHidden(bool hidden)
{
    m_spinner->setVisible(!hidden);
    if (hidden) {
        m_spinner->stopSpinning();
    } else {
        m_spinner->raise();
        m_spinner->startSpinning();
    }
}

bool MTPlayerView::isLoadingShown() const
{
    // isHidden reads the spinner's own flag; isVisible would also be false while the window around
    // it is not shown.
    return !m_spinner->isHidden();
}

void MTPlayerView::setBPlaying(bool playing)
{
    if (playing == m_playing) {
        return;
    }
    m_playing = playing;
    qCDebug(lcPlayerView, "bPlaying_ changed");
    update();
}

void MTPlayerView::setBackgroundImage(const QImage& image)
{
    m_backgroundImage = image;
    update();
}

void MTPlayerView::setControlsShown(bool shown)
{
    if (m_transportBar) {
        m_transportBar->setVisible(shown);
    }
    if (m_closeButton) {
        m_closeButton->setVisible(shown);
    }
}

void MTPlayerView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), Qt::black);
    // The still image is stretched to the whole view, whatever its proportions.
    if (!m_playing && !m_backgroundImage.isNull()) {
        painter.drawImage(QRectF(rect()), m_backgroundImage);
    }
}

void MTPlayerView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    addControlView();
}

void MTPlayerView::enterEvent(QEnterEvent*)
{
    if (m_playing) {
        setControlsShown(true);
    }
}

void MTPlayerView::mouseMoveEvent(QMouseEvent*)
{
    if (m_playing) {
        setControlsShown(true);
    }
}

void MTPlayerView::leaveEvent(QEvent*)
{
    // While not playing, the pointer leaving changes nothing, so controls that are shown stay up.
    if (m_playing) {
        setControlsShown(false);
    }
}

void MTPlayerView::mousePressEvent(QMouseEvent* event)
{
    // Presses stop here: the video under the controls takes none.
    qCDebug(lcPlayerView) << "mouse down at" << event->timestamp();
    event->accept();
}
