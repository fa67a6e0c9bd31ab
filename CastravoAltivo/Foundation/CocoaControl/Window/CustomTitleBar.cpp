/*
 * Draws a window's title bar and turns clicks and drags on it into operations on window(), the
 * top-level widget that holds it. The constructor creates the three buttons and wires them to
 * close, minimise and zoom. Accessory views are kept as guarded records: adding one recomputes the
 * bar's fixed height, lays the children out again and raises the buttons. The buttons and the
 * title stay within the top kDefaultHeight points however tall the bar becomes.
 */
#include "Foundation/CocoaControl/Window/CustomTitleBar.h"

#include "Foundation/CocoaControl/Control/MGHoverButton.h"
#include "Foundation/ThemeKit/ThemeColor.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace {

constexpr int kButtonSize = 14;
constexpr int kButtonLeft = 10;
constexpr int kButtonPitch = 22;

MGHoverButton* makeButton(QWidget* parent, const char* normal, const char* hover, const QString& toolTip)
{
    auto* button = new MGHoverButton(parent);
    button->setDrawMode(0);
    button->setImageName(QStringLiteral("window"));
    button->setNormalSliceName(QLatin1String(normal));
    button->setHoverSliceName(QLatin1String(hover));
    // The pressed state shares the hover picture.
    button->setDownSliceName(QLatin1String(hover));
    button->setFixedSize(kButtonSize, kButtonSize);
    // Clicking a title-bar button leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolTip(toolTip);
    return button;
}

} // namespace

CustomTitleBar::CustomTitleBar(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(kDefaultHeight);
    m_buttons[WindowCloseButton] = makeButton(this, "TitleBar_Close_Normal_", "TitleBar_Close_Hover_", tr("Close"));
    m_buttons[WindowMiniaturizeButton] =
        makeButton(this, "TitleBar_Mini_Normal_", "TitleBar_Mini_Hover_", tr("Minimize"));
    m_buttons[WindowZoomButton] = makeButton(this, "TitleBar_Zoom_Normal_", "TitleBar_Zoom_Hover_", tr("Zoom"));
    connect(m_buttons[WindowCloseButton], &QAbstractButton::clicked, this, [this] { window()->close(); });
    connect(m_buttons[WindowMiniaturizeButton], &QAbstractButton::clicked, this, [this] { window()->showMinimized(); });
    connect(m_buttons[WindowZoomButton], &QAbstractButton::clicked, this, &CustomTitleBar::toggleZoom);
    layoutChildren();
}

MGHoverButton* CustomTitleBar::standardWindowButton(WindowButtonKind kind) const
{
    // The kind is used directly as an array index, so a value outside 0 to 2 gives null.
    if (kind < WindowCloseButton || kind > WindowZoomButton) {
        return nullptr;
    }
    return m_buttons[kind];
}

void CustomTitleBar::setTitleHidden(bool hidden)
{
    m_titleHidden = hidden;
    update();
}

void CustomTitleBar::addAccessoryView(QWidget* view, int height)
{
    if (!view) {
        return;
    }
    // Read before layoutChildren gives the view its new frame, since the bar's growth depends on
    // the height the view arrived with.
    const int ownHeight = view->height();
    view->setParent(this);
    // Drops records whose view has been deleted, and an earlier record of this view, so adding a
    // view again replaces its entry.
    m_accessories.removeIf([view](const Accessory& a) { return !a.view || a.view == view; });
    m_accessories.append(Accessory{view, std::max(0, height), ownHeight});
    view->show();
    updateHeight();
    layoutChildren();
    // The standard buttons stay above every accessory, so they remain clickable.
    for (MGHoverButton* button : m_buttons) {
        button->raise();
    }
}

QList<QWidget*> CustomTitleBar::accessoryViews() const
{
    QList<QWidget*> views;
    for (const Accessory& a : m_accessories) {
        if (a.view) {
            views.append(a.view);
        }
    }
    return views;
}

void CustomTitleBar::updateHeight()
{
    int tallest = 0;
    for (const Accessory& a : m_accessories) {
        if (a.view) {
            tallest = std::max(tallest, a.ownHeight);
        }
    }
    // An accessory 50 high gives 28 + 22 = 50, while one 20 high leaves the bar at 28.
    setFixedHeight(kDefaultHeight + std::max(0, tallest - kDefaultHeight));
}

void CustomTitleBar::layoutChildren()
{
    // The buttons land at y = 7 and x = 10, 32 and 54, in the order of WindowButtonKind.
    const int y = (kDefaultHeight - kButtonSize) / 2;
    int x = kButtonLeft;
    for (MGHoverButton* button : m_buttons) {
        button->move(x, y);
        x += kButtonPitch;
    }
    for (const Accessory& a : m_accessories) {
        if (a.view) {
            a.view->setGeometry(0, 0, width(), a.height);
        }
    }
}

void CustomTitleBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), ThemeColor::titleBarColor().color());
    // The line follows the real bottom edge, so it moves down when accessories make the bar grow.
    painter.fillRect(QRect(0, height() - 1, width(), 1), ThemeColor::titleBarBottomLineColor().color());
    if (!m_titleHidden && !window()->windowTitle().isEmpty()) {
        QFont font(QStringLiteral("Noto Sans"));
        font.setPixelSize(13);
        painter.setFont(font);
        painter.setPen(ThemeColor::commonTextColor().color());
        // The button area, 10 + 3 * 22 = 76, is kept free on both sides so that the title is
        // centred in the whole bar. At width 400 the band is 248 wide; below 152 it is empty.
        const int reserved = kButtonLeft + 3 * kButtonPitch;
        const QRect band(reserved, 0, std::max(0, width() - 2 * reserved), kDefaultHeight);
        painter.drawText(band, Qt::AlignCenter | Qt::TextSingleLine,
                         painter.fontMetrics().elidedText(window()->windowTitle(), Qt::ElideRight, band.width()));
    }
}

void CustomTitleBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
}

void CustomTitleBar::mousePressEvent(QMouseEvent* event)
{
    // windowHandle() is null until the native window exists. After startSystemMove the window
    // system carries out the drag.
    if (event->button() == Qt::LeftButton && window()->windowHandle()) {
        window()->windowHandle()->startSystemMove();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void CustomTitleBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Hiding the zoom button also turns off zooming by double click.
    if (event->button() == Qt::LeftButton && m_buttons[WindowZoomButton]->isVisible()) {
        toggleZoom();
        event->accept();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

void CustomTitleBar::toggleZoom()
{
    QWidget* top = window();
    if (top->isMaximized()) {
        top->showNormal();
    } else {
        top->showMaximized();
    }
}
