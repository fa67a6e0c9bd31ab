#pragma once

#include <QColor>
#include <QWidget>

// Fills the corner above a custom table's vertical scroller so that it continues the header:
// the background colour with optional top and bottom lines. Invalid colours mean the platform's
// control colour (fill) and grid colour (lines). GUI thread.
class CustomerCornerView : public QWidget {
    Q_OBJECT
public:
    explicit CustomerCornerView(QWidget* parent = nullptr);

    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor& color)
    {
        m_backgroundColor = color;
        update();
    }
    bool drawTopLine() const { return m_drawTopLine; }
    void setDrawTopLine(bool draw)
    {
        m_drawTopLine = draw;
        update();
    }
    bool drawBottomLine() const { return m_drawBottomLine; }
    void setDrawBottomLine(bool draw)
    {
        m_drawBottomLine = draw;
        update();
    }
    QColor toplineColor() const { return m_toplineColor; }
    void setToplineColor(const QColor& color)
    {
        m_toplineColor = color;
        update();
    }
    QColor bottomlineColor() const { return m_bottomlineColor; }
    void setBottomlineColor(const QColor& color)
    {
        m_bottomlineColor = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_backgroundColor;
    bool m_drawTopLine = false;
    bool m_drawBottomLine = false;
    QColor m_toplineColor;
    QColor m_bottomlineColor;
};
