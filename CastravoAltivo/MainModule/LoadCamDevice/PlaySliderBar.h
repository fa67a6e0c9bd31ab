#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

class PlaySliderBarDelegate;
class SliderKnob;

inline const QString PlaySliderBarDidChangeValueNotification =
    QStringLiteral("PlaySliderBarDidChangeValueNotification");
inline const QString kPlaySliderBarValueKey = QStringLiteral("value");

// An image-drawn slider for a play position: a track with its played part and a knob, a value
// from 0 to a maximum. Presses on the track jump, the knob drags; each value the user sets is
// posted as PlaySliderBarDidChangeValueNotification, which the slider itself observes to tell its
// delegate. Geometry is kept in bottom-left coordinates. GUI thread.
class PlaySliderBar : public QWidget {
    Q_OBJECT
public:
    explicit PlaySliderBar(QWidget* parent = nullptr);
    ~PlaySliderBar() override;

    float value() const { return m_value; }
    // Clamped to 0 .. maximum; moves the knob.
    void setValue(float value);
    float maxValue() const { return m_maxValue; }
    // 0 is ignored.
    void setMaxValue(float maximum);
    QSize knobSize() const;
    void setKnobSize(QSize size);
    QImage knobImage() const;
    void setKnobImage(const QImage& image);

    float knobBottomDistance() const { return m_knobBottomDistance; }
    void setKnobBottomDistance(float value)
    {
        m_knobBottomDistance = value;
        m_centredOnHeight = false;
    }
    float sliderLeftDistance() const { return m_leftDistance; }
    void setSliderLeftDistance(float value) { m_leftDistance = value; }
    float sliderRightDistance() const { return m_rightDistance; }
    void setSliderRightDistance(float value) { m_rightDistance = value; }
    float sliderBottomDistance() const { return m_bottomDistance; }
    void setSliderBottomDistance(float value)
    {
        m_bottomDistance = value;
        m_centredOnHeight = false;
    }
    float sliderHeight() const { return m_barHeight; }
    void setSliderHeight(float value) { m_barHeight = value; }
    bool trimMode() const { return m_trimMode; }
    void setTrimMode(bool on);

    QImage backGroundImage() const { return m_backgroundImage; }
    void setBackGroundImage(const QImage& image);
    QImage sliderImage() const { return m_sliderImage; }
    void setSliderImage(const QImage& image);
    QImage playedSectionImage() const { return m_playedImage; }
    void setPlayedSectionImage(const QImage& image);

    // Not owned; clear it before the delegate goes away.
    PlaySliderBarDelegate* delegate() const { return m_delegate; }
    void setDelegate(PlaySliderBarDelegate* delegate) { m_delegate = delegate; }

    void refreshKnob();
    // Whether a press or drag at `x` may change the value.
    virtual bool shouldSeekTo(float x);
    // Sets the value and tells the delegate at once, without the notification.
    void performDragedToValue(float value);

    // The track in bottom-left coordinates, and its width.
    QRectF trackRect() const;
    float trackWidth() const;
    // The knob's frame in bottom-left coordinates.
    QRectF knobFrame() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // The played part's width for the current value.
    float playedWidth() const;
    virtual void drawTrack(QPainter& painter);

private:
    enum class Beyond { None, Start, End };
    void placeKnob();
    float valueAtX(float x) const;
    void userSetValue(float value);
    void dragTo(float x);

    SliderKnob* m_knob = nullptr;
    // Exact, in bottom-left coordinates; the widget sits on the nearest pixel.
    QRectF m_knobFrame;
    float m_value = 0;
    float m_maxValue = 100;
    float m_leftDistance = 24;
    float m_rightDistance = 24;
    float m_barHeight = 10;
    float m_bottomDistance = 0;
    float m_knobBottomDistance = 0;
    bool m_trimMode = false;
    // The track and knob follow the height until their distances are set.
    bool m_centredOnHeight = true;
    QImage m_backgroundImage;
    QImage m_sliderImage;
    QImage m_playedImage;
    PlaySliderBarDelegate* m_delegate = nullptr;
    // A press that is being tracked, and which end of the track the pointer last went past.
    bool m_tracking = false;
    Beyond m_beyond = Beyond::None;
};
