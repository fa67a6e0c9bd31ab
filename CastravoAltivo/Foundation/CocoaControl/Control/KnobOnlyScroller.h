#pragma once

#include "Foundation/ThemeKit/ThemeColor.h"

#include <QScrollBar>

// A scroller that draws only its knob, over an optional background colour; scrolling and hit
// testing stay the platform's. GUI thread.
class KnobOnlyScroller : public QScrollBar {
    Q_OBJECT
public:
    explicit KnobOnlyScroller(Qt::Orientation orientation = Qt::Vertical, QWidget* parent = nullptr);

    ThemeColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const ThemeColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ThemeColor m_backgroundColor;
};
