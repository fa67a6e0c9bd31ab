/*
 * Keeps a selected item from a shared menu and shows its title as the button's text. Selection
 * methods end in setSelectedItem, which stores the item and calls setTitle, and that tells the
 * delegate and repaints. A left click opens the menu on release, and the choice comes back through
 * onCMMenuItemPerformAction into the same path. Hover is pushed to the cell when it changes, while
 * the enabled and pressed states are copied to it at each paint.
 */
#include "Foundation/CocoaControl/Control/MGPullDownButton.h"

#include "Foundation/CocoaAdditions/FontExtension.h"

#include <QMouseEvent>
#include <QPainter>

MGPullDownButton::MGPullDownButton(QWidget* parent) : QAbstractButton(parent)
{
    setFont(FontExtension::systemFontOfSize(12));
    setAttribute(Qt::WA_Hover);
}

MGPullDownButton::~MGPullDownButton()
{
    // Others may still hold the shared menu, so it must not go on naming a destroyed button as its
    // owner. The owner is compared first because another button may have taken the menu over
    // since.
    if (m_cmmenu && m_cmmenu->owner() == this) {
        m_cmmenu->setOwner(nullptr);
    }
}

void MGPullDownButton::setCmmenu(const std::shared_ptr<CMMenu>& menu)
{
    // Setting the same menu again keeps the current selection instead of jumping back to the first
    // item.
    if (menu == m_cmmenu) {
        return;
    }
    if (m_cmmenu && m_cmmenu->owner() == this) {
        m_cmmenu->setOwner(nullptr);
    }
    m_cmmenu = menu;
    if (m_cmmenu) {
        m_cmmenu->setOwner(this);
    }
    // Needs m_cmmenu to be set already, since the lookup goes through it. With a null menu the
    // lookup gives null, which clears the selection and the title.
    selectItemAtIndex(0);
}

// Adds to the menu without touching the selection, so an item added to an empty menu is not shown
// on the button until it is selected.
void MGPullDownButton::addItemWithTitle(const QString& title)
{
    if (m_cmmenu) {
        m_cmmenu->addItem(CMMenuItem::menuItemWithTitle(title));
    }
}

void MGPullDownButton::addItemsWithTitles(const QStringList& titles)
{
    for (const QString& title : titles) {
        addItemWithTitle(title);
    }
}

void MGPullDownButton::insertItemWithTitle(const QString& title, int64_t index)
{
    if (m_cmmenu) {
        m_cmmenu->insertItem(CMMenuItem::menuItemWithTitle(title), index, false);
    }
}

void MGPullDownButton::removeItemWithTitle(const QString& title)
{
    if (!m_cmmenu || title.isEmpty()) {
        return;
    }
    // Removes each item with the title, going backwards because a removal shifts the items after
    // it. With A, B, B, index 2 goes, then 1, and 0 stays; going forwards, the second B would
    // slide into index 1 and be skipped. The selection is left as it is.
    for (int64_t i = m_cmmenu->numberOfItems() - 1; i >= 0; --i) {
        if (m_cmmenu->itemAtIndex(i)->title() == title) {
            m_cmmenu->removeItemAtIndex(i, false);
        }
    }
}

void MGPullDownButton::removeItemAtIndex(int64_t index)
{
    if (m_cmmenu && index >= 0 && index < m_cmmenu->numberOfItems()) {
        m_cmmenu->removeItemAtIndex(index, false);
    }
}

void MGPullDownButton::removeAllItems()
{
    if (!m_cmmenu) {
        return;
    }
    m_cmmenu->removeAllItems();
    // The button's own shared pointer would otherwise keep the last selected item alive and its
    // title on show.
    setSelectedItem(nullptr);
}

QList<std::shared_ptr<CMMenuItem>> MGPullDownButton::itemArray() const
{
    return m_cmmenu ? m_cmmenu->itemArray() : QList<std::shared_ptr<CMMenuItem>>();
}

int64_t MGPullDownButton::numberOfItems() const
{
    return m_cmmenu ? m_cmmenu->numberOfItems() : 0;
}

std::shared_ptr<CMMenuItem> MGPullDownButton::lastItem() const
{
    return m_cmmenu ? m_cmmenu->itemAtIndex(m_cmmenu->numberOfItems() - 1) : nullptr;
}

