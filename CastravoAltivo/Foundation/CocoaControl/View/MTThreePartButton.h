#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QImage>

// A button whose normal and alternate images are composed from three-part images at its own
// size, with a styled title and a way to resize itself to its title. GUI thread.
class MTThreePartButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit MTThreePartButton(QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setHeadImg(const QImage& head, const QImage& body, const QImage& tail);
    void setAlterHead(const QImage& head, const QImage& body, const QImage& tail);
    // 0 keeps the left edge, 1 the centre, 2 the right edge; another value keeps the frame. The
    // new width is the title's width plus twice the gap (0 counts as 3). Nothing without a title.
    void scaleToFitTitle(const QString& title, int orientation, qreal gap);

    bool isVertical() const { return m_vertical; }
    void setVertical(bool vertical) { m_vertical = vertical; }
    QFont textFont() const { return m_textFont; }
    void setTextFont(const QFont& font) { m_textFont = font; }
    QColor foreColor() const { return m_foreColor; }
    void setForeColor(const QColor& color) { m_foreColor = color; }
    QColor backColor() const { return m_backColor; }
    void setBackColor(const QColor& color) { m_backColor = color; }
    Qt::Alignment textAlignment() const { return m_textAlignment; }
    void setTextAlignment(Qt::Alignment alignment) { m_textAlignment = alignment; }
    QImage image() const { return m_image; }
    QImage alternateImage() const { return m_alternateImage; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage compose(const QImage& head, const QImage& body, const QImage& tail) const;

    QImage m_image;
    QImage m_alternateImage;
    bool m_vertical = false;
    QFont m_textFont;
    QColor m_foreColor = Qt::white;
    QColor m_backColor = Qt::transparent;
    Qt::Alignment m_textAlignment = Qt::AlignCenter;
};
