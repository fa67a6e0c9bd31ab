#pragma once

#include <QWidget>

// A plain window for looking at a player's picture while debugging; nothing makes one.
class DebugWindow : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    ~DebugWindow() override;
};
