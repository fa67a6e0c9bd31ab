#pragma once

#include <QWidget>

// A view that hands context-menu requests to the widget under it, so a row's menu opens over its
// plain parts as well. GUI thread.
class DownloadedView : public QWidget {
    Q_OBJECT
public:
    explicit DownloadedView(QWidget* parent = nullptr);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
};
