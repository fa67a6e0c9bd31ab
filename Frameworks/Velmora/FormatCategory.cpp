/*
 * Links the tree of categories and formats: the parent pointer is fixed at construction, while a
 * mutex per category guards its child and format lists.
 */
#include "Velmora/FormatCategory.h"

#include "Velmora/FormatItem.h"

FormatCategory::FormatCategory(int cID, const QString& title, const QString& pixID, FormatCategory* parent)
    : m_cID(cID), m_title(title), m_pixID(pixID), m_parent(parent)
{
}

int FormatCategory::topCategoryID() const
{
    const FormatCategory* top = this;
    while (top->m_parent) {
        top = top->m_parent;
    }
    return top->m_cID;
}

// Returns a copy taken under the lock, so callers can loop over it while another thread appends.
QList<std::shared_ptr<FormatCategory>> FormatCategory::children() const
{
    std::lock_guard lock(m_mutex);
    return m_children;
}

QList<std::shared_ptr<FormatItem>> FormatCategory::formatItems() const
{
    std::lock_guard lock(m_mutex);
    return m_items;
}

void FormatCategory::addChild(std::shared_ptr<FormatCategory> child)
{
    std::lock_guard lock(m_mutex);
    m_children.append(std::move(child));
}

void FormatCategory::addFormatItem(std::shared_ptr<FormatItem> item)
{
    std::lock_guard lock(m_mutex);
    m_items.append(std::move(item));
}

// Matches by address, not by id; an item not in the list changes nothing.
void FormatCategory::removeFormatItem(const FormatItem* item)
{
    std::lock_guard lock(m_mutex);
    m_items.removeIf([item](const std::shared_ptr<FormatItem>& entry) { return entry.get() == item; });
}
