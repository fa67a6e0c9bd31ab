// The finished list's order: the stored sort field and direction, the "Sort by" entries, and the
// sort of the shown rows with the selection kept across it.
#include "BasicModule/DataCollection/GA/GaCollectManager.h"
#include "DataModule/Download/Model/DownloadNode+DownloadedUI.h"
#include "DataModule/Download/Model/DownloadedItem.h"
#include "DataModule/Download/View/DownloadTableView.h"
#include "MainModule/Download/Downloaded/DownloadedViewCtrl.h"
#include "Menvoy/CMMenuItem.h"
#include "Platform/UserDefaults.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

// Holds the translated title of the chosen field, not its node key, so it is compared with
// localized() text wherever it is read.
const QString kSortByKey = QStringLiteral("SortByKey");
const QString kSortByOrder = QStringLiteral("SortByOrder");

QString localized(const char* text)
{
    return QCoreApplication::translate("Localizable", text);
}

// The fields the menu offers, with the node key each sorts by.
struct SortField {
    const char* title;
    // A reference, so the table can be built whatever order the static strings are initialised in.
    const QString& key;
};
// Titles stay in source English here and are translated at each comparison. A title must translate
// to the same text as its menu entry, or updateSortMenuChecks finds no match.
const SortField kSortFields[] = {
    {"Name", DownloadedUI::kSortKeyFileName}, {"Date", DownloadedUI::kSortKeyAddDate},
    {"Length", DownloadedUI::kSortKeyTime},   {"Size", DownloadedUI::kSortKeyVideoSize},
    {"Site", DownloadedUI::kSortKeyHostURL},
};

// -1, 0, 1 for two sort values of one key.
int compareValues(const QVariant& a, const QVariant& b)
{
    // The type of the first value picks the comparison and the second is converted to it, so both
    // must come from the same sort key.
    if (a.metaType() == QMetaType::fromType<QDateTime>()) {
        const QDateTime x = a.toDateTime();
        const QDateTime y = b.toDateTime();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    if (a.metaType() == QMetaType::fromType<QString>()) {
        // QString's compare promises only the sign of its result, so it is reduced to -1, 0 or 1.
        // It is case sensitive: "Zebra" sorts before "apple".
        const int order = a.toString().compare(b.toString());
        return order < 0 ? -1 : (order > 0 ? 1 : 0);
    }
    // Whatever is left is compared as a whole number, and a value that does not convert counts as
    // 0.
    const qint64 x = a.toLongLong();
    const qint64 y = b.toLongLong();
    return x < y ? -1 : (x > y ? 1 : 0);
}

} // namespace

// Const, yet it may write the defaults: a stored field that matches no entry is replaced by Date,
// descending, before returning. Callers that read the raw stored text afterwards can rely on it
// naming a real field.
DownloadedViewCtrl::SortDescriptor DownloadedViewCtrl::sortDescriptor() const
{
    UserDefaults& defaults = UserDefaults::standard();
    const QString stored = defaults.stringForKey(kSortByKey);
    const auto field = std::find_if(std::begin(kSortFields), std::end(kSortFields),
                                    [&](const SortField& f) { return stored == localized(f.title); });
    if (field == std::end(kSortFields)) {
        defaults.setObject(localized("Date"), kSortByKey);
        defaults.setObject(localized("Descending"), kSortByOrder);
        return {DownloadedUI::kSortKeyAddDate, false};
    }
    // A missing or unknown direction reads as descending, the same rule updateSortMenuChecks
    // applies to the check marks.
    return {field->key, defaults.stringForKey(kSortByOrder) == localized("Ascending")};
}

void DownloadedViewCtrl::sortDisplayNodes(DownloadNode::NodeList& nodes) const
{
    // Read once, so the key and direction cannot change between two comparisons of one sort.
    const SortDescriptor descriptor = sortDescriptor();
    const bool site = descriptor.key == DownloadedUI::kSortKeyHostURL;
    // Stable: equal rows keep the list's order.
    std::stable_sort(nodes.begin(), nodes.end(), [&](const auto& a, const auto& b) {
        const QVariant x = a->valueForSortKey(descriptor.key);
        const QVariant y = b->valueForSortKey(descriptor.key);
        if (site) {
            // Rows without a host go last in both directions.
            const bool xEmpty = x.toString().isEmpty();
            const bool yEmpty = y.toString().isEmpty();
            if (xEmpty || yEmpty) {
                // With x "a.com" and y empty this gives true, the other way round false. Two empty
                // hosts give false both ways, which makes them equal and leaves their order alone.
                return !xEmpty && yEmpty;
            }
        }
        const int order = compareValues(x, y);
        // Descending tests for order > 0 rather than negating the ascending result: equal rows
        // must compare false both ways, or the comparator breaks the rules of std::stable_sort.
        return descriptor.ascending ? order < 0 : order > 0;
    });
}

