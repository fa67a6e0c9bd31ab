#pragma once

#include "Foundation/CocoaControl/Control/RotationAnimation.h"

#include <QImage>
#include <QWidget>

// A picture that turns clockwise, once a second, while the view is busy. A stop hides the view; a
// start shows it again with one rotation. GUI thread.
class CircleImageView : public QWidget {
    Q_OBJECT
public:
    explicit CircleImageView(QWidget* parent = nullptr);

    QImage image() const { return m_image; }
    void setImage(const QImage& image);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_rotation.isRunning(); }
    // Degrees, clockwise.
    qreal angle() const { return m_rotation.angle(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
    RotationAnimation m_rotation;
};
