/*
 * Supplies the translated labels of the editor's kinds and search languages, all looked up in one
 * translation context. The kind labels are translated on each call, whereas the language map keeps
 * the names it got on first use.
 */
#include "MainModule/ToolBox/MetaData/MTMetaDataConfig.h"

#include <QCoreApplication>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("MTMetaDataConfig", text);
}

} // namespace

const QMap<QString, QString>& MTMetaDataConfig::languageDictionary()
{
    // A translator has to be installed before the first call, or the keys stay in English for the
    // whole run.
    static const QMap<QString, QString> languages{
        {tr("English"), QStringLiteral("en")}, {tr("French"), QStringLiteral("fr")},
        {tr("Italian"), QStringLiteral("it")}, {tr("Portuguese"), QStringLiteral("pt")},
        {tr("Spanish"), QStringLiteral("es")}, {tr("German"), QStringLiteral("de")},
        {tr("Japanese"), QStringLiteral("ja")},
    };
    return languages;
}

QString MTMetaDataConfig::getMetadataLangurateWithString(const QString& name)
{
    return languageDictionary().value(name);
}

QString MTMetaDataConfig::typeForTVShow()
{
    return tr("TV Shows");
}

QString MTMetaDataConfig::typeForMovie()
{
    return tr("Movies");
}

QString MTMetaDataConfig::typeForHomeVideos()
{
    return tr("Home Videos");
}

QString MTMetaDataConfig::typeForMusic()
{
    return tr("Music");
}

QString MTMetaDataConfig::typeForMusicVideo()
{
    return tr("Music Video");
}
