#pragma once

#include "MainModule/LoadMobileDevice/ImageBrowserView/DeviceImageBrowserViewDelegate.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>

#include <memory>

class DeviceImageBrowserView;
class DeviceMediaPreviewDelegate;
class QVMediaNode;
class QWidget;

// The device media window's thumbnail grid: the nodes' selection is the grid's, reported to the
// window with the grid view as sender; a double click or a cell's play mark plays. GUI thread; the
// node array is stored, and the selection written into the nodes, under the controller's mutex.
class DeviceImageBrowserViewCrtl : public QObject, public DeviceImageBrowserViewDelegate {
    Q_OBJECT
public:
    explicit DeviceImageBrowserViewCrtl(QObject* parent = nullptr);
    ~DeviceImageBrowserViewCrtl() override;

    // Built on first use.
    QWidget* view();
    DeviceImageBrowserView* imageBrowserView();

    // Not owned.
    void setDelegate(DeviceMediaPreviewDelegate* delegate) { m_delegate = delegate; }
    void reloadDataWithItems(const QList<std::shared_ptr<QVMediaNode>>& items);
    QList<std::shared_ptr<QVMediaNode>> tracks() const;
    void clearSelection();
    void refresh();
    void theme();

    // DeviceImageBrowserViewDelegate
    void shouldPlayMediaItem(const std::shared_ptr<QVMediaNode>& node) override;

private:
    void selectionChanged();

    mutable QMutex m_mutex; // guards m_tracks and the nodes' selection flags it writes
    QList<std::shared_ptr<QVMediaNode>> m_tracks;
    QPointer<DeviceImageBrowserView> m_view;
    DeviceMediaPreviewDelegate* m_delegate = nullptr;
};
