#pragma once

#include "DataModule/Download/Model/DownloadNode.h"

#include <QString>

// The keys by which the finished-downloads list sorts its rows; DownloadNode::valueForSortKey
// answers each.
namespace DownloadedUI {

inline const QString kSortKeyFileName = QStringLiteral("fileName");
inline const QString kSortKeyAddDate = QStringLiteral("addDate");
inline const QString kSortKeyTime = QStringLiteral("time");
inline const QString kSortKeyVideoSize = QStringLiteral("videoSize");
inline const QString kSortKeyFileSuffix = QStringLiteral("fileSuffix");
inline const QString kSortKeyResolution = QStringLiteral("resolution");
inline const QString kSortKeyHostURL = QStringLiteral("hostURL");

} // namespace DownloadedUI
