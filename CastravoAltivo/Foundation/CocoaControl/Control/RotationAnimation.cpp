/*
 * Sets up a looping value from 0 to 360 and logs changes of its running state; the owner still has
 * to call start().
 */
#include "Foundation/CocoaControl/Control/RotationAnimation.h"

#include "Basterra/IM_Logger.h"

RotationAnimation::RotationAnimation(int cycleMs, const QEasingCurve& easing, QObject* parent)
    : QVariantAnimation(parent)
{
    setStartValue(0.0);
    setEndValue(360.0);
    setDuration(cycleMs);
    setEasingCurve(easing);
    // A count of -1 repeats until stop() is called; each cycle takes cycleMs, with the easing
    // applied anew.
    setLoopCount(-1);
    connect(this, &QAbstractAnimation::stateChanged, this,
            [](QAbstractAnimation::State now, QAbstractAnimation::State before) {
                if (now == QAbstractAnimation::Running) {
                    IM_Logger::share().logInfo("animationDidStart");
                } else if (now == QAbstractAnimation::Stopped && before == QAbstractAnimation::Running) {
                    // Only a stop straight out of Running is logged.
                    IM_Logger::share().logInfo("animationDidStop");
                }
            });
}
