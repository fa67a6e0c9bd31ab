#pragma once

#include <QImage>
#include <QList>
#include <QMarginsF>
#include <QTimer>
#include <QWidget>

#include <optional>

// The application's progress bar: a rounded image bar ("Slice-picture-565_" track,
// "Slice-picture-567_" fill of "MainSlice"), or flat theme colours when the track slice is
// missing; and a waiting animation of 12 frames, 0.5 s a cycle, that covers the bar while it
// runs. The feedback reporter reaches it only through startAnimation and stopAnimation (given
// null). GUI thread.
class MGProgressIndicator : public QWidget {
    Q_OBJECT
public:
    explicit MGProgressIndicator(QWidget* parent = nullptr);

    double doubleValue() const { return m_doubleValue; }
    void setDoubleValue(double value);
    double minValue() const { return m_minValue; }
    void setMinValue(double value);
    double maxValue() const { return m_maxValue; }
    void setMaxValue(double value);
    // Shorten the fill of the image bar; in colour mode they also inset it.
    QMarginsF fillMargins() const { return m_fillMargins; }
    void setFillMargins(const QMarginsF& margins);
    // Stored only: they change neither drawing nor animation.
    bool isIndeterminate() const { return m_isIndeterminate; }
    void setIndeterminate(bool indeterminate) { m_isIndeterminate = indeterminate; }
    bool showProgressText() const { return m_showProgressText; }
    void setShowProgressText(bool show);
    QString backgroundName() const { return m_backgroundName; }
    void setBackgroundName(const QString& name);
    QString fillName() const { return m_fillName; }
    void setFillName(const QString& name);

    // The argument is ignored. Both reset the value to 0; a second start keeps the one animation.
    void startAnimation(QObject* sender = nullptr);
    void stopAnimation(QObject* sender = nullptr);
    bool isAnimating() const { return m_timer.isActive(); }
    // Replaces the frames with the named slices of "Animation4", skipping names without one.
    void setAnimationImages(const QStringList& names);
    int frameCount() const { return int(m_frames.size()); }
    int currentFrame() const { return m_frame; }
    int frameInterval() const { return m_timer.interval(); }

    // The fill's width now; none when the range is empty.
    std::optional<qreal> fillWidth() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setFrames(QList<QImage> frames);

    double m_doubleValue = 0;
    double m_minValue = 0;
    double m_maxValue = 100;
    QMarginsF m_fillMargins;
    bool m_isIndeterminate = false;
    bool m_showProgressText = false;
    QString m_backgroundName;
    QString m_fillName;
    QImage m_trackImage;
    QImage m_fillImage;
    QList<QImage> m_frames;
    int m_frame = 0;
    QTimer m_timer;
};
