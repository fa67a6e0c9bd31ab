/*
 * Walks a tree of menus and swaps titles and item texts for their translations, with the present
 * text as the lookup key. A second run would therefore look up texts already translated.
 */
#include "Foundation/CocoaAdditions/MenuLocalized.h"

#include <QCoreApplication>
#include <QMenu>
#include <QSet>

namespace MenuLocalized {

namespace {

QString translated(const QString& key)
{
    if (key.isEmpty()) {
        return key;
    }
    return QCoreApplication::translate(kDefaultStringsTable, key.toUtf8().constData());
}

void localize(QMenu* menu, QSet<QMenu*>& seen)
{
    // A menu reached twice would be translated twice, and one that contains itself would recurse
    // without end.
    if (!menu || seen.contains(menu)) {
        return;
    }
    seen.insert(menu);
    menu->setTitle(translated(menu->title()));
    for (QAction* item : menu->actions()) {
        if (QMenu* submenu = item->menu()) {
            // A submenu's item shows the submenu's title, translated with it.
            localize(submenu, seen);
            continue;
        }
        if (!item->isSeparator()) {
            item->setText(translated(item->text()));
        }
    }
}

} // namespace

void localized(QMenu* menu)
{
    QSet<QMenu*> seen;
    localize(menu, seen);
}

} // namespace MenuLocalized
