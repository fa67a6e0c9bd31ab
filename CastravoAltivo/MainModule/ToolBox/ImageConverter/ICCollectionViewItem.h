#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

class IM_ImageItemCtrl;
class ICCollectionView;
class MGCheckButton;
class QToolButton;

// One cell of the picture grid: the edited thumbnail, the name, the output line, the status mark,
// its own check box and, while the pointer is over it, the delete, size, crop and effect buttons.
// Sends its commands to the grid. GUI thread.
class ICCollectionViewItem : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 176;
    static constexpr int kHeight = 206;

    ICCollectionViewItem(ICCollectionView* grid, std::shared_ptr<IM_ImageItemCtrl> item);

    const std::shared_ptr<IM_ImageItemCtrl>& representedObject() const { return m_item; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    // Re-reads the picture's state (check box, output line, status).
    void reload();
    // The mark shown for a status ("" for none): 2 done, 3 failed, 4 cancelled, 1 busy.
    static QString statusMark(int64_t status);

    MGCheckButton* checkButton() const { return m_check; }
    QToolButton* deleteButton() const { return m_delete; }
    QToolButton* settingsButton() const { return m_settings; }
    QToolButton* cropButton() const { return m_crop; }
    QToolButton* effectButton() const { return m_effect; }
    bool isHovered() const { return m_hover; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void setHover(bool hover);
    void send(int command);

    QPointer<ICCollectionView> m_grid;
    std::shared_ptr<IM_ImageItemCtrl> m_item;
    MGCheckButton* m_check = nullptr;
    QToolButton* m_delete = nullptr;
    QToolButton* m_settings = nullptr;
    QToolButton* m_crop = nullptr;
    QToolButton* m_effect = nullptr;
    bool m_selected = false;
    bool m_hover = false;
};
