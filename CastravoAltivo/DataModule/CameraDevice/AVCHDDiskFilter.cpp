/*
 * Runs the base class's check first and only then looks at the volume's file system, where one
 * matching folder is enough; a plain file of that name does not count.
 */
#include "DataModule/CameraDevice/AVCHDDiskFilter.h"

#include "DataModule/CameraDevice/DiskItem.h"

#include <QDir>
#include <QFileInfo>

bool AVCHDDiskFilter::isItemValid(const std::shared_ptr<DiskItem>& item) const
{
    if (!DiskFilter::isItemValid(item)) {
        return false;
    }
    const QDir volume(item->volumeURL().toLocalFile());
    for (const char* relative : {"AVCHD/BDMV", "PRIVATE/AVCHD/BDMV", "DCIM"}) {
        if (QFileInfo(volume.filePath(QString::fromLatin1(relative))).isDir()) {
            return true;
        }
    }
    return false;
}
