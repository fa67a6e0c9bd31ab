/*
 * Finds the visible windows and redraws them, and can freeze a window's look in an overlay.
 * ThemeManager calls themeAllWindows last, once the new theme is stored and announced.
 */
#include "Foundation/ThemeKit/WindowTheme.h"

#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>
#include <QWidget>

namespace WindowTheme {

QList<QWidget*> windowsNeedRefreshTheme()
{
    QList<QWidget*> windows;
    // Without a QApplication, as in a console program, there are no widgets to list and a theme
    // change redraws nothing.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        return windows;
    }
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isWindow() && widget->isVisible()) {
            windows.append(widget);
        }
    }
    return windows;
}

void themeAllWindows()
{
    for (QWidget* window : windowsNeedRefreshTheme()) {
        // repaint() paints before it returns, while update() in themeWindow waits for the event
        // loop.
        window->repaint();
    }
}

void themeWindow(QWidget* window)
{
    if (window) {
        window->update();
    }
}

QImage takeScreenshot(QWidget* window)
{
    return window ? window->grab().toImage() : QImage();
}

std::unique_ptr<QWidget> makeScreenshotWindow(QWidget* window)
{
    if (!window) {
        return nullptr;
    }
    const QImage shot = takeScreenshot(window);
    // It has no parent, so the returned pointer alone owns it; the layout and label belong to the
    // overlay and go with it.
    auto overlay = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint | Qt::Tool);
    overlay->setAttribute(Qt::WA_TranslucentBackground);
    overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    overlay->setGeometry(window->frameGeometry());
    auto* layout = new QVBoxLayout(overlay.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* picture = new QLabel(overlay.get());
    picture->setPixmap(QPixmap::fromImage(shot));
    picture->setFixedSize(shot.size());
    layout->addWidget(picture);
    return overlay;
}

} // namespace WindowTheme
