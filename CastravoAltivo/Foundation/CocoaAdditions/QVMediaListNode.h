#pragma once

#include "Foundation/CocoaAdditions/QVMediaNode.h"

#include <QList>
#include <QString>

#include <any>
#include <memory>

// One album of a device browser ("Movies" and the others): its title, the device-side list
// object it was made from and its items. GUI thread.
class QVMediaListNode {
public:
    QString listTitle() const { return m_listTitle; }
    void setListTitle(const QString& title) { m_listTitle = title; }
    std::any deviceListNode() const { return m_deviceListNode; }
    void setDeviceListNode(const std::any& node) { m_deviceListNode = node; }
    QList<std::shared_ptr<QVMediaNode>>& mediaItems() { return m_mediaItems; }
    const QList<std::shared_ptr<QVMediaNode>>& mediaItems() const { return m_mediaItems; }
    void setMediaItems(const QList<std::shared_ptr<QVMediaNode>>& items) { m_mediaItems = items; }

private:
    QString m_listTitle;
    std::any m_deviceListNode;
    QList<std::shared_ptr<QVMediaNode>> m_mediaItems;
};
