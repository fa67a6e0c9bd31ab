/*
 * Paints a clip-shaped flag from a sliced image on main tracks and nothing on others, and manages
 * the lifetime of its mark view.
 */
#include "DragFlagView.h"

#include "MarkDstView.h"

#include "Foundation/UIManager/ImageDrawingHelpers.h"
#include "Foundation/UIManager/UIManager.h"

#include <QPaintEvent>
#include <QPainter>

namespace {
bool isMainTrack(int64_t trackType)
{
    return trackType == 0 || trackType == 1;
}
} // namespace

DragFlagView::DragFlagView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

DragFlagView::~DragFlagView()
{
    // The QPointer is null if something else, such as a parent widget, has already deleted the
    // view, so it is not deleted twice.
    delete m_markDstView.data();
}

void DragFlagView::setTrackType(int64_t type)
{
    m_trackType = type;
    update();
}

MarkDstView* DragFlagView::markDstView() const
{
    return m_markDstView;
}

void DragFlagView::setMarkDstView(MarkDstView* view)
{
    // Setting the same view again must not delete it; a different one, or null, deletes the old.
    if (m_markDstView != view) {
        delete m_markDstView.data();
    }
    m_markDstView = view;
}

QString DragFlagView::trimBorderImageName() const
{
    return isMainTrack(m_trackType) ? QStringLiteral("DragFlagView_BG_") : QString();
}

void DragFlagView::paintEvent(QPaintEvent* event)
{
    const QString name = trimBorderImageName();
    const QImage image = name.isEmpty() ? QImage() : UIManager::sliceNamedInMain(name);
    if (image.isNull()) {
        return;
    }
    QPainter painter(this);
    const int minWidth = isMainTrack(m_trackType) ? 15 : 7;
    // At 15 px or less the image is scaled whole to the flag; wider flags use the three-part
    // drawing.
    if (width() <= minWidth) {
        painter.drawImage(QRectF(rect()), image);
    } else {
        drawImage3PartInVisibleRectOfViewBounds(painter, image, true, QRectF(event->rect()), QRectF(rect()));
    }
}
