#include "DataModule/Download/View/DownloadedView.h"

#include <QContextMenuEvent>

DownloadedView::DownloadedView(QWidget* parent) : QWidget(parent) {}

void DownloadedView::contextMenuEvent(QContextMenuEvent* event)
{
    // Ignored, the request goes on to the parent, which opens its menu or lets it go.
    event->ignore();
}
