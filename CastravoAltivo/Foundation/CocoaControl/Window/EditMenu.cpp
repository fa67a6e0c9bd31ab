/*
 * Builds a pop-up menu in one of three ways, lays out its rows and handles the pointer until it
 * closes. The image and view builds place each row as it is added; the fixed-size build collects
 * rows by title and needs arrangeFrame before they appear. popUpAtPoint tells the delegate, then
 * shows and activates the window. Releases go through mouseUpAt, which closes the menu before
 * sending a row's action, and hideMenu is the common way out that tells the delegate.
 */
#include "Foundation/CocoaControl/Window/EditMenu.h"

#include "Foundation/CocoaControl/Window/BoxView.h"
#include "Foundation/CocoaControl/Window/EditMenuBgView.h"
#include "Platform/Geometry.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

QColor colorWithHexString(const QString& text)
{
    const QColor clear(0, 0, 0, 0);
    QString s = text.trimmed().toUpper();
    // The length is checked before a prefix is removed and again after it, so that exactly six
    // characters reach pair().
    if (s.size() <= 5) {
        return clear;
    }
    if (s.startsWith(QLatin1String("0X"))) {
        s = s.mid(2);
    }
    if (s.startsWith(QLatin1Char('#'))) {
        s = s.mid(1);
    }
    if (s.size() != 6) {
        return clear;
    }
    // A pair is read from its start and stops at the first character that is not a hex digit.
    auto pair = [&s](int at) {
        int value = 0;
        for (int i = at; i < at + 2; ++i) {
            const QChar c = s.at(i);
            if (c.isDigit()) {
                value = value * 16 + c.digitValue();
            } else if (c >= QLatin1Char('A') && c <= QLatin1Char('F')) {
                value = value * 16 + (c.unicode() - 'A' + 10);
            } else {
                break;
            }
        }
        return value;
    };
    // "#f5f8fa" gives the pairs F5, F8 and FA, that is 245, 248 and 250. In a pair such as "1G"
    // only the 1 counts, giving 1.
    return QColor::fromRgbF(float(pair(0)) / 255.0f, float(pair(2)) / 255.0f, float(pair(4)) / 255.0f, 1.0f);
}

EditMenu::EditMenu(Build build, const QSizeF& size)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint), m_build(build)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Lets the menu take the keyboard focus, which keyPressEvent needs to receive Esc.
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    resize(size.toSize());
}

EditMenu::~EditMenu() = default;

std::unique_ptr<EditMenu> EditMenu::initWithView(QWidget* view)
{
    if (!view) {
        return nullptr;
    }
    std::unique_ptr<EditMenu> menu(new EditMenu(Build::View, QSizeF(view->size())));
    menu->m_backgroundColor = colorWithHexString(QStringLiteral("#f5f8fa"));
    // Rows start at knob width + 1, so a 200-wide menu has rows from x = 21 with a width of 178.
    menu->m_knobWidth = 20;
    view->setParent(menu.get());
    view->move(0, 0);
    return menu;
}

std::unique_ptr<EditMenu> EditMenu::initWithImage(const QImage& image, const QSizeF& size)
{
    std::unique_ptr<EditMenu> menu(new EditMenu(Build::Image, image.isNull() ? size : QSizeF(image.size())));
    menu->m_backgroundImage = image;
    menu->m_backgroundView = new EditMenuBgView(menu.get());
    menu->m_backgroundView->setGeometry(menu->rect());
    return menu;
}

std::unique_ptr<EditMenu> EditMenu::initWithSize(const QSizeF& size, bool isScroll)
{
    std::unique_ptr<EditMenu> menu(new EditMenu(Build::FixedSize, size));
    menu->m_container = new BoxView;
    // Sized before it goes into the scroll area, which by default keeps its widget's own size.
    menu->m_container->resize(size.toSize());
    if (isScroll) {
        menu->m_scrollView = new QScrollArea(menu.get());
        menu->m_scrollView->setFrameShape(QFrame::NoFrame);
        menu->m_scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        menu->m_scrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        menu->m_scrollView->setGeometry(menu->rect());
        // Either branch gives the container a parent, and that parent then owns it.
        menu->m_scrollView->setWidget(menu->m_container);
    } else {
        menu->m_container->setParent(menu.get());
    }
    return menu;
}

QWidget* EditMenu::rowHolder() const
{
    return m_container ? static_cast<QWidget*>(m_container) : const_cast<EditMenu*>(this);
}

qreal EditMenu::rowsHeight(qsizetype count) const
{
    qreal total = 0;
    for (qsizetype i = 0; i < count && i < m_items.size(); ++i) {
        total += m_items.at(i)->height();
    }
    return total;
}

