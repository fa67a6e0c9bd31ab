/*
 * Copies a load snapshot into a QVariantMap under the kLoader keys; currentIsDisc has no key and
 * stays out.
 */
#include "Questrel/QVLoadingInfo.h"

#include "Questrel/IM_MediaItem.h"

QVariantMap QVLoadingInfo::userInfo() const
{
    QVariantMap map;
    // The value under this key changes type: a plain path string without a delegate name, a
    // path/name map with one.
    if (currentName.isEmpty()) {
        map.insert(kLoaderCurrentFileKey, currentFile);
    } else {
        map.insert(kLoaderCurrentFileKey,
                   QVariantMap{{QStringLiteral("path"), currentFile}, {QStringLiteral("name"), currentName}});
    }
    map.insert(kLoaderLoadedFileCountKey, loadedFileCount);
    map.insert(kLoaderAllLoadFilesCountKey, allLoadFilesCount);
    map.insert(kLoaderIsDVDKey, isDVD);
    map.insert(kLoaderIsCancelKey, isCancel);
    QVariantList items;
    for (const auto& item : loadedItems) {
        items << QVariant::fromValue(item);
    }
    map.insert(kLoaderLoadedItemsKey, items);
    map.insert(kLoaderFailLoadFilesKey, failedFiles);
    map.insert(kLoaderCancelItemsKey, cancelItems);
    // Without a disc path the key is absent rather than empty.
    if (!dvdPath.isEmpty()) {
        map.insert(kLoaderDVDPathKey, dvdPath);
    }
    return map;
}
