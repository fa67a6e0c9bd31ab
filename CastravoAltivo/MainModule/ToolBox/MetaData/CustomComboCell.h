#pragma once

#include "Foundation/CocoaControl/Control/MGComboBoxCell.h"

#include <QImage>
#include <QMutex>

// The editable combo of the metadata editor that can draw a background picture stretched over
// itself instead of its field; its text and arrow are drawn on top. Without a picture it looks
// like the kit's combo. The picture may be set from any thread.
class CustomComboCell : public MGComboBoxCell {
    Q_OBJECT
public:
    explicit CustomComboCell(QWidget* parent = nullptr) : MGComboBoxCell(parent) {}

    QImage backgroundImg() const;
    void setBackgroundImg(const QImage& image);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    mutable QMutex m_lock;
    QImage m_backgroundImg;
};
