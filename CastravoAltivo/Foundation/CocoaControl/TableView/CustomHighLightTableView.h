#pragma once

#include "Foundation/ThemeKit/ThemeColor.h"

#include <QTableView>

// A plain table whose only change is a settable selection colour (`tableViewSelete_Color` while
// none is set). GUI thread.
class CustomHighLightTableView : public QTableView {
    Q_OBJECT
public:
    explicit CustomHighLightTableView(QWidget* parent = nullptr);

    ThemeColor highlightColor() const { return m_highlightColor; }
    void setHighlightColor(const ThemeColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ThemeColor m_highlightColor;
};
