#pragma once

#include "Foundation/ThemeKit/ThemeColor.h"

#include <QWidget>

// A view filled with one colour. GUI thread.
class FSColorView : public QWidget {
    Q_OBJECT
public:
    explicit FSColorView(QWidget* parent = nullptr);

    ThemeColor color() const { return m_color; }
    void setColor(const ThemeColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ThemeColor m_color;
};