// Takes the untranslated title, such as "Date", because both the collect key and the translation
// are looked up from it. The stored direction is left as it was.
void DownloadedViewCtrl::sortByField(const QString& field)
{
    static const QHash<QString, QString> kCollectKeys = {
        {QStringLiteral("Name"), QStringLiteral("Id_Rmenu_Sortby_Name")},
        {QStringLiteral("Date"), QStringLiteral("Id_Rmenu_Sortby_Date")},
        {QStringLiteral("Length"), QStringLiteral("Id_Rmenu_Sortby_Length")},
        {QStringLiteral("Size"), QStringLiteral("Id_Rmenu_Sortby_Size")},
    };
    // "Site" has no collect key, so choosing it sends nothing.
    if (kCollectKeys.contains(field)) {
        sendCollect(kCollectKeys.value(field));
    }
    // The selection, by file, to find it again at its new places.
    m_beforeSortSelectSet.clear();
    for (const auto& node : selectedNodes()) {
        m_beforeSortSelectSet.insert(node->filePath());
    }
    UserDefaults::standard().setObject(QCoreApplication::translate("Localizable", field.toUtf8().constData()),
                                       kSortByKey);
    finishSortAction();
}

// Expects m_beforeSortSelectSet to be filled already. A file selected at row 0 that lands at row 4
// gives rows {4}; rows sharing one path are all selected.
void DownloadedViewCtrl::finishSortAction()
{
    refreshDownloadedTableView();
    updateSortMenuChecks();
    if (!m_tableView) {
        return;
    }
    QList<int> rows;
    for (qsizetype row = 0; row < m_displayNodeArr.size(); ++row) {
        if (m_beforeSortSelectSet.contains(m_displayNodeArr.at(row)->filePath())) {
            rows << int(row);
        }
    }
    m_tableView->selectRowIndexes(rows, false);
}

void DownloadedViewCtrl::Ascending()
{
    UserDefaults::standard().setObject(localized("Ascending"), kSortByOrder);
    refreshDownloadedTableView();
    updateSortMenuChecks();
}

void DownloadedViewCtrl::Descending()
{
    UserDefaults::standard().setObject(localized("Descending"), kSortByOrder);
    refreshDownloadedTableView();
    updateSortMenuChecks();
}

void DownloadedViewCtrl::updateSortMenuChecks()
{
    if (!m_sortMenu) {
        return;
    }
    // Settles an invalid stored field first.
    (void)sortDescriptor();
    // Read after sortDescriptor, which may just have rewritten it. One field entry and one
    // direction entry end up checked, matched by their shown titles.
    const QString key = UserDefaults::standard().stringForKey(kSortByKey);
    const QString order = UserDefaults::standard().stringForKey(kSortByOrder) == localized("Ascending")
                              ? localized("Ascending")
                              : localized("Descending");
    for (const auto& item : m_sortMenu->itemArray()) {
        if (!item->isSeparatorItem()) {
            item->setState(item->title() == key || item->title() == order ? 1 : 0);
        }
    }
}

// Reorders the arrays in memory and does not reload the table.
void DownloadedViewCtrl::validateSortMenu()
{
    // Both the shown rows and the list's own order take the stored order.
    DownloadNode::NodeList nodes;
    {
        QMutexLocker lock(&m_nodeLock);
        nodes = m_downloadedNodeArr;
    }
    sortDisplayNodes(nodes);
    sortDisplayNodes(m_displayNodeArr);
    QMutexLocker lock(&m_nodeLock);
    m_downloadedNodeArr = nodes;
}

// Rebuilds the shown rows in two passes: nodes without a parent first, then the members of open
// playlists spliced in behind their first child.
void DownloadedViewCtrl::refreshDownloadedTableViewWithNodes(const DownloadNode::NodeList& nodes)
{
    m_displayNodeArr.clear();
    for (const auto& node : nodes) {
        if (node->parentNode()) {
            continue;
        }
        m_displayNodeArr.append(node);
    }
    for (const auto& group : std::as_const(m_playlistNodeArray)) {
        if (!group->isExtend() || group->childrenNode().isEmpty()) {
            continue;
        }
        // The first child serves as the playlist's header row. If it is not among the shown rows,
        // the rest of the playlist stays out too.
        const qsizetype at = m_displayNodeArr.indexOf(group->childrenNode().first());
        if (at < 0) {
            continue;
        }
        const auto& members = group->childrenNode();
        for (qsizetype i = 1; i < members.size(); ++i) {
            // With rows A, P1, B and a playlist P1, P2, P3, at is 1, so P2 goes in at 2 and P3 at
            // 3, giving A, P1, P2, P3, B. Members keep the playlist's own order.
            m_displayNodeArr.insert(at + i, members.at(i));
        }
    }
    if (m_tableView) {
        m_tableView->reloadData();
    }
}

void DownloadedViewCtrl::sendCollect(const QString& key) const
{
    GaCollectManager::shareNewGaCollectManager().sendCollectActionLabelLabValue(QStringLiteral("Id_Rmenu"), key,
                                                                                QString(), QString());
}
