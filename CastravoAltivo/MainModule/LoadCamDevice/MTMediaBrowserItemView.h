#pragma once

#include "MainModule/LoadCamDevice/MTMediaBrowserViewCell.h"

class MTMediaBrowserItemViewDelegate;
class QCheckBox;
class QToolButton;

// The clip grid's thumbnail cell: the picture with a play button that shows while the pointer is
// over it, and a check box under it titled with the clip's name (the cell's own text stays
// hidden). GUI thread.
class MTMediaBrowserItemView : public MTMediaBrowserViewCell {
    Q_OBJECT
public:
    static constexpr int kPlayButtonWidth = 52;
    static constexpr int kPlayButtonHeight = 55;

    MTMediaBrowserItemView(int32_t style, const QString& reuseIdentifier, QWidget* parent = nullptr);
    // The thumbnail style with the default identifier.
    explicit MTMediaBrowserItemView(QWidget* parent = nullptr);

    void reset() override;
    QCheckBox* checkBox() const { return m_checkBox; }
    QToolButton* playButton() const { return m_playButton; }
    // In the cell's bottom-left coordinates.
    QRectF checkBoxFrame() const;
    QRectF playButtonFrame() const;

    MTMediaBrowserItemViewDelegate* itemDelegate() const { return m_itemDelegate; }
    void setItemDelegate(MTMediaBrowserItemViewDelegate* delegate) { m_itemDelegate = delegate; }

    void checkBoxStateChanged();
    void playButtonClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void trackPointer(const QPointF& position);

    QCheckBox* m_checkBox = nullptr;
    QToolButton* m_playButton = nullptr;
    MTMediaBrowserItemViewDelegate* m_itemDelegate = nullptr;
};
