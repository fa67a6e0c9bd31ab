#pragma once

#include <QWidget>

// The white rounded backing (radius 4) behind the rows of an EditMenu.
class EditMenuBgView : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};
