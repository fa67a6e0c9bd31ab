#pragma once

#include <QGradientStops>
#include <QWidget>

// The quality level of a disc: a framed bar filled by the ratio of media size to disc size (held
// to 1), in a gradient that runs from green toward red as the disc fills. GUI thread.
class QualityLevelView : public QWidget {
    Q_OBJECT
public:
    explicit QualityLevelView(QWidget* parent = nullptr);

    double percent() const { return m_percent; }
    void setTotalMediaVolumePerTotalDiscVolume(double ratio);

    // The gradient for a ratio already held to 1; empty at 0.01 and below (no fill).
    static QGradientStops gradientStops(double ratio);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_percent = 0;
};
