#pragma once

#include "MainModule/LoadMedia/IImageLoader.h"

#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include <atomic>
#include <memory>

// Loads image files into IM_ImageItem objects on the global thread pool and reports to its
// delegate on the GUI thread: a start when the load begins, one end report per load. States: 0
// idle, 1 loading, 3 finished. GUI thread.
class QVImageLoader : public QObject, public IImageLoader {
    Q_OBJECT
public:
    explicit QVImageLoader(QObject* parent = nullptr);
    ~QVImageLoader() override;

    int32_t mediaLoadState() const override { return m_state; }
    bool loadFiles(const QStringList& paths, int32_t fastLoadType, IImageLoaderDelegate* delegate) override;
    // The items not begun are skipped; the end still comes, from the event loop.
    void cancelLoads() override { m_cancel = true; }

private:
    std::atomic<int32_t> m_state{0};
    std::atomic<bool> m_cancel{false};
    // Joined before the loader goes, so no item outlives it.
    QThreadPool m_pool;
};