// The index is passed on unchecked, so the answer for one out of range is the menu's own.
std::shared_ptr<CMMenuItem> MGPullDownButton::itemAtIndex(int64_t index) const
{
    return m_cmmenu ? m_cmmenu->itemAtIndex(index) : nullptr;
}

std::shared_ptr<CMMenuItem> MGPullDownButton::itemWithTitle(const QString& title) const
{
    return m_cmmenu && !title.isEmpty() ? m_cmmenu->itemWithTitle(title) : nullptr;
}

QString MGPullDownButton::itemTitleAtIndex(int64_t index) const
{
    const auto item = itemAtIndex(index);
    return item ? item->title() : QString();
}

QStringList MGPullDownButton::itemTitles() const
{
    QStringList titles;
    for (const auto& item : itemArray()) {
        titles.append(item->title());
    }
    return titles;
}

int64_t MGPullDownButton::indexOfItem(const CMMenuItem* item) const
{
    if (!m_cmmenu || !item) {
        return MGPullDownNotFound;
    }
    const int64_t index = m_cmmenu->indexOfItem(item);
    // The menu reports a miss as a negative index, the button as the largest int64_t. Callers must
    // compare with MGPullDownNotFound; a test for a negative index would take a miss for a hit.
    return index < 0 ? MGPullDownNotFound : index;
}

int64_t MGPullDownButton::indexOfItemWithTitle(const QString& title) const
{
    if (!m_cmmenu || title.isEmpty()) {
        return MGPullDownNotFound;
    }
    const int64_t index = m_cmmenu->indexOfItemWithTitle(title);
    return index < 0 ? MGPullDownNotFound : index;
}

// Unlike the two queries above, this passes the menu's negative index through and answers 0
// without a menu, so 0 alone doesn't prove that an item was found.
int64_t MGPullDownButton::indexOfItemWithTag(int64_t tag) const
{
    return m_cmmenu ? m_cmmenu->indexOfItemWithTag(tag) : 0;
}

// Goes through the index to turn the raw pointer into the menu's shared one. An item that isn't in
// the menu keeps the selection, whereas selecting by index or title clears it when the lookup
// gives null.
void MGPullDownButton::selectItem(const CMMenuItem* item)
{
    const int64_t index = indexOfItem(item);
    if (index != MGPullDownNotFound) {
        setSelectedItem(itemAtIndex(index));
    }
}

void MGPullDownButton::selectItemAtIndex(int64_t index)
{
    setSelectedItem(itemAtIndex(index));
}

void MGPullDownButton::selectItemWithTitle(const QString& title)
{
    setSelectedItem(itemWithTitle(title));
}

bool MGPullDownButton::selectItemWithTag(int64_t tag)
{
    // Without a menu there is no item to select: answer NO and keep the selection.
    if (!m_cmmenu) {
        return false;
    }
    const int64_t index = indexOfItemWithTag(tag);
    // Both forms of a miss are tested, because indexOfItemWithTag doesn't turn negative answers
    // into MGPullDownNotFound.
    if (index < 0 || index == MGPullDownNotFound) {
        return false;
    }
    setSelectedItem(itemAtIndex(index));
    return true;
}

void MGPullDownButton::setSelectedItem(const std::shared_ptr<CMMenuItem>& item)
{
    // Selecting the same item again does nothing, so it neither picks up a new title of that item
    // nor undoes a direct setTitle.
    if (item == m_selectedItem) {
        return;
    }
    // Stored before setTitle, because the delegate is called from there and may ask for the new
    // selection.
    m_selectedItem = item;
    setTitle(item ? item->title() : QString());
}

QString MGPullDownButton::titleOfSelectedItem() const
{
    return m_selectedItem ? m_selectedItem->title() : QString();
}

int64_t MGPullDownButton::selectedTag() const
{
    return m_selectedItem ? m_selectedItem->tag() : MGPullDownNotFound;
}

int64_t MGPullDownButton::indexOfSelectedItem() const
{
    return m_selectedItem ? indexOfItem(m_selectedItem.get()) : MGPullDownNotFound;
}

