#pragma once

#include <QImage>
#include <QRectF>
#include <QWidget>

// The original picture, fitted and centred on black. GUI thread.
class ICThumbnailView : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    void setImage(const QImage& image);
    QImage image() const { return m_image; }
    // Where the picture is drawn, in Qt's coordinates of this view; empty without a picture.
    QRectF resolvedImageFrame() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
};
