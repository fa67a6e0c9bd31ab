/*
 * Animates discs on one overlay widget that is a child of the main window. animateImage() adds a
 * flight with its own animation; each tick stores the eased progress and asks for a repaint, and
 * paintEvent() derives place, size and opacity from that progress alone. When an animation
 * finishes, its flight is removed, and the overlay hides once m_flights is empty.
 */
#include "BasicModule/AddToTaskAnimationWnd/AddToTaskAnimationWnd.h"

#include "Foundation/ThemeKit/ThemeColor.h"

#include <QEasingCurve>
#include <QEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>

AddToTaskAnimationWnd::AddToTaskAnimationWnd(QWidget* mainWindow) : QWidget(mainWindow)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    if (mainWindow) {
        setGeometry(mainWindow->rect());
        // The overlay is outside any layout, so eventFilter() has to follow the main window's
        // resizes.
        mainWindow->installEventFilter(this);
    }
    hide();
}

AddToTaskAnimationWnd::~AddToTaskAnimationWnd()
{
    for (const auto& flight : m_flights) {
        // Disconnected first, so that no signal reaches the overlay while it is being torn down.
        // The animations are its children and are still alive here; QObject deletes them later.
        flight->animation->disconnect(this);
        flight->animation->stop();
    }
}

QPointF AddToTaskAnimationWnd::flyPosition(QPointF start, QPointF end, qreal t)
{
    // The second control point equals the end. From (0,0) to (100,80) at t = 0.5 the weights are
    // 1/8, 3/8, 3/8 and 1/8, which gives (87.5, 40): most of the sideways travel is done when half
    // the height remains.
    const QPointF first(end.x(), start.y());
    const QPointF second = end;
    const qreal u = 1.0 - t;
    return u * u * u * start + 3 * u * u * t * first + 3 * u * t * t * second + t * t * t * end;
}

QList<QLineF> AddToTaskAnimationWnd::flightPaths() const
{
    QList<QLineF> paths;
    for (const auto& flight : m_flights) {
        paths.append(QLineF(flight->start, flight->end));
    }
    return paths;
}

QImage AddToTaskAnimationWnd::defaultDisc()
{
    const int side = static_cast<int>(kStartSide);
    QImage disc(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so the corners outside the disc must be cleared.
    disc.fill(Qt::transparent);
    QPainter painter(&disc);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ThemeColor::orangeTextColor().color());
    painter.drawRoundedRect(QRectF(0, 0, kStartSide, kStartSide), kStartSide / 2, kStartSide / 2);
    return disc;
}

void AddToTaskAnimationWnd::animateImage(const QImage& image, const QRectF& from, const QRectF& to)
{
    auto flight = std::make_unique<Flight>();
    flight->image = image.isNull() ? defaultDisc() : image;
    // Just the centres are kept; the sizes of both rectangles have no influence on the disc.
    flight->start = from.center();
    flight->end = to.center();
    auto* animation = new QVariantAnimation(this);
    animation->setDuration(kDurationMs);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    // The flight lives on the heap behind a unique_ptr, so this pointer stays valid when the
    // vector grows or shifts its elements.
    Flight* raw = flight.get();
    raw->animation = animation;
    connect(animation, &QVariantAnimation::valueChanged, this, [this, raw](const QVariant& value) {
        raw->progress = value.toReal();
        update();
    });
    connect(animation, &QVariantAnimation::finished, this, [this, animation] { animationDidStop(animation); });
    m_flights.push_back(std::move(flight));
    if (parentWidget()) {
        setGeometry(parentWidget()->rect());
    }
    show();
    raise();
    animation->start();
}

void AddToTaskAnimationWnd::animationDidStop(QVariantAnimation* animation)
{
    // Only the disc of the animation that stopped goes.
    std::erase_if(m_flights,
                  [animation](const std::unique_ptr<Flight>& flight) { return flight->animation == animation; });
    // This runs inside the animation's own finished signal, so the sender may only be deleted
    // after control returns to the event loop.
    animation->deleteLater();
    if (m_flights.empty()) {
        hide();
    }
    update();
}

void AddToTaskAnimationWnd::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const auto& flight : m_flights) {
        const qreal t = flight->progress;
        const QPointF centre = flyPosition(flight->start, flight->end, t);
        // Halfway the side is 33 and the opacity 0.6. The image is drawn into a square, so one of
        // another shape is stretched.
        const qreal side = kStartSide + (kEndSide - kStartSide) * t;
        painter.setOpacity(1.0 + (0.2 - 1.0) * t);
        painter.drawImage(QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side), flight->image);
    }
}

bool AddToTaskAnimationWnd::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
    }
    return QWidget::eventFilter(watched, event);
}
