// The usage labels of failed files, apart from the window: the loader sheet's rule serves both.
#include "MainModule/LoadMobileDevice/DeviceMediaAddCtrl.h"

#include "MainModule/LoadMedia/MediaLoaderCtr.h"
#include "Questrel/QVLoadingInfo.h"

#include <QFileInfo>

QStringList DeviceMediaAddCtrl::usageLabels(const QString& loadType, const QVariantList& failures,
                                            const QStringList& audioTypes)
{
    QStringList labels;
    for (const QVariant& entry : failures) {
        if (entry.typeId() != QMetaType::QVariantMap) {
            continue;
        }
        const QVariantMap map = entry.toMap();
        const QString name = map.value(kLoaderFailNameKey).toString();
        if (name.isEmpty()) {
            continue;
        }
        // The loader names a file by its file name; its size is measured at its full path.
        QString measured = map.value(kLoaderFailPathKey).toString();
        if (measured.isEmpty()) {
            measured = name;
        }
        if (loadType == QLatin1String("DVD")) {
            measured = QFileInfo(measured).absolutePath();
        }
        const QFileInfo info(measured);
        const int64_t size = info.isFile() ? info.size() : 0;
        labels << MediaLoaderCtr::failedFileUsageLabel(loadType, name, size, audioTypes);
    }
    return labels;
}
