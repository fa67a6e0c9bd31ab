#pragma once

#include <QAbstractButton>
#include <QImage>

// A plain image button with a hover image and a disabled image (the player's control bar).
// GUI thread.
class QVHoverButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit QVHoverButton(QWidget* parent = nullptr);

    QImage image() const { return m_image; }
    void setImage(const QImage& image);
    QImage hoverImage() const { return m_hoverImage; }
    void setHoverImage(const QImage& image);
    QImage disabledImage() const { return m_disabledImage; }
    void setDisabledImage(const QImage& image);
    bool needDrawTitle() const { return m_needDrawTitle; }
    void setNeedDrawTitle(bool draw);
    // Opacity of everything the button draws; 0.8 for buttons made in code.
    qreal alphaValue() const { return m_alphaValue; }
    void setAlphaValue(qreal alpha);

    bool isShowingHoverImage() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage m_image;
    QImage m_hoverImage;
    QImage m_disabledImage;
    bool m_needDrawTitle = false;
    bool m_mouseDown = false;
    bool m_shouldDrawHoverImage = false;
    qreal m_alphaValue = 0.8;
};
