/*
 * Turns drags of files or outline rows into a path list for the delegate. Entering decides whether
 * the drag is taken, using droppedPaths and shouldAcceptPaths; the drop extracts the paths again
 * and passes on the full list, so the delegate has to filter it.
 */
#include "MainModule/ToolBox/VideoCompress/DragView.h"

#include "Basterra/IM_Logger.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

DragView::DragView(QWidget* parent) : QWidget(parent)
{
    // Draws nothing: it lies over or behind what shows the drop place.
    setAcceptDrops(true);
}

void DragView::setSupportFileType(const QStringList& extensions)
{
    m_types.append(extensions);
}

bool DragView::shouldAcceptPaths(const QStringList& paths) const
{
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (info.isDir()) {
            if (m_supportFolder) {
                return true;
            }
            // A folder is judged by the folder setting alone, so one named "clips.mp4" does not
            // pass through its extension.
            continue;
        }
        if (m_types.contains(info.suffix().toLower())) {
            return true;
        }
    }
    return false;
}

QStringList DragView::droppedPaths(const QMimeData* data)
{
    QStringList paths;
    if (!data) {
        return paths;
    }
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile()) {
            paths.append(url.toLocalFile());
        }
    }
    // The private type is read only when no local file URL was found, so a drag carrying both does
    // not list its files twice.
    if (paths.isEmpty() && data->hasFormat(kMyCustomOutlineViewPboardType)) {
        const QString text = QString::fromUtf8(data->data(kMyCustomOutlineViewPboardType));
        for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            paths.append(line.trimmed());
        }
    }
    return paths;
}

void DragView::dragEnterEvent(QDragEnterEvent* event)
{
    IM_Logger::share().logInfo("Dragging Entered......");
    if (shouldAcceptPaths(droppedPaths(event->mimeData()))) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void DragView::dragMoveEvent(QDragMoveEvent* event)
{
    // No second check is needed here: Qt sends move events only after the enter event was
    // accepted.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void DragView::dropEvent(QDropEvent* event)
{
    const QStringList paths = droppedPaths(event->mimeData());
    event->setDropAction(Qt::CopyAction);
    event->accept();
    if (m_delegate) {
        m_delegate->dragViewDidDragEnd(this, paths);
    }
}
