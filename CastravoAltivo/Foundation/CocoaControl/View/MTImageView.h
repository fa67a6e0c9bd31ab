#pragma once

#include <QImage>
#include <QWidget>

class MTImageViewDelegate;

// The thumbnail of a download-list row: the picture as a 126 × 70 rounded card, with the
// playlist marker in its bottom-right corner for items of a playlist. Entering reports to the
// delegate, every move repeats "entered" inside and "exited" outside, leaving reports "exited".
// GUI thread.
class MTImageView : public QWidget {
    Q_OBJECT
public:
    explicit MTImageView(QWidget* parent = nullptr);

    // Makes the card from the picture (the picture itself is not kept) and redraws.
    void setImage(const QImage& image);
    // The card.
    QImage image() const { return m_card; }
    bool isChildrenNode() const { return m_childrenNode; }
    void setIsChildrenNode(bool childrenNode);
    bool isTurboMode() const { return m_turboMode; }
    void setIsTurboMode(bool turbo) { m_turboMode = turbo; }
    // Not owned.
    MTImageViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(MTImageViewDelegate* delegate) { m_delegate = delegate; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QImage m_card;
    bool m_childrenNode = false;
    bool m_turboMode = false;
    MTImageViewDelegate* m_delegate = nullptr;
};
