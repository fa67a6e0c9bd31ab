#pragma once

#include <QImage>
#include <QList>
#include <QWidget>

// The floating progress panel's background: the resource image "float_bg" cut into nine parts
// (left cap 16, top cap 25) and stretched over the view. Without the image it draws nothing.
// GUI thread.
class FloatProgressView : public QWidget {
    Q_OBJECT
public:
    static constexpr uint kLeftCap = 16;
    static constexpr uint kTopCap = 25;

    explicit FloatProgressView(QWidget* parent = nullptr);

    // Top-left, top, top-right, left, centre, right, bottom-left, bottom, bottom-right.
    QList<QImage> imageArray() const { return m_imageArray; }
    void setImageArray(const QList<QImage>& images);
    // Reads "float_bg" into imageArray (made so at creation).
    void loadImage();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<QImage> m_imageArray;
};
