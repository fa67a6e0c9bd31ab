#pragma once

#include <QWidget>

// The empty placeholder a move leaves over the slot where the dragged clips would land.
class MarkDstView : public QWidget {
    Q_OBJECT
public:
    explicit MarkDstView(QWidget* parent = nullptr);
};
