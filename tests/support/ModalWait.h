#pragma once

#include <QApplication>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

// For tests of calls that run a window modally: once a modal window of type `Window` is up and
// visible, `act` gets it (to click its buttons, read it, close it). Call it before the modal call.
// A window that never shows is given up after `timeoutMs`, so a failing test cannot hang on it.
namespace ModalWait {

template <class Window> void whenShown(std::function<void(Window&)> act, int timeoutMs = 10000)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    auto ticks = std::make_shared<int>(0);
    const int limit = timeoutMs / 10;
    QObject::connect(timer, &QTimer::timeout, [timer, act, ticks, limit] {
        if (auto* window = qobject_cast<Window*>(QApplication::activeModalWidget()); window && window->isVisible()) {
            timer->stop();
            timer->deleteLater();
            act(*window);
        } else if (++*ticks > limit) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

} // namespace ModalWait
