// Both slider cells (enabled, disabled, with tick marks), the slider bar at 0, half and the end
// and with a range highlight, and the scrollers beside lists.

#include "GalleryPages.h"

#include "Foundation/CocoaControl/Cell/CustomSliderCell.h"
#include "Foundation/CocoaControl/Cell/QVCustomSliderCell.h"
#include "Foundation/CocoaControl/Control/CustomSlider.h"
#include "Foundation/CocoaControl/Control/CustomSliderBar.h"
#include "Foundation/CocoaControl/Control/CustomizeScroller.h"
#include "Foundation/CocoaControl/Control/MGScroller.h"
#include "Foundation/CocoaControl/Control/MyScroller.h"

#include <QApplication>
#include <QEnterEvent>
#include <QListWidget>
#include <QPainter>

namespace GalleryPages {

namespace {

// Keeps a scroller lit as if the pointer stayed over it: the offscreen pointer leaves it at show.
class KeepHovered : public QObject {
public:
    using QObject::QObject;
    // A true result swallows the event, so the watched widget never handles Leave; for other event
    // types the result is false and delivery goes on as usual.
    bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::Leave; }
};

class HighlightedBar : public CustomSliderBar {
protected:
    void paintEvent(QPaintEvent* event) override
    {
        // The base class paints first so that the highlight lies over the bar. The painter is
        // opened only after that call returns, since Qt allows one active painter on a widget at a
        // time.
        CustomSliderBar::paintEvent(event);
        QPainter painter(this);
        drawHighlightFrom(painter, 450, 750);
    }
};

// Variant 0 is enabled at 30, variant 1 disabled at 30, and variant 2 enabled at 50 with tick
// marks every 10. This order must match the column heads in buildSlidersPage().
template <typename Cell> QList<QWidget*> sliders()
{
    QList<QWidget*> row;
    for (int variant = 0; variant < 3; ++variant) {
        auto* slider = new CustomSlider(std::make_unique<Cell>(), Qt::Horizontal);
        slider->setRange(0, 100);
        slider->setValue(variant == 2 ? 50 : 30);
        slider->setEnabled(variant != 1);
        if (variant == 2) {
            slider->setTickPosition(QSlider::TicksBelow);
            slider->setTickInterval(10);
        }
        slider->setFixedSize(180, 21);
        row << slider;
    }
    return row;
}

// Forty rows do not fit in a height of 160, so the scroller has something to scroll. The colours
// are set through the palette of the view alone.
QListWidget* list(QScrollBar* scroller)
{
    auto* view = new QListWidget;
    for (int i = 1; i <= 40; ++i) {
        view->addItem(QStringLiteral("Clip %1.mp4").arg(i));
    }
    view->setFrameShape(QFrame::NoFrame);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Base, QColor(47, 43, 44));
    palette.setColor(QPalette::Text, QColor(177, 177, 177));
    view->setPalette(palette);
    // The view takes ownership of the scroller and deletes the bar it had before, so a scroller
    // passed in must not be shared between two lists.
    view->setVerticalScrollBar(scroller);
    view->setFixedSize(180, 160);
    view->verticalScrollBar()->setValue(8);
    return view;
}

} // namespace

void buildSlidersPage(QWidget&, QGridLayout* grid)
{
    for (int c = 0; c < 3; ++c) {
        const char* heads[] = {"enabled", "disabled", "tick marks"};
        // The heads start at column 1, which leaves column 0 free beside them.
        grid->addWidget(caption(QLatin1String(heads[c])), 0, c + 1);
    }
    addRow(grid, QStringLiteral("image slider cell"), sliders<QVCustomSliderCell>());
    addRow(grid, QStringLiteral("colour slider cell"), sliders<CustomSliderCell>());

    QList<QWidget*> bars;
    // The explicit int64_t gives the braced list a single element type. Against the length of 1000
    // the three positions are the start, the middle and the end.
    for (int64_t pos : {int64_t(0), int64_t(500), int64_t(1000)}) {
        auto* bar = new CustomSliderBar;
        bar->setFixedSize(180, 20);
        bar->setLength(1000);
        bar->setPos(pos);
        bars << bar;
    }
    addRow(grid, QStringLiteral("slider bar (0, half, end)"), bars);
    auto* highlighted = new HighlightedBar;
    highlighted->setFixedSize(180, 20);
    highlighted->setLength(1000);
    highlighted->setPos(200);
    addRow(grid, QStringLiteral("with a range highlight"), {highlighted});

    auto* unlit = new CustomizeScroller(Qt::Vertical);
    auto* lit = new CustomizeScroller(Qt::Vertical);
    auto* page = new CustomizeScroller(Qt::Vertical);
    // Of the three CustomizeScroller objects only this one gets awakeFromNib(), so the row shows
    // it next to two that do not.
    page->awakeFromNib();
    auto* thin = new MGScroller(Qt::Vertical);
    thin->setCurrentColor(QColor(47, 43, 44));
    addRow(grid, QStringLiteral("scrollers (slice knob, lit, on a page, thin)"),
           {list(unlit), list(lit), list(page), list(thin)});
    addRow(grid, QStringLiteral("image scroller"), {list(new MyScroller(Qt::Vertical))});
    // The filter is a child of the scroller and is destroyed with it. It is in place before the
    // enter event below is sent.
    lit->installEventFilter(new KeepHovered(lit));
    // sendEvent() delivers at once and does not take ownership, so the event can live on the
    // stack.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(lit, &enter);
}

} // namespace GalleryPages
