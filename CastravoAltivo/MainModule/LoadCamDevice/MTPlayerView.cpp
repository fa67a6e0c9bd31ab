#include "MainModule/LoadCamDevice/MTPlayerView.h"

#include "Platform/Geometry.h"

#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

Q_LOGGING_CATEGORY(lcPlayerView, "castravo.camera.playerview")

namespace {

constexpr int kSpinnerSide = 60;
constexpr int kSpinnerSpokes = 12;

class Spinner : public QWidget {
public:
    Spinner(QWidget* parent, const int& step) : QWidget(parent), m_step(step)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(width() / 2.0, height() / 2.0);
        for (int i = 0; i < kSpinnerSpokes; ++i) {
            const int age = (m_step - i + kSpinnerSpokes) % kSpinnerSpokes;
            painter.setPen(QPen(QColor(255, 255, 255, 255 - age * 18), 4, Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(QPointF(0, -12), QPointF(0, -24));
            painter.rotate(360.0 / kSpinnerSpokes);
        }
    }

private:
    const int& m_step;
};

} // namespace

MTPlayerView::MTPlayerView(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    m_spinner = new Spinner(this, m_spinnerStep);
    m_spinner->resize(kSpinnerSide, kSpinnerSide);
    m_spinner->hide();
    m_spinnerTimer = new QTimer(this);
    // One turn a second.
    m_spinnerTimer->setInterval(1000 / kSpinnerSpokes);
    connect(m_spinnerTimer, &QTimer::timeout, this, [this] {
        m_spinnerStep = (m_spinnerStep + 1) % kSpinnerSpokes;
        m_spinner->update();
    });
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
        m_spinnerTimer->stop();
    } else {
        m_spinner->raise();
        m_spinnerTimer->start();
    }
}

bool MTPlayerView::isLoadingShown() const
{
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
