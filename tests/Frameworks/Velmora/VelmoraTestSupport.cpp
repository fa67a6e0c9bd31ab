/*
 * Loads the format catalogue that ships with the program, as raw text, as JSON or through the real
 * loader, and lets a test change one format in the JSON. The data is read from disk on each call,
 * so an edited copy never affects another test.
 */
#include "VelmoraTestSupport.h"

#include "Velmora/FormatCatalogue.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace VelmoraTestSupport {

QByteArray shippedCatalogueData()
{
    QFile file(QStringLiteral(CASTRAVO_FORMAT_PRO));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

QJsonObject shippedCatalogue()
{
    return QJsonDocument::fromJson(shippedCatalogueData()).object();
}

// QJsonArray and QJsonObject hand out copies, so the edited format has to be stored back level by
// level, innermost first, up to the catalogue. Skipping one assignment would silently lose the
// edit. Only the first format with the id is edited.
bool editFormat(QJsonObject& catalogue, int formatId, const std::function<void(QJsonObject&)>& edit)
{
    QJsonArray categories = catalogue.value(QLatin1String("categories")).toArray();
    for (qsizetype c = 0; c < categories.size(); ++c) {
        QJsonObject category = categories.at(c).toObject();
        QJsonArray children = category.value(QLatin1String("children")).toArray();
        for (qsizetype s = 0; s < children.size(); ++s) {
            QJsonObject sub = children.at(s).toObject();
            QJsonArray formats = sub.value(QLatin1String("formats")).toArray();
            for (qsizetype f = 0; f < formats.size(); ++f) {
                QJsonObject format = formats.at(f).toObject();
                // A missing or non-numeric id reads as -1, so it matches no real id.
                if (format.value(QLatin1String("id")).toInt(-1) != formatId) {
                    continue;
                }
                edit(format);
                formats[f] = format;
                sub[QLatin1String("formats")] = formats;
                children[s] = sub;
                category[QLatin1String("children")] = children;
                categories[c] = category;
                catalogue[QLatin1String("categories")] = categories;
                return true;
            }
        }
    }
    return false;
}

std::shared_ptr<FormatCatalogue> shippedCatalogueLoaded()
{
    // A refused catalogue fails the calling test with the loader's own message; the caller still
    // receives the null pointer.
    QString error;
    auto catalogue = FormatCatalogue::loadData(shippedCatalogueData(), &error);
    EXPECT_TRUE(catalogue) << qPrintable(error);
    return catalogue;
}

} // namespace VelmoraTestSupport
