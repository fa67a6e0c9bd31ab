#pragma once

#include <QWidget>

class QVariantAnimation;

// The spinning busy indicator: twelve white spokes, the bright one moving clockwise, one turn a
// second while spinning. `cycle` is the phase (0 to 1); every change redraws. GUI thread.
class ChrysanthemumLayer : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double cycle READ cycle WRITE setCycle)
public:
    // Spoke geometry for a side of `d` points: radii from the centre and the line width.
    struct Spokes {
        double innerRadius;
        double outerRadius;
        double lineWidth;
    };
    static Spokes spokesForSide(double d);
    // The step 0 to 12 that a phase shows (half steps round up).
    static int stepForCycle(double cycle);

    explicit ChrysanthemumLayer(QWidget* parent = nullptr);

    double cycle() const { return m_cycle; }
    void setCycle(double cycle);
    // The endless 1 s animation of `cycle` from 0 to 1.
    void startSpinning();
    void stopSpinning();
    bool isSpinning() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_cycle = 0.0;
    QVariantAnimation* m_animation = nullptr;
};
