#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <cstdint>
#include <memory>

class IM_MediaItem;
Q_DECLARE_METATYPE(std::shared_ptr<IM_MediaItem>)

// Keys of a loading info's user info, spelt as the loader's listeners expect them.
inline const QString kLoaderCurrentFileKey = QStringLiteral("CurrentFileKey");
inline const QString kLoaderLoadedFileCountKey = QStringLiteral("LoadedFileCountKey");
inline const QString kLoaderAllLoadFilesCountKey = QStringLiteral("AllLoadFiesCountKey");
inline const QString kLoaderIsDVDKey = QStringLiteral("isDVD");
inline const QString kLoaderIsCancelKey = QStringLiteral("isCancel");
inline const QString kLoaderLoadedItemsKey = QStringLiteral("LoadedItemsKey");
inline const QString kLoaderFailLoadFilesKey = QStringLiteral("FailLoadFilesKey");
inline const QString kLoaderCancelItemsKey = QStringLiteral("CancelItemsKey");
inline const QString kLoaderDVDPathKey = QStringLiteral("DVDPathKey");
// Keys inside one "FailLoadFilesKey" entry.
inline const QString kLoaderFailPathKey = QStringLiteral("path");
inline const QString kLoaderFailNameKey = QStringLiteral("name");
inline const QString kLoaderFailErrorTypeKey = QStringLiteral("ErrorType");
inline const QString kLoaderFailErrorKey = QStringLiteral("error");

// ErrorType of a failed file: shown to the user, left out silently, store DRM (never here).
inline constexpr int32_t kLoaderErrorOther = 0;
inline constexpr int32_t kLoaderErrorSilent = 1;
inline constexpr int32_t kLoaderErrorStoreDRM = 2;

// A snapshot of one loader run, handed to the delegate with every message.
struct QVLoadingInfo {
    QString currentFile;
    QString currentName; // the name the delegate gave the current file; empty: its file name
    int32_t loadedFileCount = 0;
    int32_t allLoadFilesCount = 0;
    bool isDVD = false;
    // The current file of a file run stands for a whole disc (a disc folder, VIDEO_TS.IFO), so its
    // titles take the disc's title filter; a title set's own file does not.
    bool currentIsDisc = false;
    bool isCancel = false;
    QList<std::shared_ptr<IM_MediaItem>> loadedItems;
    // One entry per failed file: {"path", "name", "ErrorType", "error"}.
    QVariantList failedFiles;
    // Paths a cancel left unread.
    QStringList cancelItems;
    QString dvdPath;

    // The same as a map under the keys above; items as QVariant::fromValue(shared_ptr).
    QVariantMap userInfo() const;
};
