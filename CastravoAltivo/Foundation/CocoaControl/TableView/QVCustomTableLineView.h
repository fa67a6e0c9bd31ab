#pragma once

#include "Foundation/CocoaControl/TableView/QVCustomTableView.h"

// A custom table with a dark one-point line under its odd rows that have content (while `drawLine` is on).
class QVCustomTableLineView : public QVCustomTableView {
    Q_OBJECT
public:
    explicit QVCustomTableLineView(QWidget* parent = nullptr);

    bool drawLine() const { return m_drawLine; }
    void setDrawLine(bool draw) { m_drawLine = draw; }

protected:
    void drawRowForeground(QPainter& painter, int row, const QRect& rowRect) override;

private:
    bool m_drawLine = false;
};
