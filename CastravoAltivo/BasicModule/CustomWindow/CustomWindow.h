#pragma once

#include <QWidget>

// A borderless window with a painted shadow and a see-through background, whatever window flags
// it is given; its content is drawn by its children. Dragging its background moves it. GUI thread.
class CustomWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kShadowWidth = 10;

    explicit CustomWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    // The area inside the shadow, where the content goes.
    QRect contentRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};
