#pragma once

#include <QImage>
#include <QWidget>

// The image progress bar of the Convert page rows: `value` of `maxValue`, drawn from a track and a
// fill image with end caps of `redianLength`. The drawn fill follows `setValue` only: changing
// the maximum shows at the next value. GUI thread.
class CustomerProgressView : public QWidget {
    Q_OBJECT
public:
    explicit CustomerProgressView(QWidget* parent = nullptr);

    float value() const { return m_value; }
    // Recomputes the rate (0 while the maximum is not positive) and redraws.
    void setValue(float value);
    float maxValue() const { return m_maxValue; }
    void setMaxValue(float value) { m_maxValue = value; }
    float rate() const { return m_rate; }
    QImage bgImage() const { return m_bgImage; }
    void setBgImage(const QImage& image) { m_bgImage = image; }
    QImage fillImage() const { return m_fillImage; }
    void setFillImage(const QImage& image) { m_fillImage = image; }
    float redianLength() const { return m_redianLength; }
    void setRedianLength(float length) { m_redianLength = length; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    float m_value = 0;
    float m_maxValue = 100;
    float m_rate = 0;
    QImage m_bgImage;
    QImage m_fillImage;
    float m_redianLength = 0;
};
