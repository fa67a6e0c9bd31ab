/*
 * Turns item measurements into sizes, frames and drawing rectangles for the tool bar. Natural
 * sizes feed layoutFrames and contentExtent, the frames feed hitIndex, and drawPlan places the
 * image, label and badge inside one item's rectangle. No state is kept between calls, so the
 * margins assumed when measuring must agree with those used when drawing. Since y grows upward,
 * adding to y moves a piece towards the top of the bar.
 */
#include "Foundation/CocoaControl/ToolBar/ToolBarGeometry.h"

#include <algorithm>

namespace ToolBarGeometry {

namespace {

QSizeF itemSizeFor(const LayoutItem& item, const LayoutParameters& p)
{
    // One positive side is enough to count as fixed, and the size is then used whole: (0, 30)
    // gives a visible item no width.
    return hasFixedSize(p.fixedItemSize) ? p.fixedItemSize : item.natural;
}

bool contains(const QRectF& rect, const QPointF& point)
{
    // Leaving out the maximum edges means a point on the border of two touching frames belongs to
    // one of them only, and the zero rectangle of a hidden item holds no point.
    return point.x() >= rect.left() && point.x() < rect.right() && point.y() >= rect.top() && point.y() < rect.bottom();
}

} // namespace

QSizeF naturalItemSize(const ItemMetrics& item, bool horizontal, const QSizeF& barSize)
{
    const qreal m = item.margin;
    const QSizeF& L = item.label;
    const QSizeF& N = item.normalImage;
    switch (item.position) {
    case LabelOnly:
        return {L.width() + 2 * m, barSize.height()};
    case ImageOnly:
        if (!item.hasMeasureImage) {
            return {25, 25};
        }
        return {N.width() + 2 * m, barSize.height()};
    case ImageLeft:
        // With a label 40 wide, an image 16 wide and margin 5 this gives 76. drawPlan uses one
        // margin before the image and one before the label, which leaves two at the right.
        return {L.width() + N.width() + 4 * m, barSize.height()};
    case ImageTop:
        return {horizontal ? N.width() : barSize.width() - 4, L.height() + N.height() + 4 * m};
    case Background:
        return {item.hasMeasureImage ? N.width() + 2 * m : L.width() + 2 * m, barSize.height()};
    case ImageAboveLabelGroup:
        return {N.width() >= L.width() ? N.width() + 2 * m : L.width() + 2 * m, barSize.height()};
    default:
        return {0, 0};
    }
}

QRectF badgeRect(const QRectF& R, const std::optional<QRectF>& anchor)
{
    // The radius is a tenth of the item's width, at most 5. For an item 40 wide at x 0 it is 4; an
    // anchor from 12 to 28 leaves 12 on each side, more than 4, so the badge starts at 28 - 4 - 2
    // = 22.
    const float r = std::min(5.0f, float(R.width()) / 10.0f);
    qreal x = R.x() + R.width() - 3 * r + 2;
    if (anchor) {
        x = (R.width() - anchor->width()) / 2 > r ? anchor->x() + anchor->width() - r - 2 : R.x() + R.width() - r - 2;
    }
    return {x, R.y() + R.height() - 4 * r, 2 * r, 2 * r};
}

ItemDrawPlan drawPlan(const ItemMetrics& item, const QRectF& R, bool newOrHot, bool backgroundSlice)
{
    ItemDrawPlan plan;
    const qreal m = item.margin;
    const QSizeF& L = item.label;
    const QSizeF& C = item.currentImage;
    const QSizeF& N = item.normalImage;
    const bool hasC = item.hasCurrentImage;
    switch (item.position) {
    case LabelOnly:
        if (item.hasLabel) {
            qreal x = R.x() + m;
            // Spare width is split evenly: R 100 wide, label 40 and margin 5 give 5 + 25 = 30. In
            // a narrower R the label keeps its left margin and may run past the right edge.
            if (R.width() > L.width() + 2 * m) {
                x += (R.width() - L.width() - 2 * m) / 2;
            }
            plan.label = QRectF(x, R.y() + (R.height() - L.height()) / 2, L.width(), L.height());
            plan.labelOneLine = true;
        }
        break;
    case ImageOnly:
        if (hasC) {
            const QSizeF drawn = R.height() > C.height() ? C : R.size();
            plan.image = QRectF(R.x() + m, R.y() + (R.height() - drawn.height()) / 2, drawn.width(), drawn.height());
            plan.anchor = plan.image;
        }
        break;
    case ImageLeft:
        if (hasC) {
            plan.image = QRectF(R.x() + m, R.y() + (R.height() - C.height()) / 2, C.width(), C.height());
            plan.anchor = plan.image;
        }
        if (item.hasLabel) {
            // Uses the normal image's width, not the current one's, so the label stays put when
            // the state's image has another width.
            const qreal x = hasC ? R.x() + m + m + N.width() : R.x() + m;
            plan.label = QRectF(x, R.y() + (R.height() - L.height()) / 2, L.width(), L.height());
            plan.labelOneLine = true;
        }
        break;
    case ImageTop: {
        if (hasC) {
            plan.image =
                QRectF(R.x() + (R.width() - C.width()) / 2, R.y() + R.height() - m - C.height(), C.width(), C.height());
            plan.anchor = plan.image;
        }
        if (item.hasLabel) {
            const qreal imageHeight = hasC ? C.height() : 0;
            // The label gets the height left under the image: with R 60 high, image 24 and margin
            // 5 it is 31, just where the image begins.
            plan.label = QRectF(R.x() + 2, R.y(), R.width() - 4, R.height() - imageHeight - m);
        }
        break;
    }
    case Background: {
        QRectF B = R;
        if (hasC) {
            const QSizeF drawn = R.height() > C.height() ? C : R.size();
            B = QRectF(R.x(), R.y() + (R.height() - drawn.height()) / 2, drawn.width(), drawn.height());
            plan.image = B;
        } else {
            plan.background = B;
        }
        plan.anchor = B;
        if (item.hasLabel) {
            plan.label = QRectF(B.x() + m, B.y() + (B.height() - L.height()) / 2, B.width() - 2 * m, L.height());
        }
        break;
    }
    case ImageAboveLabelGroup: {
        if (backgroundSlice) {
            plan.background = R;
        }
        qreal g = 0;
        if (hasC) {
            plan.icoFrame = R;
            // Centres image, gap of 5 and label as one group. With R 60 high, image 24 and label
            // 16, g is 7.5: the label starts at 7.5 and the image at 28.5. Without an image g
            // stays 0 and the label sits at the bottom.
            g = (R.height() - C.height() - 5 - L.height()) / 2;
            plan.image = QRectF(R.x() + (R.width() - N.width()) / 2, R.y() + g + L.height() + 5, N.width(), N.height());
        }
        if (item.hasLabel) {
            plan.label = QRectF(R.x() + 2, R.y() + g, R.width() - 4, L.height());
        }
        break;
    }
    default:
        break;
    }
    if (newOrHot) {
        plan.badge = badgeRect(R, plan.anchor);
    }
    return plan;
}

QList<QRectF> layoutFrames(const QList<LayoutItem>& items, int shownCount, const LayoutParameters& p)
{
    QList<QRectF> frames;
    QPointF point = p.horizontal ? QPointF(0, p.itemMoveUpPix) : QPointF(0, p.barSize.height());
    const int count = std::min<int>(shownCount, int(items.size()));
    for (int i = 0; i < count; ++i) {
        const LayoutItem& item = items.at(i);
        if (!item.visible) {
            // A hidden item still gets an entry, so that a frame's index stays equal to its item's
            // index.
            frames.append(QRectF(point, QSizeF(0, 0)));
            continue;
        }
        const QSizeF size = itemSizeFor(item, p);
        if (!p.horizontal) {
            // A frame's origin is its lower edge, so the point moves down before the frame is
            // recorded: in a bar 100 high, two items of 30 start at 70 and 40. itemSpace is not
            // applied in a column.
            point.ry() -= size.height();
        }
        frames.append(QRectF(point, size));
        if (p.horizontal) {
            point.rx() += size.width() + p.itemSpace;
        }
    }
    return frames;
}

QSize contentExtent(const QList<LayoutItem>& items, int shownCount, const LayoutParameters& p)
{
    qreal width = 0;
    qreal height = 0;
    const int count = std::min<int>(shownCount, int(items.size()));
    for (int i = 0; i < count; ++i) {
        if (items.at(i).visible) {
            const QSizeF size = itemSizeFor(items.at(i), p);
            // The space is also added after the last item: widths 40 and 50 with space 2 give 94.
            width += size.width() + p.itemSpace;
            height += size.height();
        }
    }
    if (p.horizontal) {
        return {int(width), int(p.barSize.height())};
    }
    return {int(p.barSize.width()), int(height)};
}

int hitIndex(const QList<QRectF>& frames, const QPointF& point, int shownCount)
{
    for (int i = 0; i < frames.size(); ++i) {
        if (contains(frames.at(i), point)) {
            return i < shownCount ? i : -1;
        }
    }
    return -1;
}

} // namespace ToolBarGeometry