void MGPullDownButton::onCMMenuItemPerformAction(CMMenuItem* item)
{
    if (item && !item->isSeparatorItem()) {
        selectItem(item);
    }
}

void MGPullDownButton::setTitle(const QString& title)
{
    // Read before setText replaces it; the delegate hears only of a real change, and by then
    // title() already answers the new text.
    const QString old = text();
    setText(title);
    const bool changed = old != title || old.isEmpty() != title.isEmpty();
    if (changed && m_delegate) {
        m_delegate->titleDidChange(
            {PullDownButtonTitleDidChangeNotification, NotificationCenter::objectRef(this), QVariantMap()});
    }
    update();
}

void MGPullDownButton::setIconStyle(int style)
{
    m_cell.setIconStyle(style);
    update();
}

void MGPullDownButton::setMainBarLook()
{
    // Style 0 comes with no preset. Under a style from 1 to 5 the preset's values would win over
    // some of the names, colours and the draw mode set below.
    m_cell.setIconStyle(0);
    m_cell.setDrawMode(2);
    m_cell.setImageName(QStringLiteral("MainSlice"));
    m_cell.setNormalBGImageSliceName(QStringLiteral("Slice-picture-603_"));
    m_cell.setDisabledBGImageSliceName(QStringLiteral("Slice-picture-603_"));
    m_cell.setHoveredBGImageSliceName(QStringLiteral("Slice-PullDown-BG02"));
    m_cell.setHighlightBGImageSliceName(QStringLiteral("Slice-PullDown-BG02"));
    m_cell.setNormalArrowSliceName(QStringLiteral("Slice-picture-296_"));
    m_cell.setHoveredArrowSliceName(QStringLiteral("Slice-picture-296_"));
    m_cell.setDisabledArrowSliceName(QStringLiteral("Slice-PullDownArrow03"));
    m_cell.setHighlightArrowSliceName(QStringLiteral("Slice-PullDownArrow02"));
    m_cell.setHighlightTitleColor(ThemeColor::hBStrokeDownTextColor());
    m_cell.setTitleColor(ThemeColor::hBStrokeNormalTextColor());
    update();
}

void MGPullDownButton::changeTextColor(const ThemeColor& color)
{
    if (!color.isNull() && !text().isEmpty()) {
        m_textColor = color;
        update();
    }
}

void MGPullDownButton::setMouseInside(bool inside)
{
    if (inside == m_mouseInside) {
        return;
    }
    // The flag and the cell's copy must change together: mouseInside() answers from the first,
    // drawing uses the second.
    m_mouseInside = inside;
    m_cell.setHovered(inside);
    update();
}

QSize MGPullDownButton::sizeHint() const
{
    return {160, 24};
}

void MGPullDownButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Qt holds these two states and can change them without passing through this class, so they
    // are fetched afresh for each paint.
    m_cell.setEnabled(isEnabled());
    m_cell.setHighlighted(isDown());
    m_cell.drawWithFrame(painter, QRectF(rect()), text(), font());
}

void MGPullDownButton::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    setMouseInside(true);
}

void MGPullDownButton::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    setMouseInside(false);
}

void MGPullDownButton::mousePressEvent(QMouseEvent* event)
{
    // Remembers whether the latest press was a left one. Pressing another button while the left is
    // held clears it, and the left release then opens no menu.
    m_tracking = event->button() == Qt::LeftButton;
    QAbstractButton::mousePressEvent(event);
}

void MGPullDownButton::mouseReleaseEvent(QMouseEvent* event)
{
    // The click runs first (it may send the button's action), then the menu opens under the
    // button's bottom-left corner, at least as wide as the button.
    QAbstractButton::mouseReleaseEvent(event);
    // The release position isn't checked here, so a release outside the button after a left press
    // opens the menu too.
    if (!m_tracking || event->button() != Qt::LeftButton) {
        return;
    }
    m_tracking = false;
    // Checked after the click has run, since its handlers may have disabled the button or taken
    // the menu away.
    if (isEnabled() && m_cmmenu) {
        m_cmmenu->setMinimumWidth(width());
        m_cmmenu->popUpContextMenuAtLocation(QPointF(0, height()), this);
        // Drops the hover look at once instead of waiting for a leave event.
        setMouseInside(false);
    }
}
