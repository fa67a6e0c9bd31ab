/*
 * A selection by tag or index copies the item, so its title and tag survive removeAllItems();
 * among equal tags the first wins.
 */
#include "MainModule/ToolBox/MetaData/MetaDataPullDownState.h"

bool MetaDataPullDownState::selectItemWithTag(int32_t tag)
{
    for (const Item& item : m_items) {
        if (item.tag == tag) {
            m_selected = item;
            return true;
        }
    }
    return false;
}

bool MetaDataPullDownState::selectItemAtIndex(qsizetype index)
{
    if (index < 0 || index >= m_items.size()) {
        return false;
    }
    m_selected = m_items.at(index);
    return true;
}
