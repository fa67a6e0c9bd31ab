#pragma once

#include <QDialog>

#include <memory>

class IM_ImageItem;
class QLabel;

// The "Attribute" window of one source picture: file name, type, size and resolution. GUI thread.
class ImageAttributeWndCtrl : public QDialog {
    Q_OBJECT
public:
    explicit ImageAttributeWndCtrl(QWidget* parent = nullptr);
    void setImageItem(std::shared_ptr<IM_ImageItem> item);
    const std::shared_ptr<IM_ImageItem>& imageItem() const { return m_item; }
    int runModal() { return exec(); }
    // The four values shown, in order.
    QStringList values() const;

private:
    std::shared_ptr<IM_ImageItem> m_item;
    QLabel* m_values[4] = {};
};
