#pragma once

#include <QColor>
#include <QHeaderView>

#include <cstdint>

// A flat column header that paints itself whole: background, top and bottom lines, column
// dividers and the column titles (in its own text colour, indented by `leftMargin`); the sections
// themselves are never drawn. Setters only store: the caller redraws. GUI thread.
class QVCustomTableHeaderView : public QHeaderView {
    Q_OBJECT
public:
    explicit QVCustomTableHeaderView(QWidget* parent = nullptr);

    bool drawDivider() const { return m_drawDivider; }
    void setDrawDivider(bool draw) { m_drawDivider = draw; }
    bool drawTopLine() const { return m_drawTopLine; }
    void setDrawTopLine(bool draw) { m_drawTopLine = draw; }
    bool drawBottomLine() const { return m_drawBottomLine; }
    void setDrawBottomLine(bool draw) { m_drawBottomLine = draw; }
    QColor dividerColor() const { return m_dividerColor; }
    void setDividerColor(const QColor& color) { m_dividerColor = color; }
    QColor topLineColor() const { return m_topLineColor; }
    void setTopLineColor(const QColor& color) { m_topLineColor = color; }
    QColor bottomLineColor() const { return m_bottomLineColor; }
    void setBottomLineColor(const QColor& color) { m_bottomLineColor = color; }
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor& color) { m_textColor = color; }
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor& color) { m_backgroundColor = color; }
    uint64_t leftMargin() const { return m_leftMargin; }
    void setLeftMargin(uint64_t margin) { m_leftMargin = margin; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_drawDivider = true;
    bool m_drawTopLine = true;
    bool m_drawBottomLine = true;
    QColor m_dividerColor;
    QColor m_topLineColor;
    QColor m_bottomLineColor;
    QColor m_textColor;
    QColor m_backgroundColor;
    uint64_t m_leftMargin = 4;
};
