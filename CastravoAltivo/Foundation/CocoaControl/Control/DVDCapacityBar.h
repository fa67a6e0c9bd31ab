#pragma once

#include <QColor>
#include <QRectF>
#include <QWidget>

#include <optional>

// The disc capacity bar: the bytes used against the disc's capacity, in the capacity colour up to
// the capacity and in the over colour beyond it, with a "used/capacity" caption at the right.
// GUI thread.
class DVDCapacityBar : public QWidget {
    Q_OBJECT
public:
    explicit DVDCapacityBar(QWidget* parent = nullptr);

    float value() const { return m_value; }
    void setValue(float value);
    float overValue() const { return m_overValue; }
    void setOverValue(float value);
    // The colours change without a redraw.
    void setCapacityColor(const QColor& color) { m_capacityColor = color; }
    QColor getCapacityColor() const { return m_capacityColor; }
    void setOverColor(const QColor& color) { m_overColor = color; }
    QColor getOverColor() const { return m_overColor; }
    void setBGColor(const QColor& color) { m_bgColor = color; }
    QColor getBGColor() const { return m_bgColor; }

    struct Fills {
        std::optional<QRectF> capacity;
        std::optional<QRectF> over;
    };
    // The fills inside a bar of `size` (one point in from each edge); none at 0 of 0.
    static Fills fills(const QSizeF& size, float value, float overValue);
    // "2.19GB/4.38GB" above 2^30 bytes of capacity, else "1024.0MB/1024.0MB".
    static QString caption(float value, float overValue);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    float m_value = 0;
    float m_overValue = 100;
    QColor m_capacityColor{128, 0, 128};
    QColor m_overColor{255, 0, 0};
    QColor m_bgColor{0, 0, 0};
};
