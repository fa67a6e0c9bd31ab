#pragma once

#include "DataModule/Download/Model/DownloadedItemListener.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>

class DLoadingItemViewCtr;
class DownloadNodeRow;
class DownloadedItem;
class QVMediaDownloadTask;

// A node of a media list's tree: one record and the row that shows it, or the group of the
// members of one web playlist (a group has no record, only children). The node is the listener
// the lists register with a record: it carries the record's state and progress changes to its
// row on the GUI thread.
//
// Nodes are made with std::make_shared (a group hands its members a weak reference to itself),
// built and changed on the GUI thread; only the two listener messages may come from other
// threads. A node owns its record, its row and its members; it does not own its parent.
class DownloadNode : public DownloadedItemListener, public std::enable_shared_from_this<DownloadNode> {
public:
    using NodeList = QList<std::shared_ptr<DownloadNode>>;

    // A node over a record.
    explicit DownloadNode(std::shared_ptr<DownloadedItem> data);
    // A node that also carries its playlist's name and identifier; with no record it is the
    // playlist's group.
    DownloadNode(std::shared_ptr<DownloadedItem> data, const QString& playlistName, const QString& playlistID);
    // A node of the downloading list over one engine task; with a playlist name it is a member
    // of that playlist's group (a node made with no record and no task).
    static std::shared_ptr<DownloadNode> createWithTask(std::shared_ptr<QVMediaDownloadTask> task,
                                                        const QString& playlistName, const QString& playlistID);
    ~DownloadNode() override;
    DownloadNode(const DownloadNode&) = delete;
    DownloadNode& operator=(const DownloadNode&) = delete;

    QString playlistID() const { return m_playlistID; }
    void setPlaylistID(const QString& playlistID) { m_playlistID = playlistID; }
    QString playlistName() const { return m_playlistName; }
    void setPlaylistName(const QString& playlistName) { m_playlistName = playlistName; }
    // A group's members, sorted by playlist position.
    const NodeList& childrenNode() const { return m_childrenNode; }
    // The members the list shows for a group; the list fills it when it rebuilds.
    NodeList& displayNodeArray() { return m_displayNodeArray; }
    const NodeList& displayNodeArray() const { return m_displayNodeArray; }
    // A group is expanded.
    bool isExtend() const { return m_isExtend; }
    void setIsExtend(bool value) { m_isExtend = value; }
    // The group of a playlist member; null at the top level.
    std::shared_ptr<DownloadNode> parentNode() const { return m_parentNode.lock(); }
    // This member is the header row of its playlist.
    bool isPlaylistNode() const { return m_isPlaylistNode; }
    void setIsPlaylistNode(bool value) { m_isPlaylistNode = value; }
    const std::shared_ptr<DownloadedItem>& downloadData() const { return m_downloadData; }
    void setDownloadData(std::shared_ptr<DownloadedItem> data) { m_downloadData = std::move(data); }
    const std::shared_ptr<DownloadedItem>& downloadItem() const { return m_downloadData; }
    const std::shared_ptr<DownloadNodeRow>& downloadViewCtrl() const { return m_downloadViewCtrl; }
    void setDownloadViewCtrl(std::shared_ptr<DownloadNodeRow> row) { m_downloadViewCtrl = std::move(row); }
    const std::shared_ptr<DownloadNodeRow>& downloadedItemViewCtr() const { return m_downloadViewCtrl; }
    // The engine task of a downloading-list node; null for the other lists' nodes and for groups.
    const std::shared_ptr<QVMediaDownloadTask>& mediaDownloadTask() const { return m_mediaDownloadTask; }
    // The downloading row, made on the node's first display and kept until the node goes.
    const std::shared_ptr<DLoadingItemViewCtr>& downloadingItemViewCtr() const { return m_downloadingItemViewCtr; }
    void setDownloadingItemViewCtr(std::shared_ptr<DLoadingItemViewCtr> row)
    {
        m_downloadingItemViewCtr = std::move(row);
    }

    // Adds a member (kept sorted by its record's playlist position, or its task's index in the
    // playlist) and becomes its parent; null is ignored.
    void addChildrenNode(const std::shared_ptr<DownloadNode>& node);
    // Clears the member's parent and takes it out of the members; the display array stays as it
    // is until the list rebuilds it.
    void removeChildrenNode(const std::shared_ptr<DownloadNode>& node);

    // DownloadedItemListener: from the GUI thread the row is called at once; from any other
    // thread the call is queued to the GUI thread and this returns.
    void taskDidChangeState(DownloadedItem& item) override;
    void taskDidChangeProgress(DownloadedItem& item, int32_t percent) override;

    // The values the finished-downloads list sorts and shows by (DownloadNode+DownloadedUI.cpp).
    // A header row answers for its whole playlist.
    QDateTime addDate() const;
    QString fileName() const;
    QString filePath() const;
    QString hostURL() const;
    QString pageURL() const;
    int32_t downloadID() const;
    QString fileSuffix() const;
    int64_t time() const;
    int64_t videoSize() const;
    int32_t resolution() const;
    // The value under one of the sort keys of DownloadNode+DownloadedUI.h; invalid for others.
    QVariant valueForSortKey(const QString& key) const;

    // Group answers over the display array of the parent (for a header: its playlist's shown
    // members). The earliest add date, the node's own included; the summed time, truncated to
    // whole seconds once; the summed size.
    QDateTime getFirstAddData() const;
    int64_t getAllChildrenTime() const;
    int64_t geChildrenFilesize() const;

private:
    void relayToRow(std::function<void(DownloadNode&)> call);
    NodeList parentDisplayNodes() const;

    QString m_playlistID;
    QString m_playlistName;
    NodeList m_childrenNode;
    NodeList m_displayNodeArray;
    bool m_isExtend = false;
    std::weak_ptr<DownloadNode> m_parentNode;
    bool m_isPlaylistNode = false;
    std::shared_ptr<DownloadedItem> m_downloadData;
    std::shared_ptr<DownloadNodeRow> m_downloadViewCtrl;
    std::shared_ptr<QVMediaDownloadTask> m_mediaDownloadTask;
    std::shared_ptr<DLoadingItemViewCtr> m_downloadingItemViewCtr;
};
