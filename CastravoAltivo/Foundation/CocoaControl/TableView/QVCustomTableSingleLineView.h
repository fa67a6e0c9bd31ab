#pragma once

#include "Foundation/CocoaControl/TableView/QVCustomTableView.h"

// A custom table with a light stripe behind its odd, unselected rows that have content.
class QVCustomTableSingleLineView : public QVCustomTableView {
    Q_OBJECT
public:
    explicit QVCustomTableSingleLineView(QWidget* parent = nullptr);

protected:
    void drawRowBackground(QPainter& painter, int row, const QRect& rowRect) override;
};
