#pragma once

#include <QWidget>

// The row container of a fixed-size EditMenu: a plain view whose coordinates run top-down.
class BoxView : public QWidget {
public:
    using QWidget::QWidget;
};
