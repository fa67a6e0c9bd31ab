#pragma once

#include <QWidget>

// The clip browser's ground: a light grey rounded panel on the see-through window. GUI thread.
class MTVIdeoBrowserWindowContentView : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kCornerRadius = 5;

    explicit MTVIdeoBrowserWindowContentView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
