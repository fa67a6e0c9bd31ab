/*
 * Supplies the values by which a node of the finished-downloads list is shown and sorted. A plain
 * node answers from its record in m_downloadData, or with an empty or zero value when it has none.
 * A playlist's date, time and size are instead gathered from the nodes its parent displays,
 * through parentDisplayNodes. valueForSortKey maps a sort key to these same functions, so sorting
 * and display agree.
 */
#include "DataModule/Download/Model/DownloadNode+DownloadedUI.h"

#include "DataModule/Download/Model/DownloadedItem.h"

#include <QUrl>

QDateTime DownloadNode::addDate() const
{
    if (m_isPlaylistNode) {
        return getFirstAddData();
    }
    return m_downloadData ? m_downloadData->addDate() : QDateTime();
}

QString DownloadNode::fileName() const
{
    const QString name = m_downloadData ? m_downloadData->fileName() : QString();
    return m_isPlaylistNode ? m_playlistName + name : name;
}

QString DownloadNode::filePath() const
{
    return m_downloadData ? m_downloadData->filePath() : QString();
}

// Pages without a host, such as local files, give an empty string.
QString DownloadNode::hostURL() const
{
    const QUrl url(pageURL());
    if (!url.isValid() || url.host().isEmpty()) {
        return {};
    }
    return url.host();
}

QString DownloadNode::pageURL() const
{
    return m_downloadData ? m_downloadData->pageURL() : QString();
}

int32_t DownloadNode::downloadID() const
{
    return m_downloadData ? m_downloadData->downloadID() : 0;
}

QString DownloadNode::fileSuffix() const
{
    return m_downloadData ? m_downloadData->fileSuffix() : QString();
}

int64_t DownloadNode::time() const
{
    if (m_isPlaylistNode) {
        return getAllChildrenTime();
    }
    return m_downloadData ? int64_t(m_downloadData->time()) : 0;
}

int64_t DownloadNode::videoSize() const
{
    if (!m_playlistName.isEmpty()) {
        return geChildrenFilesize();
    }
    return m_downloadData ? m_downloadData->videoSize() : 0;
}

int32_t DownloadNode::resolution() const
{
    return m_downloadData ? m_downloadData->resolution() : 0;
}

// An unknown key gives an invalid QVariant. The 64-bit values are cast to qlonglong, a type
// QVariant has a constructor for.
QVariant DownloadNode::valueForSortKey(const QString& key) const
{
    using namespace DownloadedUI;
    if (key == kSortKeyFileName) {
        return fileName();
    }
    if (key == kSortKeyAddDate) {
        return addDate();
    }
    if (key == kSortKeyTime) {
        return qlonglong(time());
    }
    if (key == kSortKeyVideoSize) {
        return qlonglong(videoSize());
    }
    if (key == kSortKeyFileSuffix) {
        return fileSuffix();
    }
    if (key == kSortKeyResolution) {
        return resolution();
    }
    if (key == kSortKeyHostURL) {
        return hostURL();
    }
    return {};
}

DownloadNode::NodeList DownloadNode::parentDisplayNodes() const
{
    // The parent is held weakly, so it may be gone; the list is then empty and the sums built on
    // it are 0.
    const auto parent = m_parentNode.lock();
    return parent ? parent->m_displayNodeArray : NodeList();
}

QDateTime DownloadNode::getFirstAddData() const
{
    QDateTime first = m_downloadData ? m_downloadData->addDate() : QDateTime();
    for (const auto& node : parentDisplayNodes()) {
        if (!node || !node->m_downloadData) {
            continue;
        }
        const QDateTime date = node->m_downloadData->addDate();
        // The earliest valid date wins. An invalid date is never taken, and an invalid starting
        // value gives way to the first valid one.
        if (date.isValid() && (!first.isValid() || date < first)) {
            first = date;
        }
    }
    return first;
}

int64_t DownloadNode::getAllChildrenTime() const
{
    // Summed first and truncated once: two records of 1.7 s make 3 s.
    double total = 0;
    for (const auto& node : parentDisplayNodes()) {
        if (node && node->m_downloadData) {
            total += node->m_downloadData->time();
        }
    }
    return int64_t(total);
}

// Adds the record sizes of the displayed nodes; nodes without a record are skipped.
int64_t DownloadNode::geChildrenFilesize() const
{
    int64_t total = 0;
    for (const auto& node : parentDisplayNodes()) {
        if (node && node->m_downloadData) {
            total += node->m_downloadData->videoSize();
        }
    }
    return total;
}
