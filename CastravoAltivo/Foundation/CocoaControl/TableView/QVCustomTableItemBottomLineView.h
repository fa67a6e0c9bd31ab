#pragma once

#include "Foundation/CocoaControl/TableView/QVCustomTableView.h"

// A custom table with a light one-point line under every row.
class QVCustomTableItemBottomLineView : public QVCustomTableView {
    Q_OBJECT
public:
    explicit QVCustomTableItemBottomLineView(QWidget* parent = nullptr);

protected:
    void drawRowForeground(QPainter& painter, int row, const QRect& rowRect) override;
};
