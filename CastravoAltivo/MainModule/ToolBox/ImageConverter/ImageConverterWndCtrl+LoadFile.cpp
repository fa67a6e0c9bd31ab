/*
 * Brings pictures into the list: a button or a drop starts a fresh media loader, and its answer is
 * wrapped into list entries.
 */
#include "MainModule/LoadMedia/MediaLoaderCtr.h"
#include "MainModule/ToolBox/ImageConverter/IM_ImageItem.h"
#include "MainModule/ToolBox/ImageConverter/IM_ImageItemCtrl.h"
#include "MainModule/ToolBox/ImageConverter/ImageConverterWndCtrl.h"

void ImageConverterWndCtrl::newMediaLoader()
{
    if (m_mediaLoader) {
        // Detached first, so a late answer from the old loader does not land here while it waits
        // for deletion.
        m_mediaLoader->setDelegate(nullptr);
        m_mediaLoader->deleteLater();
    }
    m_mediaLoader = new MediaLoaderCtr(this);
    m_mediaLoader->setDelegate(this);
}

void ImageConverterWndCtrl::loadFiles()
{
    newMediaLoader();
    m_mediaLoader->runSheetForWindow(this, 13);
}

void ImageConverterWndCtrl::dragViewDidDragEnd(DragView*, const QStringList& files)
{
    newMediaLoader();
    m_mediaLoader->runSheetForWindow(this, 14, files);
}

void ImageConverterWndCtrl::importFileDidEnd(MediaLoaderCtr*, const QVariantList& result, const QVariantList&)
{
    QList<std::shared_ptr<IM_ImageItemCtrl>> added;
    for (const QVariant& value : result) {
        // Values of another type give a null pointer and are skipped.
        if (auto item = value.value<std::shared_ptr<IM_ImageItem>>()) {
            added << IM_ImageItemCtrl::imageItemCtrl(item);
        }
    }
    addImageItems(added);
    emit importDidEnd();
}
