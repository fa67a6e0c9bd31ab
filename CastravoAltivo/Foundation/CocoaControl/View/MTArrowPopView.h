#pragma once

#include <QImage>
#include <QStringList>
#include <QWidget>

#include <cstdint>

class MTArrowPopView;

// Told on the GUI thread of a press on a row; `row` counts the texts in the order they were added.
class MTArrowPopViewDelegate {
public:
    virtual ~MTArrowPopViewDelegate() = default;
    virtual void popViewDidClickAtRow(MTArrowPopView* view, int64_t row, int64_t type) = 0;
};

// A small pop-up list of text rows on a three-part background. Rows stack upward from the
// bottom, 20 points apart, the first added text on top; the pointer's band is 25 points
// (trunc((y - 11) / 25) in the view's bottom-left coordinates). GUI thread.
class MTArrowPopView : public QWidget {
    Q_OBJECT
public:
    // Each non-empty name loads that resource image.
    MTArrowPopView(const QString& headPath, const QString& bodyPath, const QString& tailPath, bool isVertical,
                   QWidget* parent = nullptr);

    // The band under a point at height `y` (bottom-left coordinates), counted from the bottom.
    static int64_t rowAtHeight(qreal y);

    void addOneRowString(const QString& text);
    QStringList rowStrings() const { return m_rows; }
    int64_t type() const { return m_type; }
    void setType(int64_t type) { m_type = type; }
    MTArrowPopViewDelegate* delegate() const { return m_delegate; }
    // Not owned; reset it before the delegate goes away.
    void setDelegate(MTArrowPopViewDelegate* delegate) { m_delegate = delegate; }
    QImage headImg() const { return m_headImg; }
    void setHeadImg(const QImage& image) { m_headImg = image; }
    QImage bodyImg() const { return m_bodyImg; }
    void setBodyImg(const QImage& image) { m_bodyImg = image; }
    QImage tailImg() const { return m_tailImg; }
    void setTailImg(const QImage& image) { m_tailImg = image; }

    bool isHovering() const { return m_hover; }
    int64_t hoveredRow() const { return m_hoveredRow; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QImage m_headImg;
    QImage m_bodyImg;
    QImage m_tailImg;
    bool m_vertical = false;
    bool m_hover = false;
    int64_t m_hoveredRow = 0;
    QStringList m_rows; // most recently added first
    MTArrowPopViewDelegate* m_delegate = nullptr;
    int64_t m_type = 0;
};
