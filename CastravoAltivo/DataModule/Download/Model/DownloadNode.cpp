/*
 * Keeps a playlist group's members in order and carries a record's change messages to the row that
 * shows it. The record calls taskDidChangeState or taskDidChangeProgress on whatever thread the
 * change happened; both hand a small call to relayToRow, which runs it at once on the GUI thread
 * and otherwise queues it there. Members come in through addChildrenNode, which sets the parent
 * link and sorts again on each addition.
 */
#include "DataModule/Download/Model/DownloadNode.h"

#include "DataModule/Download/Model/DownloadNodeRow.h"
#include "DataModule/Download/Model/DownloadedItem.h"

#include "Drayfen/QVMediaDownloadTask.h"
#include "Platform/MainQueue.h"

#include <algorithm>

DownloadNode::DownloadNode(std::shared_ptr<DownloadedItem> data) : m_downloadData(std::move(data)) {}

DownloadNode::DownloadNode(std::shared_ptr<DownloadedItem> data, const QString& playlistName, const QString& playlistID)
    : m_playlistID(playlistID), m_playlistName(playlistName), m_downloadData(std::move(data))
{
}

std::shared_ptr<DownloadNode> DownloadNode::createWithTask(std::shared_ptr<QVMediaDownloadTask> task,
                                                           const QString& playlistName, const QString& playlistID)
{
    auto node = std::make_shared<DownloadNode>(nullptr, playlistName, playlistID);
    node->m_mediaDownloadTask = std::move(task);
    return node;
}

DownloadNode::~DownloadNode() = default;

void DownloadNode::addChildrenNode(const std::shared_ptr<DownloadNode>& node)
{
    if (!node) {
        return;
    }
    m_childrenNode.append(node);
    // This is empty while no shared_ptr owns the group, so adding members from a constructor would
    // leave them without a parent.
    node->m_parentNode = weak_from_this();
    if (m_childrenNode.size() < 2) {
        return;
    }
    // The new member picks the sort key for the whole list: task index if it has a task, else
    // record position. It was appended last and the sort is stable, so adding index 2 to 1, 2, 5
    // puts it after the existing 2.
    if (node->m_mediaDownloadTask) {
        std::stable_sort(m_childrenNode.begin(), m_childrenNode.end(),
                         [](const std::shared_ptr<DownloadNode>& a, const std::shared_ptr<DownloadNode>& b) {
                             const auto& left = a->m_mediaDownloadTask;
                             const auto& right = b->m_mediaDownloadTask;
                             // Two members without a task compare as equal, which keeps this a
                             // strict ordering as std::stable_sort requires.
                             if (!left || !right) {
                                 return !left && right;
                             }
                             return left->indexInPlaylist() < right->indexInPlaylist();
                         });
        return;
    }
    // With nothing to sort by, the member stays at the end until a later addition sorts the list.
    if (!node->m_downloadData) {
        return;
    }
    // Members without a record sort first; equal positions keep their order.
    std::stable_sort(m_childrenNode.begin(), m_childrenNode.end(),
                     [](const std::shared_ptr<DownloadNode>& a, const std::shared_ptr<DownloadNode>& b) {
                         const auto& left = a->m_downloadData;
                         const auto& right = b->m_downloadData;
                         if (!left || !right) {
                             return !left && right;
                         }
                         return left->playlistIndex() < right->playlistIndex();
                     });
}

void DownloadNode::removeChildrenNode(const std::shared_ptr<DownloadNode>& node)
{
    if (!node) {
        return;
    }
    node->m_parentNode.reset();
    m_childrenNode.removeAll(node);
}

void DownloadNode::taskDidChangeState(DownloadedItem& /*item*/)
{
    relayToRow([](DownloadNode& node) {
        // The row is looked up when the call runs, so a row set while the call was queued is the
        // one used.
        if (node.m_downloadViewCtrl) {
            node.m_downloadViewCtrl->displayViewCtroller(node.m_downloadData);
        }
    });
}

void DownloadNode::taskDidChangeProgress(DownloadedItem& /*item*/, int32_t /*percent*/)
{
    // The percent is not passed on: the row gets the record, so a call that waited in the queue
    // can show the current value.
    relayToRow([](DownloadNode& node) {
        if (node.m_downloadViewCtrl) {
            node.m_downloadViewCtrl->taskProgressChanged(node.m_downloadData);
        }
    });
}

void DownloadNode::relayToRow(std::function<void(DownloadNode&)> call)
{
    if (MainQueue::isMainThread()) {
        call(*this);
        return;
    }
    // Nothing of the node is touched here: a node dropped before the call runs is skipped.
    MainQueue::async([weak = weak_from_this(), call = std::move(call)] {
        if (const auto node = weak.lock()) {
            call(*node);
        }
    });
}
