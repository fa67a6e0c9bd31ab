#pragma once

#include <QEasingCurve>
#include <QVariantAnimation>

// An endless turn from 0 to 360 degrees for the busy views, logging its start and stop. The view
// reads angle() when it paints and repaints on valueChanged. GUI thread.
class RotationAnimation : public QVariantAnimation {
    Q_OBJECT
public:
    RotationAnimation(int cycleMs, const QEasingCurve& easing, QObject* parent = nullptr);

    bool isRunning() const { return state() == QAbstractAnimation::Running; }
    // Degrees; 0 while stopped.
    qreal angle() const { return isRunning() ? currentValue().toReal() : 0; }
};