void EditMenu::placeInContent(EditMenuItem* item, const QRectF& frame)
{
    item->setParent(this);
    item->setMenu(this);
    // The callers compute frames from the bottom-left corner; flipping against the current height
    // turns them into Qt's top-down coordinates. The menu must therefore have its final height
    // before rows are placed.
    item->setGeometry(Geometry::flipped(frame, height()).toRect());
    // Needed because setParent leaves a widget hidden.
    item->show();
}

EditMenuItem* EditMenu::addItemWithTitle(const QString& title, QObject* target, EditMenuItem::Action action)
{
    auto item = EditMenuItem::initWithTitle(title, target, std::move(action));
    if (!item) {
        return nullptr;
    }
    const qreal H = height();
    const qreal W = width();
    const qreal k = m_knobWidth;
    // Measured from the top, before the new row joins the list: with 30-high rows the first is at
    // 4, the second at 34.
    const qreal y = 4 + rowsHeight(m_items.size());
    EditMenuItem* row = item.release();
    m_items.append(row);
    placeInContent(row, QRectF(k + 1, H - y - 30, W - k - 2, 30));
    if (m_backgroundView) {
        const QRectF bg = Geometry::flipped(QRectF(m_backgroundView->geometry()), H);
        // The background keeps its x and width and reaches from the top to 4 points below the new
        // row: 38 high after the first row.
        m_backgroundView->setGeometry(Geometry::flipped(QRectF(bg.x(), H - y - 34, bg.width(), y + 34), H).toRect());
    }
    return row;
}

void EditMenu::addItem(std::unique_ptr<EditMenuItem> item)
{
    if (!item) {
        return;
    }
    const qreal H = height();
    const qreal W = width();
    const qreal k = m_knobWidth;
    // Unlike addItemWithTitle, this starts at the very top with no 4-point inset.
    const qreal y = rowsHeight(m_items.size());
    const qreal h = item->isSeparator() ? 1 : 30;
    EditMenuItem* row = item.release();
    m_items.append(row);
    placeInContent(row, QRectF(k + 1, H - y - h, W - k - 2, h));
    if (m_backgroundView) {
        const QRectF bg = Geometry::flipped(QRectF(m_backgroundView->geometry()), H);
        m_backgroundView->setGeometry(
            Geometry::flipped(QRectF(bg.x(), H - y - h - 4, bg.width(), y + h + 4), H).toRect());
    }
}

void EditMenu::addSeparator()
{
    const qreal H = height();
    const qreal y = 4 + rowsHeight(m_items.size());
    EditMenuItem* row = EditMenuItem::initSeparator().release();
    m_items.append(row);
    placeInContent(row, QRectF(m_knobWidth + 1, H - y - 1, width() - m_knobWidth - 2, 1));
}

void EditMenu::resetItems(std::vector<std::unique_ptr<EditMenuItem>> items)
{
    removeAllItemsView();
    if (items.empty()) {
        return;
    }
    int total = 0;
    for (const auto& item : items) {
        total += item ? item->height() : 0;
    }
    // Must come before the rows are added, since placeInContent flips against height(). A null
    // entry adds nothing to the total and addItem ignores it; an empty list returned earlier and
    // left the size as it was.
    resize(width(), total);
    if (m_backgroundView) {
        m_backgroundView->setGeometry(0, 0, width(), total);
    }
    for (auto& item : items) {
        addItem(std::move(item));
    }
    update();
}

EditMenuItem* EditMenu::addItem(const QString& title, QObject* target, EditMenuItem::Action action)
{
    auto item = EditMenuItem::initWithTitle(title, target, std::move(action));
    if (!item) {
        return nullptr;
    }
    // The row has no parent yet; arrangeFrame gives it one, and until then the pointer handling
    // skips it.
    EditMenuItem* row = item.release();
    row->setMenu(this);
    m_items.append(row);
    return row;
}

void EditMenu::arrangeFrame()
{
    if (!m_container) {
        return;
    }
    const int n = int(m_items.size());
    // Three rows give 94: they start at 2, 32 and 62, which leaves 2 points below the last one. An
    // empty menu keeps the height of one row.
    m_container->resize(m_container->width(), n == 0 ? 30 : 30 * n + 4);
    const qreal k = m_knobWidth;
    qreal top = 2;
    for (EditMenuItem* row : std::as_const(m_items)) {
        row->setParent(m_container);
        row->setGeometry(QRectF(k + 1, top, m_container->width() - k - 2, 30).toRect());
        row->show();
        top = int(top + row->height());
    }
    if (m_scrollView) {
        m_scrollView->verticalScrollBar()->setValue(0);
    } else {
        // A short container sits at the content's bottom-left corner.
        m_container->move(0, height() - m_container->height());
    }
}

