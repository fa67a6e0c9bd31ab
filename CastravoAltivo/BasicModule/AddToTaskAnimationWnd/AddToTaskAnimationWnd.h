#pragma once

#include <QImage>
#include <QLineF>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QWidget>

#include <memory>
#include <vector>

class QVariantAnimation;

// The fly-in: a small disc flies from where items were sent to the tab that receives them. A
// see-through overlay over the main window that lets every mouse event through (a screen-wide
// translucent window would need a compositor, and Wayland lets no client place one); its
// rectangles are the main window's coordinates. Several fly-ins may run at once; the overlay
// shows while one runs. GUI thread.
class AddToTaskAnimationWnd : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDurationMs = 800;
    static constexpr qreal kStartSide = 40.0;
    static constexpr qreal kEndSide = 26.0;

    // Covers `mainWindow` and follows its size.
    explicit AddToTaskAnimationWnd(QWidget* mainWindow);
    ~AddToTaskAnimationWnd() override;

    // Starts one fly-in from the centre of `from` to the centre of `to`; a null image flies the
    // theme's orange disc.
    void animateImage(const QImage& image, const QRectF& from, const QRectF& to);
    int flightCount() const { return int(m_flights.size()); }
    // Where each running fly-in starts and ends (centre points), oldest first.
    QList<QLineF> flightPaths() const;

    // Where a disc is at `progress` (0 to 1, already eased): one cubic curve from `start` to
    // `end` with control points (end.x, start.y) and `end`, so it leaves sideways and arrives
    // travelling vertically.
    static QPointF flyPosition(QPointF start, QPointF end, qreal progress);
    // The disc drawn when no image is given.
    static QImage defaultDisc();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Flight {
        QImage image;
        QPointF start;
        QPointF end;
        qreal progress = 0.0; // eased
        QVariantAnimation* animation = nullptr;
    };
    void animationDidStop(QVariantAnimation* animation);

    std::vector<std::unique_ptr<Flight>> m_flights;
};
