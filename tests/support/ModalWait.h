#pragma once

#include <QApplication>
#include <QElapsedTimer>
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
    // Given up by the clock, not by counting ticks: a loaded machine drops ticks, and a wait that
    // outlived its test would answer the next test's window.
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(timer, &QTimer::timeout, [timer, act, clock, timeoutMs] {
        if (auto* window = qobject_cast<Window*>(QApplication::activeModalWidget()); window && window->isVisible()) {
            timer->stop();
            timer->deleteLater();
            act(*window);
        } else if (clock->hasExpired(timeoutMs)) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

} // namespace ModalWait
