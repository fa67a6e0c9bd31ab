#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>

class QPainter;

// The cell under a row of the media lists: it hosts the row controller's widget in the table and
// paints the ground under it, the selection colour under a selected row and the list colour under
// the others, so a row widget without a ground of its own sits on the list's look. The widget is
// not owned. GUI thread.
class DownloadCell {
public:
    QWidget* cellView() const { return m_cellView; }
    // Keeps `view` and makes it a child of `controlView` unless it already is one.
    void setCellView(QWidget* view, QWidget* controlView);
    // Fills `frame` with "tableViewSelete_Color" when highlighted, else "tableViewcommon_Color".
    static void drawWithFrame(QPainter& painter, const QRect& frame, bool highlighted);

private:
    QPointer<QWidget> m_cellView;
};
