/*
 * Loads each file as its own task on m_pool and reports once, on the loader's thread, when the
 * last is through. The tasks share a countdown, and the one that brings it to zero posts the
 * report, which sorts the items into loaded, failed and cancelled. The delegate is held as a plain
 * pointer, so it must live until the end report.
 */
#include "MainModule/ToolBox/ImageConverter/QVImageLoader.h"

#include "MainModule/ToolBox/ImageConverter/IM_ImageItem.h"
#include "Questrel/QVLoadingInfo.h"

#include <QMetaObject>

QVImageLoader::QVImageLoader(QObject* parent) : QObject(parent) {}

QVImageLoader::~QVImageLoader()
{
    // Set before the wait so that waiting tasks skip their load. The tasks use this object, so it
    // must not go before they end.
    m_cancel = true;
    m_pool.waitForDone();
}

bool QVImageLoader::loadFiles(const QStringList& paths, int32_t, IImageLoaderDelegate* delegate)
{
    // One load at a time: a call during a load is refused and its delegate hears nothing.
    if (m_state != 0 && m_state != 3) {
        return false;
    }
    m_state = 1;
    // Cleared before the delegate is told, so a cancelLoads made from inside that call still
    // counts.
    m_cancel = false;
    if (delegate) {
        delegate->imageLoaderDidStartLoad(this);
    }
    auto items = std::make_shared<QList<std::shared_ptr<IM_ImageItem>>>();
    for (const QString& path : paths) {
        *items << std::make_shared<IM_ImageItem>(path);
    }
    auto report = [this, items, delegate] {
        QVariantList loaded;
        QVariantList failed;
        QVariantList cancelled;
        for (const auto& item : *items) {
            if (item->isValid()) {
                loaded << QVariant::fromValue(item);
            } else if (item->isError()) {
                failed << QVariantMap{{kLoaderFailNameKey, item->imagePath()}, {kLoaderFailErrorTypeKey, 0}};
            } else {
                cancelled << QVariant::fromValue(item);
            }
        }
        // Read before the delegate is called, which may start a new load and clear the flag; state
        // 3 is set first to allow that.
        const bool wasCancelled = m_cancel;
        m_state = 3;
        if (delegate) {
            delegate->imageLoaderDidEndLoad(this, QVariantMap{{kLoaderLoadedItemsKey, loaded},
                                                              {kLoaderFailLoadFilesKey, failed},
                                                              {kLoaderCancelItemsKey, cancelled},
                                                              {QStringLiteral("IsCancelKey"), wasCancelled},
                                                              {kLoaderIsCancelKey, wasCancelled}});
        }
    };
    // With no tasks nothing would count down, so the report is posted here and still arrives after
    // this call returns.
    if (items->isEmpty()) {
        QMetaObject::invokeMethod(this, report, Qt::QueuedConnection);
        return true;
    }
    auto remaining = std::make_shared<std::atomic<int>>(static_cast<int>(items->size()));
    for (const auto& item : *items) {
        m_pool.start([this, item, remaining, report] {
            if (!m_cancel) {
                item->load();
            }
            // Skipped items count too. Three files give 2, 1, 0, and the atomic step lets just one
            // task see 0.
            if (--*remaining == 0) {
                QMetaObject::invokeMethod(this, report, Qt::QueuedConnection);
            }
        });
    }
    return true;
}
