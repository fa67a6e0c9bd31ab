#pragma once

#include <QScrollArea>

// The scroll area around the clip grid; it tells when the visible part of its content moves or
// changes size, so that the grid's views can follow. GUI thread.
class MTScrollView : public QScrollArea {
    Q_OBJECT
public:
    explicit MTScrollView(QWidget* parent = nullptr);

signals:
    void contentBoundsChanged();

protected:
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;
};
