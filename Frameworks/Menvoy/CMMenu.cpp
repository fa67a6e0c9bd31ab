/*
 * Turns a list of shared items into a styled QMenu and routes each pick back to its item. A pop-up
 * first lets the delegate prepare, then builds the QMenu from the items and the application-wide
 * colours. A triggered action comes back through performActionForItem, which tells the owner
 * before the item acts. The lookups share one convention: an index search answers -1 for no match,
 * and the index-based calls accept that value harmlessly.
 */
#include "Menvoy/CMMenu.h"

#include <QAction>
#include <QIcon>
#include <QKeySequence>
#include <QMenu>
#include <QPixmap>
#include <QWidget>

namespace {

// Being a local static, the colours are constructed on first use, so callers don't depend on the
// initialization order of other globals.
CMMenuAppearance& sharedAppearance()
{
    static CMMenuAppearance appearance;
    return appearance;
}

QString css(const QColor& color)
{
    // HexArgb puts alpha first, as style sheets expect: the default selection colour (122, 81,
    // 185) becomes "#ff7a51b9".
    return color.name(QColor::HexArgb);
}

QString styleSheet(const CMMenuAppearance& a)
{
    // The numbers follow the order of the arguments below, not their place in the text; %6 serves
    // both the border and the separator.
    return QStringLiteral("QMenu { background-color: %1; color: %2; border: 1px solid %6; padding: 4px 0px; }"
                          "QMenu::item { padding: 5px 24px 5px 14px; background-color: transparent; }"
                          "QMenu::item:selected { background-color: %4; color: %5; }"
                          "QMenu::item:disabled { color: %3; }"
                          "QMenu::separator { height: 1px; background: %6; margin: 4px 0px; }"
                          "QMenu::scroller { background-color: %7; }")
        .arg(css(a.backgroundColor), css(a.textColor), css(a.textDisableColor), css(a.selectedItemColor),
             css(a.selectedItemTextColor), css(a.separatorColor), css(a.scrollerColor));
}

} // namespace

CMMenu::CMMenu() = default;

CMMenu::~CMMenu()
{
    // The menu may be the sender of the pick whose action destroys this object: it goes once that
    // signal has returned.
    if (m_menu) {
        m_menu->hide();
        m_menu->deleteLater();
    }
}

void CMMenu::setDefaultAppearance(const CMMenuAppearance& appearance)
{
    sharedAppearance() = appearance;
}

CMMenuAppearance CMMenu::defaultAppearance()
{
    return sharedAppearance();
}

void CMMenu::addItem(const std::shared_ptr<CMMenuItem>& item)
{
    // Nulls are dropped here and in insertItem, so the loops over the list can dereference every
    // entry unchecked.
    if (item) {
        m_items.append(item);
    }
}

void CMMenu::insertItem(const std::shared_ptr<CMMenuItem>& item, int64_t index, bool)
{
    if (!item || index < 0) {
        return;
    }
    // With three items, an index of 10 is clamped to 3, which appends.
    m_items.insert(std::min<int64_t>(index, m_items.size()), item);
}

void CMMenu::removeItem(const CMMenuItem* item, bool)
{
    // An item that isn't in the list gives -1, which removeItemAtIndex ignores.
    removeItemAtIndex(indexOfItem(item));
}

void CMMenu::removeItemAtIndex(int64_t index, bool)
{
    if (index >= 0 && index < m_items.size()) {
        m_items.removeAt(index);
    }
}

void CMMenu::removeAllItems()
{
    m_items.clear();
}

std::shared_ptr<CMMenuItem> CMMenu::itemAtIndex(int64_t index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

std::shared_ptr<CMMenuItem> CMMenu::itemWithTitle(const QString& title) const
{
    return itemAtIndex(indexOfItemWithTitle(title));
}

std::shared_ptr<CMMenuItem> CMMenu::itemWithTag(int64_t tag) const
{
    return itemAtIndex(indexOfItemWithTag(tag));
}

int64_t CMMenu::indexOfItem(const CMMenuItem* item) const
{
    for (qsizetype i = 0; item && i < m_items.size(); ++i) {
        if (m_items.at(i).get() == item) {
            return i;
        }
    }
    return -1;
}

int64_t CMMenu::indexOfItemWithTitle(const QString& title) const
{
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        // Separators are skipped so that a search for an empty title can't land on one.
        if (!m_items.at(i)->isSeparatorItem() && m_items.at(i)->title() == title) {
            return i;
        }
    }
    return -1;
}

