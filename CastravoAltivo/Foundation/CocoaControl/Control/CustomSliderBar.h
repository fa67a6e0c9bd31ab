#pragma once

#include "Foundation/UIManager/ImageDrawingHelpers.h"

#include <QImage>
#include <QWidget>

#include <cstdint>

class CustomSliderBarDelegate;

// A horizontal time slider: a thin track, the part filled up to `pos` and a knob at `pos`, with a
// 14-point margin at each end. `length` and `pos` are integers (milliseconds for its users); `pos`
// is held to at most `length` on every change of either. A click reports one position; a drag
// reports its start, one position per move and its end. The bar changes `pos` itself only to
// clamp it: the knob follows `pos` as its user sets it. A disabled bar draws as usual and ignores
// presses. GUI thread.
class CustomSliderBar : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kMargin = 14;

    explicit CustomSliderBar(QWidget* parent = nullptr);
    ~CustomSliderBar() override;

    int64_t length() const { return m_length; }
    void setLength(int64_t length);
    int64_t pos() const { return m_pos; }
    void setPos(int64_t pos);

    // Not owned; must outlive the bar or be cleared first.
    CustomSliderBarDelegate* delegate() const { return m_delegate; }
    void setDelegate(CustomSliderBarDelegate* delegate) { m_delegate = delegate; }

    // Null images mean the default slices of "MainSlice".
    QImage progressBackImage() const { return m_progressBackImage; }
    void setProgressBackImage(const QImage& image) { m_progressBackImage = image; }
    QImage progressImage() const { return m_progressImage; }
    void setProgressImage(const QImage& image) { m_progressImage = image; }
    QImage progressPointImage() const { return m_progressPointImage; }
    void setProgressPointImage(const QImage& image) { m_progressPointImage = image; }

    // 14 at position 0, W - 14 at `length`; 14 when `length` is not positive.
    float pointXFromTime(int64_t time) const;
    // The inverse, truncated toward zero; 0 when `length` is not positive or the bar is 28 wide or less.
    int64_t timeFromPointX(float x) const;
    QRectF getSliderBarRect() const;
    // The knob centre, as last drawn or tracked.
    float currentPointX() const { return m_curPointX; }
    bool isDragged() const { return m_isDraged; }

    // (source, destination) pieces of a three-part drawing of an image of `imageSize` into `rect`.
    static ImagePieces threePartPieces(const QSizeF& imageSize, const QRectF& rect);
    void drawThreePartImage(QPainter& painter, const QImage& image, const QRectF& rect) const;
    // The range from a to b, drawn with the filled-part image; for subclasses and callers drawing
    // into the bar.
    void drawHighlightFrom(QPainter& painter, int64_t from, int64_t to) const;
    void drawHighlightSelectedFrom(QPainter& painter, int64_t from, int64_t to) const;

    // The bar's own forwarders to the delegate.
    virtual void CustomSliderBarChangePosValue(CustomSliderBar* bar, int64_t pos);
    virtual void CustomSliderBarDragStateChanged(CustomSliderBar* bar, bool dragging, int64_t pos);
    virtual void CustomSliderBarTrimChanged(CustomSliderBar* bar);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    void drawPlayerProgressBackground(QPainter& painter) const;
    void drawPlayerProgressBar(QPainter& painter) const;
    void drawPlayerProgressPoint(QPainter& painter) const;

private:
    enum class Tracking { Idle, Pressed, Dragging };

    // Clamps `pos`, then moves the knob to it.
    void positionChanged();
    int64_t clampedTime(float x) const;
    void trackTo(float x);
    QImage trackImage() const;
    QImage fillImage() const;
    QImage knobImage() const;

    int64_t m_length = 0;
    int64_t m_pos = 0;
    float m_curPointX = float(kMargin);
    CustomSliderBarDelegate* m_delegate = nullptr;
    QImage m_progressBackImage;
    QImage m_progressImage;
    QImage m_progressPointImage;
    Tracking m_tracking = Tracking::Idle;
    bool m_isDraged = false;
    int64_t m_trackedTime = 0;
};
