#pragma once

#include <QMap>
#include <QString>

// The metadata editor's kinds and search languages. Class methods only; GUI thread.
class MTMetaDataConfig {
public:
    MTMetaDataConfig() = delete;

    // Localised language name to its two-letter code, for the seven search languages; made once.
    static const QMap<QString, QString>& languageDictionary();
    // The code of a localised language name; null for any other name.
    static QString getMetadataLangurateWithString(const QString& name);

    static QString typeForTVShow();
    static QString typeForMovie();
    static QString typeForHomeVideos();
    static QString typeForMusic();
    static QString typeForMusicVideo();
};
