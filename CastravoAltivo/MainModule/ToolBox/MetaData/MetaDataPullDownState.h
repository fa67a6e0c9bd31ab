#pragma once

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

// What a pull-down of the metadata editor holds: its items (title, tag) and the selected item.
// As the themed pull-down does, it selects only an item it holds, and the selected item stays
// shown when the menu is refilled without it.
class MetaDataPullDownState {
public:
    struct Item {
        QString title;
        int32_t tag = 0;
        bool operator==(const Item&) const = default;
    };
    static constexpr int32_t kNotFound = -1;

    void addItem(const QString& title, int32_t tag) { m_items.append({title, tag}); }
    // Empties the menu; the selection is kept.
    void removeAllItems() { m_items.clear(); }
    const QList<Item>& items() const { return m_items; }

    // False, and the selection unchanged, when no item has the tag.
    bool selectItemWithTag(int32_t tag);
    bool selectItemAtIndex(qsizetype index);
    int32_t selectedTag() const { return m_selected ? m_selected->tag : kNotFound; }
    QString titleOfSelectedItem() const { return m_selected ? m_selected->title : QString(); }

private:
    QList<Item> m_items;
    std::optional<Item> m_selected;
};