EditMenuItem* EditMenu::menuItemAtIndex(qsizetype index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

qsizetype EditMenu::indexOfItemWithObjectValue(const EditMenuItem* item) const
{
    return m_items.indexOf(const_cast<EditMenuItem*>(item));
}

void EditMenu::selectItemWithValue(const QString& title)
{
    for (EditMenuItem* row : std::as_const(m_items)) {
        // With duplicate titles only the first row is highlighted, and the other rows keep their
        // state.
        if (row->title() == title) {
            row->highlight();
            row->update();
            return;
        }
    }
}

void EditMenu::cancelAllSelected()
{
    for (EditMenuItem* row : std::as_const(m_items)) {
        row->setIsSelected(false);
    }
}

void EditMenu::removeAllItems()
{
    m_items.clear();
}

void EditMenu::removeAllItemsView()
{
    for (EditMenuItem* row : std::as_const(m_items)) {
        row->hide();
        row->setParent(nullptr);
        // Deletion waits for the event loop, so this may run while one of the rows is still
        // handling an event.
        row->deleteLater();
    }
    m_items.clear();
}

QPoint EditMenu::popUpTopLeft(const QPointF& point, const QPointF& anchor)
{
    // Opening at (300, 200) with the anchor (10, 5) puts the corner at (290, 195).
    return (point - anchor).toPoint();
}

void EditMenu::popUpAtPoint(const QPointF& point)
{
    if (m_delegate) {
        // Runs before the anchor is read, so a delegate that changes anchorPoint here still
        // affects this opening.
        m_delegate->editMenuWillOpen(this);
    }
    if (m_backgroundView) {
        m_backgroundView->update();
    }
    move(popUpTopLeft(point, m_anchorPoint));
    show();
    raise();
    // The window must be active for a later loss of activation to close it, and focused for Esc to
    // arrive.
    activateWindow();
    setFocus();
}

void EditMenu::hideMenu()
{
    // Hiding deactivates the window; that is not a second close.
    m_hiding = true;
    hide();
    m_hiding = false;
    if (m_delegate) {
        m_delegate->editMenuWillClose(this);
    }
}

void EditMenu::dropDown()
{
    // hideMenu tells the delegate even if the menu is already hidden; this check avoids such an
    // extra notice.
    if (isVisible()) {
        hideMenu();
    }
}

QRectF EditMenu::rowFrameInMenu(const EditMenuItem* item) const
{
    // mapTo goes through the container and the scroll area, so scrolling is included: a row at 62
    // in a container scrolled by 40 is found at 22.
    return QRectF(QPointF(item->mapTo(const_cast<EditMenu*>(this), QPoint(0, 0))), QSizeF(item->size()));
}

void EditMenu::mouseUpAt(const QPointF& point)
{
    for (EditMenuItem* row : std::as_const(m_items)) {
        // A row without a parent is not inside the menu yet, and mapTo requires the menu to be an
        // ancestor.
        if (row->parentWidget() && rowFrameInMenu(row).contains(point)) {
            if (row->isEnable()) {
                hideMenu();
                // Sent after closing, so the delegate hears of the close before the action runs.
                // The immediate return keeps the loop off m_items, which the action may have
                // changed.
                row->sendTargetAction();
                return;
            }
            // A disabled row closes the menu without an action, as does a release outside the
            // rows.
            break;
        }
    }
    hideMenu();
}

void EditMenu::mouseDraggedAt(const QPointF& point)
{
    for (EditMenuItem* row : std::as_const(m_items)) {
        if (!row->isSeparator() && row->parentWidget()) {
            // Rows the pointer is not over are told so too, which clears the one it has just left.
            row->setPointerIn(rowFrameInMenu(row).contains(point));
        }
    }
}

bool EditMenu::event(QEvent* event)
{
    // Losing activation is the window resigning key.
    if (event->type() == QEvent::WindowDeactivate && m_build != Build::View && isVisible() && !m_hiding) {
        hideMenu();
    }
    return QWidget::event(event);
}

void EditMenu::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        dropDown();
        return;
    }
    QWidget::keyPressEvent(event);
}

void EditMenu::mouseReleaseEvent(QMouseEvent* event)
{
    mouseUpAt(event->position());
}

void EditMenu::mouseMoveEvent(QMouseEvent* event)
{
    // Mouse tracking also delivers moves with no button held; those are dropped here.
    if (event->buttons() != Qt::NoButton) {
        mouseDraggedAt(event->position());
    }
}

void EditMenu::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Only the view build sets a colour, and a default QColor is invalid, so the other builds fall
    // through to the image.
    if (m_backgroundColor.isValid()) {
        painter.fillRect(rect(), m_backgroundColor);
    } else if (!m_backgroundImage.isNull()) {
        // A texture brush repeats the image rather than stretching it when the menu is larger than
        // the image.
        painter.fillRect(rect(), QBrush(m_backgroundImage));
    }
}
