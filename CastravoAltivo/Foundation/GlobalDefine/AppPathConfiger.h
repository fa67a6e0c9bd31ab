#pragma once

#include <QString>

// The product's own folders outside the output folders the user chooses. The support folders
// are under the XDG data home, the photo folders under the XDG pictures folder. Only
// `gifPhotoExportPath` creates its folder. Class methods only; any thread.
class AppPathConfiger {
public:
    AppPathConfiger() = delete;

    // "<data home>/Castravo": caches of the usage statistics.
    static QString defaultZRKSupportPath();
    // "<data home>/Ostrelle/CastravoAltivo": the application's own support folder.
    static QString defaultSupportPath();
    // "<cache home>/Ostrelle/CastravoAltivo/Album Artwork": local copies and thumbnails of device
    // media. A per-user folder: the shared temporary folder would let other users see or plant them.
    static QString defaultArtworkDirectory();
    // "<pictures>/Castravo".
    static QString defaultPhotoSavePath();
    // The stored "KGifPhotoExportDirectoryURL" when not empty, else "<pictures>/Castravo Photos/GIFS",
    // made with its parents when missing.
    static QString gifPhotoExportPath();
    // The stored "KGifPhotoImportDirectoryURL" when not empty, else the pictures folder.
    static QString gifPhotoImportPath();
    // Store plain paths (written to disk with the next synchronisation).
    static void setGifPhotoExportPath(const QString& path);
    static void setGifPhotoImportPath(const QString& path);

    // The user's pictures folder (XDG), else "~/Pictures".
    static QString picturesFolder();
};