int64_t CMMenu::indexOfItemWithTag(int64_t tag) const
{
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        // Separators do count here, and tags start at 0, so looking for 0 finds the first item
        // whose tag was never set.
        if (m_items.at(i)->tag() == tag) {
            return i;
        }
    }
    return -1;
}

int64_t CMMenu::indexOfItemWithRepresentedObject(const QVariant& object) const
{
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i)->representedObject() == object) {
            return i;
        }
    }
    return -1;
}

QMenu* CMMenu::buildMenu()
{
    if (m_menu) {
        // It may be the sender of the pick being handled; let that finish first.
        m_menu->hide();
        m_menu->deleteLater();
    }
    auto* menu = new QMenu;
    menu->setStyleSheet(styleSheet(sharedAppearance()));
    menu->setMinimumWidth(int(m_minimumWidth));
    // The pick handler captures a raw `this`; this weak copy expires with the menu object and must
    // be checked before `this` is used.
    const std::weak_ptr<bool> alive = m_alive;
    for (const auto& item : std::as_const(m_items)) {
        if (item->isSeparatorItem()) {
            menu->addSeparator();
            continue;
        }
        // A title is shown as typed: "&" is a character here, never a mnemonic.
        QAction* action = menu->addAction(QString(item->title()).replace(QLatin1Char('&'), QStringLiteral("&&")));
        if (!item->image().isNull()) {
            action->setIcon(QIcon(QPixmap::fromImage(item->image())));
        }
        // Asked before isEnabled() is looked at, so the delegate hears of disabled items too;
        // either one can grey the entry out.
        const bool valid = !m_delegate || m_delegate->validateCMMenuItem(item.get());
        action->setEnabled(item->isEnabled() && valid);
        if (item->state() != CMMenuItem::OffState) {
            action->setCheckable(true);
            action->setChecked(item->state() == CMMenuItem::OnState);
        }
        if (!item->keyEquivalent().isEmpty()) {
            action->setShortcut(QKeySequence(item->keyEquivalent()));
        }
        // Held weakly so the QMenu doesn't prolong the item's life: once removed and released
        // everywhere, its pick does nothing.
        const std::weak_ptr<CMMenuItem> weakItem = item;
        QObject::connect(action, &QAction::triggered, menu, [this, alive, weakItem] {
            if (alive.expired()) {
                return;
            }
            if (auto picked = weakItem.lock()) {
                performActionForItem(picked);
            }
        });
    }
    m_menu = menu;
    return menu;
}

void CMMenu::popUpContextMenuAtLocation(const QPointF& location, QWidget* view)
{
    // This must come before buildMenu, so that items the delegate adds or changes now appear in
    // this pop-up.
    if (m_delegate) {
        m_delegate->menuWillOpen(this);
    }
    QMenu* menu = buildMenu();
    const QPoint global = view ? view->mapToGlobal(location.toPoint()) : location.toPoint();
    menu->popup(global);
}

void CMMenu::cancelTracking()
{
    if (m_menu) {
        m_menu->hide();
    }
}

bool CMMenu::isOpen() const
{
    return m_menu && m_menu->isVisible();
}

void CMMenu::performActionForItem(const std::shared_ptr<CMMenuItem>& item)
{
    if (!item) {
        return;
    }
    // `item` holds the item even when the owner removes it from the menu.
    if (m_owner) {
        // The owner may change the menu's items in this call; afterwards only `item` is used, no
        // member of the menu.
        m_owner->onCMMenuItemPerformAction(item.get());
    }
    item->performAction();
}
