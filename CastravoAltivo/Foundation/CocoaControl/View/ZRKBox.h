#pragma once

#include "Foundation/ThemeKit/ThemeColor.h"

#include <QImage>
#include <QList>
#include <QPair>
#include <QWidget>

#include <cstdint>
#include <optional>

// A titled group box with drawing options chosen by bits. Colours are theme handles resolved at
// paint time, so a theme change shows at the next paint. GUI thread.
class ZRKBox : public QWidget {
    Q_OBJECT
public:
    enum DrawOption : uint64_t {
        BaseLine = 1,
        FillColor = 2,
        VerticalGradient = 4,
        PatternImage = 8,
        TitleUnderLine = 16,
    };
    // Gradient stops from the top (0) to the bottom (1).
    using Gradient = QList<QPair<double, ThemeColor>>;

    explicit ZRKBox(QWidget* parent = nullptr);

    uint64_t drawOption() const { return m_drawOption; }
    void setDrawOption(uint64_t option);
    double titleOffset() const { return m_titleOffset; }
    void setTitleOffset(double offset);
    // Unset follows the theme's splitter colour.
    ThemeColor baselineColor() const;
    void setBaselineColor(const ThemeColor& color);
    Gradient gradient() const { return m_gradient; }
    void setGradient(const Gradient& gradient);
    QImage pattern() const { return m_pattern; }
    void setPattern(const QImage& pattern);
    double titleUnderLineGap() const { return m_titleUnderLineGap; }
    void setTitleUnderLineGap(double gap);
    // The box's own fill colour; clear until set.
    ThemeColor fillColor() const { return m_fillColor; }
    void setFillColor(const ThemeColor& color);
    QString title() const { return m_title; }
    void setTitle(const QString& title);
    // The caption's colour; unset follows the palette's window text.
    std::optional<ThemeColor> titleColor() const { return m_titleColor; }
    void setTitleColor(const ThemeColor& color);

    // Where the title is drawn: along the top, at titleOffset.
    QRectF titleRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void drawBaseLineInRect(QPainter& painter, const QRectF& rect) const;
    void drawTitleUnderLine(QPainter& painter) const;

    uint64_t m_drawOption = 0;
    double m_titleOffset = 0;
    std::optional<ThemeColor> m_baselineColor;
    Gradient m_gradient;
    QImage m_pattern;
    double m_titleUnderLineGap = 0;
    ThemeColor m_fillColor = ThemeColor::plainColor(Qt::transparent);
    QString m_title;
    std::optional<ThemeColor> m_titleColor;
};
