#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <mutex>

class FormatItem;

// A tab of the format catalogue (top level) or a sub-category of a tab. Top-level categories hold
// sub-categories (`children`); sub-categories hold formats (`formatItems`). The manager owns the
// tree; `category()` is the parent, null at the top level, valid as long as the manager lives.
// Reads are thread-safe; the format list changes when custom formats are added or deleted.
class FormatCategory {
public:
    FormatCategory(int cID, const QString& title, const QString& pixID, FormatCategory* parent);

    int cID() const { return m_cID; }
    QString title() const { return m_title; }
    QString pixID() const { return m_pixID; }
    FormatCategory* category() const { return m_parent; }
    // The cID of the top-level category this one belongs to (its own at the top level).
    int topCategoryID() const;

    QList<std::shared_ptr<FormatCategory>> children() const;
    QList<std::shared_ptr<FormatItem>> formatItems() const;

    void addChild(std::shared_ptr<FormatCategory> child);
    void addFormatItem(std::shared_ptr<FormatItem> item);
    void removeFormatItem(const FormatItem* item);

private:
    int m_cID;
    QString m_title;
    QString m_pixID;
    FormatCategory* m_parent;
    mutable std::mutex m_mutex;
    QList<std::shared_ptr<FormatCategory>> m_children;
    QList<std::shared_ptr<FormatItem>> m_items;
};
